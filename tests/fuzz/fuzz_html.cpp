// The page views: HTML from the community web server as a whole page, or as
// chat and message lines appended to a log, parsed, laid out, drawn on the
// null device and clicked. The first byte chooses page or lines and the width.

#include "FuzzSupport.h"

#include "platform/gfx/NullDevice.h"
#include "platform/ui/GfxSprite.h"
#include "platform/web/HtmlPage.h"

#include <string>

namespace {

platform::gfx::NullDevice* g_device = nullptr;

}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::quietLogs();
    g_device = new platform::gfx::NullDevice(platform::gfx::PresentParameters{});
    fuzz::Seeds seeds;
    const char* pages[] = {
        "\x01<html><head><title>T</title><style>p{color:red;font-size:20px}</style></head>"
        "<body><p>\xE4\xBD\xA0\xE5\xA5\xBD <a href='/x.zr?a=1'>link</a></p><table><tr><td>1</td><td>2</td></tr>"
        "</table><ul><li>a</li></ul></body></html>",
        "\x02<span STYLE=\"color: blue; font-family: '\xE5\xAE\x8B\xE4\xBD\x93', serif; font-size: 12px;\">"
        "\xE5\xB0\x8F\xE6\x98\x8E:</span> hello<br>second line",
    };
    for (const char* p : pages)
        seeds.addText(p);
    seeds.addTextTokens({"<a href='", "style='", "font-size:", "<table>", "<td colspan=", "&nbsp;", "<br>"});
    fuzz::addSeeds(argc, argv, "fuzz_html", seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const bool lines = data[0] & 1;
    const int32_t width = 40 + (data[0] >> 1) * 8;
    const std::string html(reinterpret_cast<const char*>(data + 1), size - 1);
    platform::web::HtmlPage page(g_device);
    if (lines) {
        // Lines split at line ends, each appended as HTML.
        size_t start = 0;
        for (size_t end; (end = html.find('\n', start)) != std::string::npos; start = end + 1)
            page.appendElement(html.substr(start, end - start), true);
        page.appendElement(html.substr(start), true);
    } else {
        page.setDocument(html, "http://127.0.0.1:8080/page.zr");
    }
    page.layout(width, 300);
    platform::gfx::GfxSprite sprite(g_device);
    if (platform::gfx::succeeded(sprite.begin(platform::gfx::kSpriteAlphaBlend))) {
        page.draw(sprite, 0, 0);
        sprite.end();
    }
    (void)page.click(width / 2, 10);
    (void)page.plainText();
    return 0;
}

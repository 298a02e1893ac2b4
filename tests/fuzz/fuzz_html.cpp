// The page views: HTML from the community web server as a whole page, or as
// chat and message lines appended to a log, parsed, laid out, drawn on the
// null device and clicked, and their forms read and submitted with each of
// their buttons. The first byte chooses page or lines and the width.

#include "FuzzSupport.h"

#include "platform/gfx/NullDevice.h"
#include "platform/ui/GfxSprite.h"
#include "platform/web/HtmlPage.h"
#include "platform/web/PageForm.h"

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
    seeds.addText("\x40<form method=post action='/f?x=1'><input type=hidden name=h value=1><input name=t maxlength=9>"
                  "<input type=password name=p><textarea name=a>\nx</textarea><select name=s><option value=1>a"
                  "<optgroup><option selected>b</optgroup></select><input type=checkbox name=c checked>"
                  "<input type=radio name=r value=2><button name=b value=v>go</button><input type=submit></form>"
                  "<form action=q><input name=g value='a b'></form>");
    seeds.addTextTokens({"<a href='", "style='", "font-size:", "<table>", "<td colspan=", "&nbsp;", "<br>",
                         "<form action='", "<input type=", "name=", "value=", "<select>", "<option selected>",
                         "<textarea>", "method=post"});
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
    for (const platform::web::PageForm& form : page.forms()) {
        for (int32_t i = -1; i < static_cast<int32_t>(form.fields.size()); ++i) {
            const platform::web::FormSubmission s = platform::web::submitForm(form, i);
            // What is sent is encoded: no blank or line break gets into the body.
            if (s.body.find_first_of(" \r\n") != std::string::npos)
                __builtin_trap();
        }
    }
    return 0;
}

// A page view drawn by the OpenGL device under Xvfb: a Chinese and a Latin
// chat line must show as dark text in the top rows, and the rest stays white;
// known glyphs have the shapes FreeType gives them, also when a page of many
// different characters fills the glyph atlas while it is drawn.

#include "platform/gfx/DeviceFactory.h"
#include "platform/web/HtmlPage.h"
#include "toolkit/web/CuChatLineLog.h"
#include "toolkit/web/CuHtmlContentView.h"

#include "GlyphShape.h"

#include <gtest/gtest.h>

using NzFoundation::CzString;
using testsupport::bestGlyphMatch;
using testsupport::darkInk;

namespace {

struct Pixels {
    std::vector<uint32_t> argb;
    uint32_t width = 0, height = 0;
    uint32_t at(int32_t x, int32_t y) const { return argb[size_t(y) * width + size_t(x)]; }
};

int channel(uint32_t c, int shift) { return int((c >> shift) & 0xFF); }
bool inked(uint32_t c) { return channel(c, 16) < 140 || channel(c, 8) < 140 || channel(c, 0) < 140; }

int countInked(const Pixels& p, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    int n = 0;
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x)
            n += inked(p.at(x, y)) ? 1 : 0;
    return n;
}

}

TEST(HtmlContentViewScreenshot, ChineseAndLatinLinesShow)
{
    platform::gfx::setBackend(platform::gfx::Backend::OpenGL);
    platform::window::Window frame;
    ASSERT_TRUE(frame.createTopLevel("pageview", {0, 0, 400, 300}));
    CuHtmlContentView* view = CuHtmlContentView::create();
    ASSERT_TRUE(view->createWindow(frame, {0, 0, 400, 300}));
    ASSERT_TRUE(view->isDeviceOk());
    ASSERT_STREQ(view->device().get()->backendName(), "opengl");

    view->addContent(CzString(u"<span style='font-size: 20px; color: black'>你好世界，欢迎光临</span>"), true);
    view->addContent(CzString(u"<span style='font-size: 20px; color: blue'>Hello, table three</span>"), true);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(view->render());

    Pixels p;
    ASSERT_EQ(view->device().get()->readBackBuffer(p.argb, p.width, p.height), platform::gfx::kOk);
    ASSERT_EQ(p.width, 400u);
    ASSERT_EQ(p.height, 300u);
    // Lines of about 24 pixels from the body's 4-pixel margin.
    int chinese = countInked(p, 0, 0, 400, 30);
    int latin = countInked(p, 0, 28, 400, 58);
    EXPECT_GT(chinese, 150) << "Chinese line";
    EXPECT_GT(latin, 100) << "Latin line";
    // The text is left-aligned: the right half of those rows stays white.
    EXPECT_EQ(countInked(p, 300, 0, 400, 58), 0);
    EXPECT_EQ(countInked(p, 0, 80, 400, 300), 0) << "below the lines";

    // The line's first character is 你 in the Chinese face at 20 pixels per em.
    testsupport::GlyphRenderer freetype;
    testsupport::GlyphMask glyph;
    ASSERT_TRUE(freetype.render("Arial", 20, U'\u4F60', glyph));
    testsupport::Screenshot shot{p.argb, p.width, p.height};
    EXPECT_GT(bestGlyphMatch(shot, 0, 0, 30, 30, glyph, darkInk), 0.9);
    view->destroy();
    frame.destroy();
}

TEST(HtmlContentViewScreenshot, ThirtyLinesOfDifferentCharactersKeepTheirGlyphs)
{
    platform::gfx::setBackend(platform::gfx::Backend::OpenGL);
    platform::window::Window frame;
    ASSERT_TRUE(frame.createTopLevel("pageview", {0, 0, 720, 720}));
    CuHtmlContentView* view = CuHtmlContentView::create();
    ASSERT_TRUE(view->createWindow(frame, {0, 0, 720, 720}));
    ASSERT_TRUE(view->isDeviceOk());
    // 1,200 different ideographs at 16 pixels: more than one atlas page holds.
    for (int line = 0; line < 30; ++line) {
        std::u16string text = u"<span style='font-family: Arial; font-size: 16px; color: black'>";
        for (int k = 0; k < 40; ++k)
            text += static_cast<char16_t>(0x4E00 + line * 40 + k);
        view->addContent(CzString(text + u"</span>"), true);
    }
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(view->render());
    testsupport::Screenshot shot;
    ASSERT_EQ(view->device().get()->readBackBuffer(shot.argb, shot.width, shot.height), platform::gfx::kOk);

    // The 21st character of the first, second and last lines (且, 丼, 劘),
    // each looked for around its place in its line.
    testsupport::GlyphRenderer freetype;
    for (int line : {0, 1, 29}) {
        SCOPED_TRACE("line " + std::to_string(line));
        testsupport::GlyphMask glyph;
        ASSERT_TRUE(freetype.render("Arial", 16, static_cast<char32_t>(0x4E00 + line * 40 + 20), glyph));
        const int32_t left = 20 * 16 - 8, top = line * 16;
        EXPECT_GT(bestGlyphMatch(shot, left, top, left + 32, top + line * 10 + 30, glyph, darkInk), 0.9);
    }
    view->destroy();
    frame.destroy();
}

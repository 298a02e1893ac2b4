// Text drawn into a plain image (for art made ahead of time) has the glyphs'
// own shapes, is placed by the layout flags and stays inside its rectangle.
#include "GlyphShape.h"

#include "platform/gfx/NullDevice.h"
#include "platform/ui/GfxFont.h"

#include <gtest/gtest.h>

using namespace platform::gfx;

TEST(TextToPixels, GlyphsKeepTheirShapeAndPlaceInsideTheRectangle)
{
    NullDevice device{PresentParameters{}};
    std::unique_ptr<GfxFont> font;
    ASSERT_EQ(GfxFont::create(&device, 32, 700, false, u"Arial", font), kOk);
    testsupport::GlyphRenderer glyphs;
    const uint32_t em = glyphs.emOfCellHeight("Arial", 32, 700);
    ASSERT_GT(em, 0u);

    struct Case {
        const char* name;
        std::u16string text;
        char32_t first;
        uint32_t format;
        Rect rect;
        int32_t searchLeft, searchRight; // where the first glyph's box must start
    } cases[] = {
        {"left", u"K", U'K', kDtLeft | kDtSingleLine, {10, 10, 110, 60}, 8, 20},
        {"centred", u"K", U'K', kDtCenter | kDtVCenter | kDtSingleLine, {10, 10, 110, 60}, 44, 62},
        {"Chinese", u"\u738B", U'\u738B', kDtCenter | kDtVCenter | kDtSingleLine, {10, 10, 110, 60}, 36, 62},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::Screenshot shot;
        shot.width = 120;
        shot.height = 70;
        shot.argb.assign(size_t(shot.width) * shot.height, 0xFFFFFFFF);
        font->drawTextToPixels(c.text.c_str(), -1, c.rect, c.format, 0xFF000000, shot.argb.data(), 120, 70);
        testsupport::GlyphMask mask;
        ASSERT_TRUE(glyphs.render("Arial", em, c.first, mask, 700));
        EXPECT_GT(testsupport::bestGlyphMatch(shot, c.searchLeft, 0, c.searchRight, 40, mask, testsupport::darkInk), 0.9);
        for (int32_t y = 0; y < 70; ++y)
            for (int32_t x = 0; x < 120; ++x)
                if (x < c.rect.left || x >= c.rect.right || y < c.rect.top || y >= c.rect.bottom) {
                    ASSERT_EQ(shot.at(x, y), 0xFFFFFFFFu) << x << "," << y;
                }
    }
    // Text wider than its rectangle is cut at the edge, not drawn past it.
    std::vector<uint32_t> pixels(60 * 30, 0);
    font->drawTextToPixels(u"WWWWWW", -1, {0, 0, 30, 30}, kDtLeft | kDtSingleLine, 0xFFFF0000, pixels.data(), 60, 30);
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 30; x < 60; ++x)
            ASSERT_EQ(pixels[size_t(y) * 60 + x], 0u);
}

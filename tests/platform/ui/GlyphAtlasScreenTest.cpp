// Text drawn by the OpenGL device under Xvfb keeps its glyphs when the glyph
// atlas fills later in the same frame: two texts of a hundred ideographs at
// 40 pixels, queued through one sprite as a dialog queues its statics, each
// show their own characters, compared with FreeType's rendering of them.

#include "platform/gfx/DeviceFactory.h"
#include "platform/ui/GfxFont.h"
#include "platform/ui/GfxSprite.h"
#include "platform/window/Window.h"

#include "GlyphShape.h"

#include <gtest/gtest.h>

using namespace platform::gfx;
using testsupport::bestGlyphMatch;
using testsupport::darkInk;

namespace {

std::u16string run(char16_t first, int count)
{
    std::u16string s;
    for (int i = 0; i < count; ++i)
        s += static_cast<char16_t>(first + i);
    return s;
}

}

TEST(GlyphAtlasScreen, TextQueuedEarlierInTheFrameKeepsItsGlyphs)
{
    setBackend(Backend::OpenGL);
    platform::window::Window window;
    ASSERT_TRUE(window.createTopLevel("glyphs", {0, 0, 1040, 520}));
    PresentParameters params;
    params.backBufferWidth = params.backBufferHeight = 0;
    DevicePtr device;
    ASSERT_EQ(createDevice(window, params, device), kOk);
    std::unique_ptr<GfxFont> font;
    ASSERT_EQ(GfxFont::create(device.get(), 40, 400, false, u"Arial", font), kOk);

    const std::u16string texts[2] = {run(0x4E00, 100), run(0x5E00, 100)};
    const Rect rects[2] = {{10, 10, 1030, 250}, {10, 260, 1030, 510}};
    ASSERT_EQ(device->clear(kClearTarget, 0xFFFFFFFF, 1.0f, 0), kOk);
    ASSERT_EQ(device->beginScene(), kOk);
    GfxSprite sprite(device.get());
    ASSERT_EQ(sprite.begin(kSpriteAlphaBlend), kOk);
    for (int t = 0; t < 2; ++t) {
        Rect r = rects[t];
        ASSERT_GT(font->drawText(&sprite, texts[t].c_str(), -1, &r, kDtWordBreak, 0xFF000000), 0);
    }
    ASSERT_EQ(sprite.end(), kOk);
    ASSERT_EQ(device->endScene(), kOk);
    ASSERT_EQ(device->present(), kOk);
    testsupport::Screenshot shot;
    ASSERT_EQ(device->readBackBuffer(shot.argb, shot.width, shot.height), kOk);

    // Where the layout puts character i (ideographs share one advance); the
    // shape is then looked for around that place.
    const int32_t advance = font->advanceOf(U'\u4E00'), line = font->lineHeight();
    const int32_t perLine = (rects[0].width()) / advance;
    testsupport::GlyphRenderer freetype;
    const uint32_t em = freetype.emOfCellHeight("Arial", 40);
    ASSERT_GT(em, 20u);
    for (int t = 0; t < 2; ++t)
        for (int i : {0, 1, 37, 99}) {
            const char16_t c = texts[t][size_t(i)];
            SCOPED_TRACE("text " + std::to_string(t) + " character " + std::to_string(i));
            testsupport::GlyphMask glyph;
            ASSERT_TRUE(freetype.render("Arial", em, c, glyph));
            const int32_t x = rects[t].left + (i % perLine) * advance, y = rects[t].top + (i / perLine) * line;
            EXPECT_GT(bestGlyphMatch(shot, x - 4, y - 4, x + advance, y + line, glyph, darkInk), 0.9);
        }
    font.reset();
    device.reset();
    window.destroy();
}

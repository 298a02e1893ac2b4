// The chat pane on the OpenGL device under Xvfb: Chinese lines in the log,
// Chinese text in the input box and the send button, drawn over the composed
// page view, checked by pixels in each of the pane's rectangles.
#include "foundation/commands/CommonCommands.h"
#include "platform/controls/ControlCanvas.h"
#include "platform/gfx/DeviceFactory.h"
#include "platform/gfx/WindowPresent.h"
#include "platform/window/WindowSystem.h"
#include "toolkit/chat/CuChatView.h"
#include "toolkit/web/CuHtmlContentView.h"

#include "GlyphShape.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace platform::window;
using NzFoundation::CzString;

namespace {

struct Area {
    const char* name;
    WindowRect rect;
    uint32_t background; // the colour most of it shows
    int minDark;         // at least this many dark (text) pixels
};

bool isDark(uint32_t argb)
{
    int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    return r + g + b < 3 * 140;
}

TEST(ChatViewScreenshot, ChineseLinesInputAndButton)
{
    platform::gfx::setBackend(platform::gfx::Backend::OpenGL);
    registerCommonCommands();
    Window top;
    ASSERT_TRUE(top.createTopLevel("chat pane", {0, 0, 320, 240})) << "no GL 3.3 window";
    CuChatView pane;
    ASSERT_TRUE(pane.create(top, {0, 0, 320, 240}));
    pane.appendLine(CzString(u"小明"), CzString(u"大家好，今天谁坐庄？"));
    pane.appendLine(CzString(u"阿强"), CzString(u"我来！<b>不是粗体</b>"));
    pane.input().setText(u"中文输入测试");
    pane.input().setEnabled(true);

    platform::gfx::keepComposedFrames(true);
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (std::chrono::steady_clock::now() < end) {
        Message m;
        if (WindowSystem::peekMessage(m, true)) {
            if (m.id != MsgQuit)
                WindowSystem::dispatchMessage(m);
        } else {
            WindowSystem::waitMessage(5);
        }
    }
    // Views draw from the frame loop's handlers; this test has none.
    auto* view = static_cast<CuHtmlContentView*>(pane.logView());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->isDeviceOk());
    ASSERT_TRUE(view->render());
    ASSERT_EQ(platform::gfx::presentWindow(top), platform::gfx::kOk);
    std::vector<uint32_t> pixels;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(platform::gfx::composedFrame(top, pixels, w, h));
    ASSERT_EQ(w, 320u);
    ASSERT_EQ(h, 240u);

    const Area areas[] = {
        {"log", {4, 0, 316, 200}, 0xFFFFFFFF, 40},
        {"input box", {3, 216, 267, 237}, 0xFFFFFFFF, 40},
        {"send button", {271, 216, 317, 237}, platform::controls::colors::kFace, 20},
    };
    for (const Area& a : areas) {
        SCOPED_TRACE(a.name);
        int dark = 0, background = 0, total = 0;
        for (int32_t y = a.rect.top; y < a.rect.bottom; ++y)
            for (int32_t x = a.rect.left; x < a.rect.right; ++x) {
                uint32_t p = pixels[size_t(y) * w + x] | 0xFF000000;
                dark += isDark(p);
                background += p == a.background;
                ++total;
            }
        EXPECT_GE(dark, a.minDark);
        EXPECT_GT(background * 2, total) << "background " << background << " of " << total;
    }
    // The log's first text character is 大 as FreeType draws it for the
    // lines' 12-pixel "宋体".
    testsupport::GlyphRenderer freetype;
    testsupport::GlyphMask glyph;
    ASSERT_TRUE(freetype.render("宋体", 12, U'\u5927', glyph));
    testsupport::Screenshot shot{pixels, w, h};
    for (uint32_t& p : shot.argb)
        p |= 0xFF000000;
    EXPECT_GT(testsupport::bestGlyphMatch(shot, 4, 0, 316, 200, glyph, testsupport::darkInk), 0.9);
    // The send button's default frame.
    EXPECT_EQ(pixels[size_t(230) * w + 269] | 0xFF000000, platform::controls::colors::kBorderDefault);
    // The input box's edge, left and bottom.
    EXPECT_EQ(pixels[size_t(230) * w + 1] | 0xFF000000, platform::controls::colors::kEdge);
    EXPECT_EQ(pixels[size_t(238) * w + 100] | 0xFF000000, platform::controls::colors::kEdge);

    platform::gfx::keepComposedFrames(false);
    pane.destroy();
    top.destroy();
}

}

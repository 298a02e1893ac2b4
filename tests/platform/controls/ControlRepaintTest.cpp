// What a control's own repaint shows under Xvfb: a blinking caret has only
// its own rectangle composed again and shown, not the edit box and not the
// window, and the caret comes and goes in what the window shows.
#include "platform/controls/ControlLayer.h"
#include "platform/controls/EditBox.h"
#include "platform/controls/StaticText.h"
#include "platform/gfx/GlxSubBuffer.h"
#include "platform/gfx/WindowPresent.h"
#include "platform/window/WindowSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

using namespace platform::controls;
using namespace platform::window;

namespace {

void drain()
{
    Message m;
    while (WindowSystem::peekMessage(m, true))
        WindowSystem::dispatchMessage(m);
}

bool operator==(const WindowRect& a, const WindowRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool inside(const WindowRect& r, const WindowRect& outer)
{
    return r.left >= outer.left && r.top >= outer.top && r.right <= outer.right && r.bottom <= outer.bottom;
}

// Dark pixels of the last composed frame in r.
int darkIn(Window& top, const WindowRect& r)
{
    std::vector<uint32_t> argb;
    uint32_t w = 0, h = 0;
    if (!platform::gfx::composedFrame(top, argb, w, h))
        return -1;
    int n = 0;
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x) {
            const uint32_t c = argb[size_t(y) * w + size_t(x)];
            n += ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 200 ? 1 : 0;
        }
    return n;
}

// Pumps messages until the window's last present is no longer `whole` (a
// blink was shown) or five seconds pass; the area shown.
WindowRect nextPartialPresent(Window& top, const WindowRect& whole)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        WindowSystem::waitMessage(50);
        drain();
        if (!(platform::gfx::lastPresentedArea(top) == whole))
            return platform::gfx::lastPresentedArea(top);
    }
    return whole;
}

}

TEST(ControlRepaint, ACaretBlinkShowsOnlyTheCaret)
{
    Window top;
    ASSERT_TRUE(top.createTopLevel("caret", {0, 0, 320, 120}));
    if (!platform::gfx::canCopySubBuffer(static_cast<SDL_Window*>(top.nativeWindow())))
        GTEST_SKIP() << "the display shows no part of a back buffer without a swap";
    platform::gfx::keepComposedFrames(true);
    StaticText label;
    ASSERT_TRUE(label.create(top, {20, 60, 220, 80}, 1));
    label.setText(u"name");
    EditBox edit;
    ASSERT_TRUE(edit.create(top, {20, 20, 220, 44}, 2));
    edit.setText(u"abc");
    edit.setFocus();
    drain();
    const WindowRect whole = top.clientRect();
    // The first present at the window's size swaps; from the second on the window keeps its frame.
    for (int i = 0; i < 2; ++i) {
        ControlLayer::present(top);
        ASSERT_TRUE(platform::gfx::lastPresentedArea(top) == whole);
    }
    const WindowRect box = edit.rectInTopLevel();

    // Each blink shows one column of the box's inside, a line of text high;
    // the caret is gone from it at one blink and back at the next (which
    // comes first depends on how soon the test got here).
    int shownDark[2] = {0, 0};
    for (int blink = 0; blink < 2; ++blink) {
        SCOPED_TRACE(blink);
        const WindowRect shown = nextPartialPresent(top, whole);
        EXPECT_EQ(shown.width(), 1);
        EXPECT_GE(shown.height(), 8);
        EXPECT_LT(shown.height(), box.height() - 2);
        EXPECT_TRUE(inside(shown, {box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}));
        shownDark[blink] = darkIn(top, shown);
        ControlLayer::present(top); // back to a whole present, so the next blink is told apart
    }
    EXPECT_EQ(std::min(shownDark[0], shownDark[1]), 0) << "the caret blinked off";
    EXPECT_GT(std::max(shownDark[0], shownDark[1]), 6) << "the caret blinked on";
    platform::gfx::keepComposedFrames(false);
    top.destroy();
}

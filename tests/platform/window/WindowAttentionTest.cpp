// Flashing and the foreground, on real windows under Xvfb and on headless ones.
#include "platform/window/Window.h"
#include "platform/window/WindowAttention.h"
#include "platform/window/WindowReport.h"
#include "platform/window/WindowSystem.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <chrono>

using namespace platform::window;

namespace {

// Lets the window system take in the desktop's focus events until pred holds.
template <class Pred>
bool pumpUntil(Pred pred, int ms = 30000)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        Message m;
        while (WindowSystem::peekMessage(m, true))
            WindowSystem::dispatchMessage(m);
        WindowSystem::waitMessage(10);
    }
    return true;
}

}

TEST(WindowAttention, TheWindowBroughtForwardHasTheFocusAndIsNotFlashed)
{
    Window a, b;
    ASSERT_TRUE(a.createTopLevel("a", {0, 0, 200, 150})) << "no display";
    ASSERT_TRUE(b.createTopLevel("b", {300, 0, 500, 150}));
    Window child;
    ASSERT_TRUE(child.createChild(a, {10, 10, 50, 50}));

    bringToForeground(a);
    ASSERT_TRUE(pumpUntil([&] { return isForegroundWindow(a); }));
    EXPECT_TRUE(isForegroundWindow(child)) << "a child answers for its top-level window";
    EXPECT_FALSE(isForegroundWindow(b));
    // The window the player looks at needs no flash; the other one gets it.
    EXPECT_TRUE(flashWindow(a));
    EXPECT_TRUE(flashWindow(b, FlashMode::Briefly));

    bringToForeground(b);
    ASSERT_TRUE(pumpUntil([&] { return isForegroundWindow(b); }));
    EXPECT_FALSE(isForegroundWindow(a));
    child.destroy();
    a.destroy();
    EXPECT_FALSE(flashWindow(a)) << "a window that is gone";
    EXPECT_FALSE(isForegroundWindow(a));
    b.destroy();
}

TEST(WindowAttention, HeadlessWindowsKeepTheSameRules)
{
    Window a, b;
    ASSERT_TRUE(a.createTopLevel("a", {0, 0, 200, 150}, StyleHeadless));
    ASSERT_TRUE(b.createTopLevel("b", {0, 0, 200, 150}, StyleHeadless));
    EXPECT_FALSE(isForegroundWindow(a));
    bringToForeground(a);
    EXPECT_TRUE(isForegroundWindow(a));
    EXPECT_FALSE(isForegroundWindow(b));
    EXPECT_TRUE(flashWindow(a));
    EXPECT_EQ(headlessFlashCount(a), 0u);
    EXPECT_TRUE(flashWindow(b));
    EXPECT_TRUE(flashWindow(b));
    EXPECT_EQ(headlessFlashCount(b), 2u);
    bringToForeground(b);
    EXPECT_FALSE(isForegroundWindow(a));
    EXPECT_TRUE(isForegroundWindow(b));
}

// A window asked in front once it is up is not asked when the keyboard came
// to it since the asker's mark: it came up in front, and the player may have
// turned to another window since, which keeps the keyboard.
TEST(WindowAttention, AWindowTheKeyboardCameToSinceTheMarkIsNotAskedInFrontAgain)
{
    enum class Mark { BeforeItCame, AfterItCame, ItNeverCame };
    const struct {
        const char* name;
        Mark mark;
        bool askedComesInFront;
    } rows[] = {
        {"the keyboard came to it after the mark, then went on", Mark::BeforeItCame, false},
        {"the mark taken after it came", Mark::AfterItCame, true},
        {"the keyboard never came to it", Mark::ItNeverCame, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Window asked, other;
        ASSERT_TRUE(asked.createTopLevel("asked", {0, 0, 200, 150}, StyleHeadless));
        ASSERT_TRUE(other.createTopLevel("other", {0, 0, 200, 150}, StyleHeadless));
        unsigned long long mark = keyboardMark();
        if (row.mark != Mark::ItNeverCame)
            bringToForeground(asked);
        if (row.mark == Mark::AfterItCame)
            mark = keyboardMark();
        EXPECT_EQ(keyboardCameSince(asked, mark), row.mark == Mark::BeforeItCame);
        bringToForeground(other); // the player turns there
        EXPECT_TRUE(bringInFrontOnceUp(asked, mark)) << "it is up";
        EXPECT_EQ(isForegroundWindow(asked), row.askedComesInFront);
        EXPECT_EQ(isForegroundWindow(other), !row.askedComesInFront);
    }
}

// The keyboard the desktop gives a real window counts as come to it.
TEST(WindowAttention, TheKeyboardTheDesktopGivesAWindowCountsAsComeToIt)
{
    Window a, b;
    ASSERT_TRUE(a.createTopLevel("a", {0, 0, 200, 150})) << "no display";
    ASSERT_TRUE(b.createTopLevel("b", {300, 0, 500, 150}));
    bringToForeground(b);
    ASSERT_TRUE(pumpUntil([&] { return isForegroundWindow(b); }));
    const unsigned long long mark = keyboardMark();
    bringToForeground(a);
    ASSERT_TRUE(pumpUntil([&] { return isForegroundWindow(a); }));
    EXPECT_TRUE(keyboardCameSince(a, mark));
    EXPECT_FALSE(keyboardCameSince(b, mark));
    const unsigned long long later = keyboardMark();
    bringToForeground(b);
    ASSERT_TRUE(pumpUntil([&] { return keyboardCameSince(b, later); }));
    EXPECT_FALSE(keyboardCameSince(a, later));
    a.destroy();
    b.destroy();
}

// A window manager that places a new window, or a player who drags it, moves
// the native window: the window's rectangle follows, so a later move made from
// it starts where the window really is.
TEST(WindowAttention, AWindowMovedOutsideTheProgramKeepsItsPlace)
{
    Window a;
    ASSERT_TRUE(a.createTopLevel("a", {100, 0, 300, 150})) << "no display";
    pumpUntil([] { return false; }, 50);
    auto* native = static_cast<SDL_Window*>(a.nativeWindow());
    ASSERT_NE(native, nullptr);
    SDL_Event moved{};
    moved.type = SDL_WINDOWEVENT;
    moved.window.windowID = SDL_GetWindowID(native);
    moved.window.event = SDL_WINDOWEVENT_MOVED;
    moved.window.data1 = 140;
    moved.window.data2 = 24;
    ASSERT_EQ(SDL_PushEvent(&moved), 1);
    ASSERT_TRUE(pumpUntil([&] { return a.windowRect().top == 24; })) << a.windowRect().top;
    EXPECT_EQ(a.windowRect().left, 140);
    EXPECT_EQ(a.windowRect().width(), 200);
    EXPECT_EQ(a.windowRect().height(), 150);
    // A one-pixel nudge from there keeps the window's height on the screen.
    WindowRect r = a.windowRect();
    a.setWindowPos({r.left + 1, r.top, r.right + 1, r.bottom}, PosNoSize);
    EXPECT_EQ(a.windowRect().top, 24);
    a.destroy();
}

#include "platform/window/ModalHold.h"
#include "platform/window/Window.h"
#include "platform/window/WindowAttention.h"
#include "platform/window/WindowDrag.h"
#include "platform/window/WindowSystem.h"

#include <gtest/gtest.h>

#include <memory>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <string>
#include <vector>

using namespace platform::window;

namespace {

// Records every message; handles none, so the default processing runs.
class RecordingWindow : public Window {
public:
    explicit RecordingWindow(std::string name, std::vector<std::string>* log) : m_name(std::move(name)), m_log(log) {}
    ~RecordingWindow() override { destroy(); }

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t, bool& handled) override
    {
        if (msg != MsgEraseBkgnd)
            m_log->push_back(m_name + ":" + std::to_string(msg) + (msg == MsgTimer ? "/" + std::to_string(wParam) : ""));
        handled = false;
        return 0;
    }

private:
    std::string m_name;
    std::vector<std::string>* m_log;
};

// Dispatches everything queued; returns the quit code or -1.
int pump()
{
    Message m;
    int guard = 0;
    while (guard++ < 100 && WindowSystem::peekMessage(m, true)) {
        if (m.id == MsgQuit)
            return static_cast<int>(m.wParam);
        WindowSystem::dispatchMessage(m);
    }
    return -1;
}

std::string id(uint32_t msg) { return std::to_string(msg); }

class WindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(top.createTopLevel("top", {0, 0, 400, 300}, StyleHeadless));
        ASSERT_TRUE(child.createChild(top, {10, 20, 110, 70}));
        pump();
        log.clear();
    }
    std::vector<std::string> log;
    RecordingWindow top{"top", &log};
    RecordingWindow child{"child", &log};
};

TEST_F(WindowTest, PostedMessagesArriveInOrderThenQuit)
{
    child.postMessage(MsgUser + 1);
    top.postMessage(MsgUser + 2);
    WindowSystem::postQuitMessage(7);
    EXPECT_EQ(pump(), 7);
    EXPECT_EQ(log, (std::vector<std::string>{"child:" + id(MsgUser + 1), "top:" + id(MsgUser + 2)}));
}

// A message thread posts while the UI thread makes and destroys windows: posts
// to live windows arrive, posts to destroyed ones are refused or dropped.
TEST_F(WindowTest, PostsFromAnotherThreadWhileWindowsComeAndGo)
{
    std::atomic<bool> done{false};
    std::atomic<int> accepted{0};
    const WindowId target = child.id();
    std::thread poster([&] {
        for (int i = 0; i < 2000; ++i)
            if (WindowSystem::postMessageTo(target, MsgUser + 3, 0, 0))
                ++accepted;
        done.store(true);
    });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done.load() && std::chrono::steady_clock::now() < deadline) {
        std::vector<std::string> scratch;
        RecordingWindow passing{"passing", &scratch};
        ASSERT_TRUE(passing.createChild(top, {0, 0, 10, 10}));
        passing.postMessage(MsgUser + 4);
        passing.destroy();
        pump();
    }
    poster.join();
    for (Message m; WindowSystem::peekMessage(m, true);)
        WindowSystem::dispatchMessage(m);
    EXPECT_GT(accepted.load(), 0);
    long arrived = std::count(log.begin(), log.end(), "child:" + id(MsgUser + 3));
    EXPECT_EQ(arrived, accepted.load());
    EXPECT_EQ(std::count(log.begin(), log.end(), "passing:" + id(MsgUser + 4)), 0);
}

TEST_F(WindowTest, TimerIdsBelongToTheirWindow)
{
    top.setTimer(1, 0);
    child.setTimer(1, 0);
    Message m;
    std::vector<std::pair<WindowId, uintptr_t>> seen;
    for (int i = 0; i < 2 && WindowSystem::peekMessage(m, true); ++i)
        seen.push_back({m.window, m.wParam});
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_NE(seen[0].first, seen[1].first);
    EXPECT_TRUE(child.killTimer(1));
    EXPECT_FALSE(child.killTimer(1));
    EXPECT_TRUE(top.killTimer(1));
    EXPECT_FALSE(WindowSystem::peekMessage(m, true));
}

TEST_F(WindowTest, InvalidWindowGetsOnePaint)
{
    child.invalidate();
    Message m;
    ASSERT_TRUE(WindowSystem::peekMessage(m, true));
    EXPECT_EQ(m.id, static_cast<uint32_t>(MsgPaint));
    EXPECT_EQ(m.window, child.id());
    WindowSystem::dispatchMessage(m);
    EXPECT_FALSE(child.isInvalid());
    EXPECT_FALSE(WindowSystem::peekMessage(m, true));
}

// A child that stops covering part of its parent has what lies beneath it
// drawn again: the parent and the siblings it overlapped, not the others.
TEST_F(WindowTest, WhatAChildUncoversIsInvalidated)
{
    RecordingWindow under("under", &log), beside("beside", &log), moving("moving", &log);
    ASSERT_TRUE(under.createChild(top, {20, 30, 60, 60}));
    ASSERT_TRUE(beside.createChild(top, {300, 200, 350, 250}));
    ASSERT_TRUE(moving.createChild(top, {10, 20, 110, 70}));
    struct Row {
        const char* name;
        std::function<void()> change;
        bool top, under, beside;
    } rows[] = {
        {"moved away", [&] { moving.moveWindow({200, 10, 300, 60}); }, true, true, false},
        {"moved onto nothing new", [&] { moving.moveWindow({200, 10, 300, 60}); }, false, false, false},
        {"hidden", [&] { moving.showWindow(ShowState::Hidden); }, true, false, false},
        {"hidden again", [&] { moving.showWindow(ShowState::Hidden); }, false, false, false},
        {"a visible child destroyed", [&] { child.destroy(); }, true, true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        for (Window* w : {static_cast<Window*>(&top), static_cast<Window*>(&under), static_cast<Window*>(&beside)})
            w->validate();
        r.change();
        EXPECT_EQ(top.isInvalid(), r.top);
        EXPECT_EQ(under.isInvalid(), r.under);
        EXPECT_EQ(beside.isInvalid(), r.beside);
    }
}

TEST_F(WindowTest, PositionChangesSendMoveAndSizeByDefault)
{
    struct Row {
        const char* name;
        WindowRect rect;
        std::vector<std::string> expected;
    } rows[] = {
        {"move and size", {5, 5, 55, 45}, {"child:71", "child:3", "child:5"}},
        {"move only", {6, 6, 56, 46}, {"child:71", "child:3"}},
        {"size only", {6, 6, 66, 66}, {"child:71", "child:5"}},
        {"nothing", {6, 6, 66, 66}, {"child:71"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        log.clear();
        child.moveWindow(r.rect);
        EXPECT_EQ(log, r.expected);
        EXPECT_EQ(child.windowRect().width(), r.rect.width());
    }
    EXPECT_EQ(child.rectInTopLevel().left, 6);
}

TEST_F(WindowTest, DestroyTellsChildrenAndDropsTheirMessages)
{
    RecordingWindow grandchild("grandchild", &log);
    ASSERT_TRUE(grandchild.createChild(child, {0, 0, 10, 10}));
    grandchild.postMessage(MsgUser);
    grandchild.setTimer(3, 0);
    log.clear();
    child.destroy();
    EXPECT_EQ(log, (std::vector<std::string>{"child:2", "grandchild:2"}));
    EXPECT_FALSE(grandchild.isAlive());
    EXPECT_TRUE(top.children().empty());
    log.clear();
    top.validate(); // the parent's repaint of what the child uncovered is tested apart
    pump();
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(grandchild.postMessage(MsgUser));
}

TEST_F(WindowTest, MinimisingTheTopLevelIsSeenByChildren)
{
    EXPECT_FALSE(child.isMinimized());
    top.showWindow(ShowState::Minimized);
    EXPECT_TRUE(child.isMinimized());
    top.showWindow(ShowState::Normal);
    EXPECT_FALSE(child.isMinimized());
    child.showWindow(ShowState::Hidden);
    EXPECT_FALSE(child.isVisible());
}

TEST_F(WindowTest, PointerMessagesGoToTheTopmostWindowUnderThePointOrTheCapture)
{
    RecordingWindow over("over", &log);
    ASSERT_TRUE(over.createChild(top, {60, 40, 160, 140})); // overlaps child (10,20)-(110,70)
    RecordingWindow inner("inner", &log);
    ASSERT_TRUE(inner.createChild(child, {0, 0, 20, 20}));
    pump();
    struct Row {
        const char* name;
        int32_t x, y;
        WindowId expected;
        int32_t localX, localY;
    } rows[] = {{"on the top-level only", 5, 5, top.id(), 5, 5},
                {"on the child", 40, 60, child.id(), 30, 40},
                {"on the child's child", 15, 25, inner.id(), 5, 5},
                {"where the later sibling lies over the child", 70, 50, over.id(), 10, 10}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        WindowSystem::routeMouse(top, MsgMouseMove, r.x, r.y);
        Message m;
        ASSERT_TRUE(WindowSystem::peekMessage(m, true));
        EXPECT_EQ(m.window, r.expected);
        EXPECT_EQ(pointX(m.lParam), r.localX);
        EXPECT_EQ(pointY(m.lParam), r.localY);
    }
    child.bringToTop(); // now the child lies over the later sibling
    WindowSystem::routeMouse(top, MsgLButtonDown, 70, 50);
    Message m;
    ASSERT_TRUE(WindowSystem::peekMessage(m, true));
    EXPECT_EQ(m.window, child.id());
    over.setCapture();
    WindowSystem::routeMouse(top, MsgMouseMove, 5, 5);
    ASSERT_TRUE(WindowSystem::peekMessage(m, true));
    EXPECT_EQ(m.window, over.id());
    EXPECT_EQ(pointX(m.lParam), -55); // captured: coordinates may leave the window
    Window::releaseCapture();
    pump();
}

}

// A view sets the pointer's shape on the moves it is told of; a window the
// pointer comes into, a child window as well as a top-level one, shows the
// arrow until its own view sets another. Moves within one window keep what
// its view set.
// A view that shows the hand wherever the pointer moves over it (as the room
// does over a chair), in the order its moves are handed out.
class HandView : public Window {
public:
    ~HandView() override { destroy(); }

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t, intptr_t, bool& handled) override
    {
        handled = msg == MsgMouseMove;
        if (handled)
            WindowSystem::setCursor(PointerShape::Hand);
        return 0;
    }
};

// A window the pointer comes into, child windows too, shows the arrow until
// its view sets another; the moves the display gave in one batch are handled
// in their order, so the window the pointer reached last decides the shape
// however late the view handles the moves before it.
TEST(WindowCursor, AWindowThePointerComesIntoShowsTheArrow)
{
    HandView view;
    Window band; // sets no shape of its own
    ASSERT_TRUE(view.createTopLevel("view", {0, 0, 400, 300}, StyleHeadless));
    ASSERT_TRUE(band.createChild(view, {10, 200, 390, 230}));
    pump();
    struct Move {
        int32_t x, y;
    };
    const Move onView{50, 50}, onView2{60, 52}, inBand{100, 210}, inBand2{104, 212};
    struct Row {
        const char* name;
        std::vector<Move> batch; // taken in together, then handed out
        PointerShape shows;
    } rows[] = {
        {"over the view", {onView}, PointerShape::Hand},
        {"from the view into the band", {onView2, inBand}, PointerShape::Arrow},
        {"further in the band", {inBand2}, PointerShape::Arrow},
        {"back onto the view", {onView}, PointerShape::Hand},
        {"onto the view and into the band in one batch", {onView2, onView, inBand, inBand2}, PointerShape::Arrow},
        {"into the band and back onto the view in one batch", {inBand, onView}, PointerShape::Hand},
        {"view, band, view, band", {onView, inBand, onView2, inBand2}, PointerShape::Arrow},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        for (const Move& m : r.batch)
            WindowSystem::routeMouse(view, MsgMouseMove, m.x, m.y);
        pump();
        EXPECT_EQ(WindowSystem::cursor(), r.shows);
    }
    // A held button's drag keeps the capture's shape wherever it goes.
    band.setCapture();
    WindowSystem::setCursor(PointerShape::Hand);
    WindowSystem::routeMouse(view, MsgMouseMove, 100, 210);
    WindowSystem::routeMouse(view, MsgMouseMove, 50, 50);
    pump();
    EXPECT_EQ(WindowSystem::cursor(), PointerShape::Hand);
    Window::releaseCapture();
    WindowSystem::setCursor(PointerShape::Arrow);
    pump();
}

// Under a dialog modal to the program that lets the loop run, every other
// top-level window takes no input, its children with it; once the dialog
// goes, those it disabled take input again, and a window disabled before
// stays disabled.
TEST_F(WindowTest, AModalDialogKeepsEveryOtherWindowFromInputUntilItGoes)
{
    RecordingWindow pane{"pane", &log}, off{"off", &log}, dialog{"dialog", &log}, dialogButton{"button", &log};
    ASSERT_TRUE(pane.createTopLevel("pane", {500, 0, 700, 300}, StyleHeadless));
    ASSERT_TRUE(off.createTopLevel("off", {0, 400, 100, 500}, StyleHeadless));
    ASSERT_TRUE(dialog.createTopLevel("dialog", {100, 100, 300, 200}, StyleHeadless, &top));
    ASSERT_TRUE(dialogButton.createChild(dialog, {10, 10, 60, 40}));
    off.setEnabled(false);
    const std::vector<WindowId> disabled = WindowSystem::disableAllBut(dialogButton);
    const struct {
        const char* name;
        Window& window;
        bool takesInput;
    } rows[] = {
        {"the owner", top, false},       {"the owner's child", child, false}, {"another window", pane, false},
        {"a window disabled before", off, false}, {"the dialog", dialog, true}, {"the dialog's button", dialogButton, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.window.receivesInput(), r.takesInput);
    }
    WindowSystem::enableAgain(disabled);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.window.receivesInput(), &r.window != &off) << "after the dialog";
    }
    pump();
}

// A box that holds the program: a press on any window it keeps from input,
// whether the box's owner, a window the owner owns or one of its children,
// brings the box in front; a box over it is brought while that one is up,
// and the box below it again once that one goes.
TEST_F(WindowTest, APressOnAnyWindowABoxHoldsBringsTheBoxInFront)
{
    RecordingWindow pane{"pane", &log}, box{"box", &log}, inner{"inner", &log};
    ASSERT_TRUE(pane.createTopLevel("pane", {500, 0, 700, 300}, StyleHeadless, &top));
    ASSERT_TRUE(box.createTopLevel("box", {100, 100, 300, 200}, StyleHeadless, &top));
    ModalHold hold(box);
    const struct {
        const char* name;
        Window& pressed;
    } presses[] = {{"the owner", top}, {"the owner's child", child}, {"a pane the owner owns", pane}};
    for (const auto& p : presses) {
        SCOPED_TRACE(p.name);
        bringToForeground(pane);
        WindowSystem::routeMouse(*p.pressed.topLevel(), MsgLButtonDown, 5, 5);
        pump();
        EXPECT_TRUE(isForegroundWindow(box));
    }
    {
        ASSERT_TRUE(inner.createTopLevel("inner", {120, 120, 200, 180}, StyleHeadless, &box));
        ModalHold over(inner);
        EXPECT_FALSE(box.receivesInput()) << "the box under the box that holds";
        bringToForeground(pane);
        WindowSystem::routeMouse(box, MsgLButtonDown, 5, 5);
        pump();
        EXPECT_TRUE(isForegroundWindow(inner));
    }
    inner.destroy();
    EXPECT_TRUE(box.receivesInput());
    bringToForeground(pane);
    WindowSystem::routeMouse(pane, MsgRButtonDown, 5, 5);
    pump();
    EXPECT_TRUE(isForegroundWindow(box)) << "the box below, once the box over it went";
    hold.release();
    EXPECT_TRUE(pane.receivesInput());
    EXPECT_EQ(ModalHold::front(), nullptr);
}

// Holds may end in any order: until the last box goes, the windows the boxes
// hold stay disabled, each box below the newest among them, and the newest
// box still up takes input; a window the program disabled itself stays so.
TEST_F(WindowTest, HoldsThatEndOutOfOrderLeaveExactlyTheRightWindowsDisabled)
{
    struct Row {
        const char* name;
        std::vector<int> endOrder; // the boxes (0, 1, 2: the oldest first) in the order their holds end
    };
    const Row rows[] = {
        {"newest first", {2, 1, 0}},
        {"oldest first", {0, 1, 2}},
        {"the middle one first", {1, 0, 2}},
        {"the oldest, then the newest", {0, 2, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingWindow pane{"pane", &log}, off{"off", &log};
        ASSERT_TRUE(pane.createTopLevel("pane", {500, 0, 700, 300}, StyleHeadless, &top));
        ASSERT_TRUE(off.createTopLevel("off", {0, 0, 50, 50}, StyleHeadless));
        off.setEnabled(false);
        std::vector<std::unique_ptr<RecordingWindow>> boxes;
        std::vector<std::unique_ptr<ModalHold>> holds;
        for (int i = 0; i < 3; ++i) {
            boxes.push_back(std::make_unique<RecordingWindow>("box", &log));
            ASSERT_TRUE(boxes.back()->createTopLevel("box", {100, 100, 300, 200}, StyleHeadless, &top));
            holds.push_back(std::make_unique<ModalHold>(*boxes.back()));
        }
        std::vector<bool> up(3, true);
        for (int ended : row.endOrder) {
            holds[size_t(ended)]->release();
            up[size_t(ended)] = false;
            int newest = -1;
            for (int i = 0; i < 3; ++i)
                if (up[size_t(i)])
                    newest = i;
            SCOPED_TRACE("box " + std::to_string(ended) + " ended");
            EXPECT_EQ(top.receivesInput(), newest < 0);
            EXPECT_EQ(pane.receivesInput(), newest < 0);
            EXPECT_FALSE(off.receivesInput()) << "disabled by the program itself";
            for (int i = 0; i < 3; ++i)
                if (up[size_t(i)])
                    EXPECT_EQ(boxes[size_t(i)]->receivesInput(), i == newest) << "box " << i;
            EXPECT_EQ(ModalHold::front(), newest < 0 ? nullptr : boxes[size_t(newest)].get());
        }
    }
    pump();
}

TEST_F(WindowTest, DisabledWindowsAndTheirChildrenGetNoInput)
{
    struct Row {
        const char* name;
        bool topEnabled, childEnabled;
        std::vector<std::string> expected; // after the paint the change asks for
    };
    const Row rows[] = {
        {"all enabled", true, true, {"child:" + id(MsgLButtonDown), "child:" + id(MsgKeyDown), "top:" + id(MsgMouseMove), "child:" + id(MsgUser)}},
        {"child disabled", true, false, {"top:" + id(MsgMouseMove), "child:" + id(MsgUser)}},
        {"top disabled takes its child along", false, true, {"child:" + id(MsgUser)}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        top.setEnabled(r.topEnabled);
        child.setEnabled(r.childEnabled);
        pump();
        log.clear();
        WindowSystem::routeMouse(top, MsgLButtonDown, 20, 30);
        child.postMessage(MsgKeyDown, KeyEscape);
        WindowSystem::routeMouse(top, MsgMouseMove, 300, 200);
        child.postMessage(MsgUser); // not input: always delivered
        pump();
        EXPECT_EQ(log, r.expected);
        EXPECT_EQ(child.receivesInput(), r.topEnabled && r.childEnabled);
    }
    // A change of the own flag is announced once; sent input still arrives.
    top.setEnabled(true);
    child.setEnabled(true);
    log.clear();
    child.setEnabled(false);
    child.setEnabled(false);
    child.sendMessage(MsgKeyDown, KeyEscape);
    EXPECT_EQ(log, (std::vector<std::string>{"child:" + id(MsgEnable), "child:" + id(MsgKeyDown)}));
    child.setEnabled(true);
}

namespace {

// A band that drags its top-level window, as a frameless dialog's title does.
class DragBand : public Window {
protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t, intptr_t lParam, bool& handled) override
    {
        if (msg == MsgLButtonDown) {
            m_drag.begin(*this, lParam);
            handled = true;
            return 0;
        }
        handled = m_drag.handle(*this, *topLevel(), msg, lParam);
        return 0;
    }

private:
    WindowDrag m_drag;
};

}

// The point grabbed keeps its place under the mouse while the button is down;
// releasing the button or losing the capture ends the drag.
TEST_F(WindowTest, DraggingABandMovesItsTopLevelWindowUntilReleased)
{
    top.setWindowPos({100, 100, 500, 400});
    DragBand band;
    ASSERT_TRUE(band.createChild(top, {0, 0, 400, 20}));
    auto at = [](int32_t x, int32_t y) { return packPoint(x, y); };
    const auto topLeft = [&] { return std::pair{top.windowRect().left, top.windowRect().top}; };

    band.sendMessage(MsgLButtonDown, MkLButton, at(5, 5));
    EXPECT_EQ(WindowSystem::capture(), &band);
    band.sendMessage(MsgMouseMove, MkLButton, at(12, 9)); // the mouse went 7 right, 4 down
    EXPECT_EQ(topLeft(), std::pair(107, 104));
    band.sendMessage(MsgMouseMove, MkLButton, at(5, 5)); // the same place after the move
    EXPECT_EQ(topLeft(), std::pair(107, 104));
    band.sendMessage(MsgLButtonUp, 0, at(5, 5));
    EXPECT_EQ(WindowSystem::capture(), nullptr);
    band.sendMessage(MsgMouseMove, 0, at(30, 30));
    EXPECT_EQ(topLeft(), std::pair(107, 104));

    band.sendMessage(MsgLButtonDown, MkLButton, at(5, 5));
    child.setCapture(); // another window takes the mouse
    pump();
    band.sendMessage(MsgMouseMove, MkLButton, at(30, 30));
    EXPECT_EQ(topLeft(), std::pair(107, 104));
    Window::releaseCapture();
    pump();
}

// The table's windows as the window manager (openbox) handles them: asked to
// shrink a table's frame below its full size (1028 x 744), it keeps it at
// least that large, the mahjong table (resizable) and a card table (not);
// a side pane closed from its menu goes, and comes back when shown again.
// A small size another program asks for leaves the table shown at its full
// size (also without a window manager). The control bar's chat button shown
// after any close of the chat is the one that works, and the right button
// reaches no window of the table outside take-over.
#include "pavilion/app/CMainFrame.h"

#include "cardgame/client/CBaseFrame.h"
#include "foundation/commands/CommonCommands.h"
#include "pavilion/commands/MahjongCommands.h"
#include "platform/controls/MessageBox.h"
#include "platform/gfx/DeviceFactory.h"
#include "platform/window/WindowSystem.h"
#include "toolkit/CuAppModule.h"
#include "toolkit/CuMessageLoop.h"
#include "ui/controls/CuButton.h"

#include "TempFolder.h"

#include <SDL2/SDL.h>

#include <gtest/gtest.h>

#include "XTopLevels.h" // after gtest: Xlib's macros

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace pw = platform::window;

namespace {

// Runs the program's messages while polling test() until it holds or the deadline passes.
bool pollFor(const std::function<bool()>& test, int seconds = 60)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!test()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        pw::Message m;
        while (pw::WindowSystem::peekMessage(m, true) && m.id != pw::MsgQuit)
            pw::WindowSystem::dispatchMessage(m);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

class FrameWindowManagerTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!xstacking::underWindowManager())
            GTEST_SKIP() << "what the window manager does";
        ::setenv("XDG_CONFIG_HOME", m_config.path().c_str(), 1);
        registerCommonCommands();
        registerMahjongCommands();
        platform::gfx::setBackend(platform::gfx::Backend::Null);
        platform::controls::MessageBox::setHandler(
            [](const platform::controls::MessageBoxRequest& r) { return r.defaultAnswer; });
        CuAppModule::instance().addMessageLoop(&m_loop);
        ASSERT_TRUE(m_x.ok());
    }
    void TearDown() override
    {
        if (!xstacking::underWindowManager())
            return;
        platform::controls::MessageBox::setHandler({});
        CuAppModule::instance().removeMessageLoop();
    }

    // The frame's X window once the window manager shows it; show: as the program shows it.
    // A frame that starts minimised is shown only once the window manager has
    // made it so and the program has heard it: until then the frame is still
    // mapped, a restore does nothing, and the minimise comes after it.
    ::Window shown(pw::Window& frame, const std::string& title, bool startsMinimised, const std::function<void()>& show)
    {
        ::Window w = 0;
        pollFor([&] {
            const bool minimised = SDL_GetWindowFlags(static_cast<SDL_Window*>(frame.nativeWindow())) & SDL_WINDOW_MINIMIZED;
            return (w = m_x.byTitle(title)) != 0 && (startsMinimised ? minimised : m_x.viewable(w));
        });
        show();
        pollFor([&] { return (w = m_x.byTitle(title)) && m_x.viewable(w) && !frame.isMinimized(); });
        return m_x.viewable(w) ? w : 0;
    }

    testsupport::TempFolder m_config{"frame-wm"};
    CuMessageLoop m_loop;
    xtest::XTopLevels m_x;
};

TEST_F(FrameWindowManagerTest, TablesKeepTheirFullSize)
{
    struct Row {
        const char* name;
        std::string title;
        bool startsMinimised;
        std::function<pw::Window*()> make;
        std::function<void()> show;
    };
    std::unique_ptr<CMainFrame> mahjong;
    std::unique_ptr<cardgame::CBaseFrame> cards;
    const Row rows[] = {
        {"mahjong table", "澄川麻将", true,
         [&]() -> pw::Window* {
             mahjong = std::make_unique<CMainFrame>(u"tester", -1, -1);
             return mahjong->create() ? mahjong.get() : nullptr;
         },
         [&] { mahjong->table().showFrame(true); }},
        {"card table", "牌桌", false,
         [&]() -> pw::Window* {
             cards = std::make_unique<cardgame::CBaseFrame>(nullptr, cardgame::CardGameParams{});
             return cards->create("牌桌") ? cards.get() : nullptr;
         },
         [&] { cards->showWindow(pw::ShowState::Normal); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        pw::Window* frame = row.make();
        ASSERT_NE(frame, nullptr);
        const ::Window w = shown(*frame, row.title, row.startsMinimised, row.show);
        ASSERT_NE(w, 0u) << "the frame never showed";
        const xtest::XTopLevels::Geometry before = m_x.geometry(w);
        ASSERT_GE(before.w, 1028);
        ASSERT_GE(before.h, 744);

        // The player drags the frame's top left corner in: one request to
        // move it and make it 628 x 444. Once it has moved, the window
        // manager has answered the size too.
        XWindowChanges change{};
        change.x = before.x + 60, change.y = before.y + 40, change.width = 628, change.height = 444;
        XConfigureWindow(m_x.display(), w, CWX | CWY | CWWidth | CWHeight, &change);
        XFlush(m_x.display());
        ASSERT_TRUE(pollFor([&] {
            const xtest::XTopLevels::Geometry g = m_x.geometry(w);
            return g.x != before.x || g.y != before.y;
        })) << "the window manager never moved the frame";
        const xtest::XTopLevels::Geometry after = m_x.geometry(w);
        EXPECT_GE(after.w, 1028) << after;
        EXPECT_GE(after.h, 744) << after;
        frame->destroy();
    }
}

// The window manager's close, as its menu and its caption's close box ask:
// the chat goes, and comes back with the table's button; the list, which no
// button brings back, stays (both closes sent, the list's first).
TEST_F(FrameWindowManagerTest, APaneClosedFromItsMenuIsNotLost)
{
    CMainFrame frame(u"tester", -1, -1);
    ASSERT_TRUE(frame.create());
    ASSERT_NE(shown(frame, "澄川麻将", true, [&] { frame.table().showFrame(true); }), 0u);
    frame.table().showChatWindow(true);
    frame.table().showUserList(true);
    ::Window chat = 0, list = 0;
    ASSERT_TRUE(pollFor([&] {
        chat = m_x.byTitle("澄川麻将聊天"), list = m_x.byTitle("玩家列表");
        return chat && list && m_x.viewable(chat) && m_x.viewable(list);
    })) << "never shown";
    for (::Window pane : {list, chat}) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = pane;
        e.xclient.message_type = XInternAtom(m_x.display(), "_NET_CLOSE_WINDOW", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = CurrentTime;
        e.xclient.data.l[1] = 2; // from the user
        XSendEvent(m_x.display(), DefaultRootWindow(m_x.display()), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &e);
    }
    XFlush(m_x.display());
    ASSERT_TRUE(pollFor([&] { return !m_x.viewable(chat); })) << "the chat's close did nothing";
    EXPECT_TRUE(m_x.viewable(list)) << "the list went";
    EXPECT_FALSE(frame.table().windows().paneWanted(CuMJTableWindows::Pane::Chat)) << "the bar still offers to hide it";

    frame.table().showChatWindow(true);
    EXPECT_TRUE(pollFor([&] {
        const ::Window again = m_x.byTitle("澄川麻将聊天");
        return again && m_x.viewable(again);
    })) << "shown again, it stays away";
    frame.destroy();
}

// Another program (or a window manager fitting the frame to a small screen)
// asks for 628 x 444: with or without a window manager, the table stays
// shown at no less than its full size, and its panes with it.
TEST(FrameOnScreenTest, ASmallSizeAskedByAnotherProgramLeavesTheTableShownAtItsFullSize)
{
    testsupport::TempFolder config{"frame-size"};
    ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    registerCommonCommands();
    registerMahjongCommands();
    platform::gfx::setBackend(platform::gfx::Backend::Null);
    CuMessageLoop loop;
    CuAppModule::instance().addMessageLoop(&loop);
    xtest::XTopLevels x;
    ASSERT_TRUE(x.ok());
    {
        CMainFrame frame(u"tester", -1, -1);
        ASSERT_TRUE(frame.create());
        // Shown once the window manager has minimised it (it starts so), at once without one.
        pollFor([&] {
            return SDL_GetWindowFlags(static_cast<SDL_Window*>(frame.nativeWindow())) & SDL_WINDOW_MINIMIZED;
        }, xstacking::underWindowManager() ? 60 : 0);
        frame.table().showFrame(true);
        frame.table().showChatWindow(true);
        frame.table().showUserList(true);
        ::Window w = 0;
        const char* const titles[] = {"澄川麻将", "澄川麻将聊天", "玩家列表"};
        auto allShown = [&] {
            for (const char* title : titles) {
                const ::Window t = x.byTitle(title);
                if (!t || !x.viewable(t))
                    return false;
            }
            return (w = x.byTitle("澄川麻将")) != 0 && !frame.isMinimized();
        };
        ASSERT_TRUE(pollFor(allShown)) << "the table never showed";
        const xtest::XTopLevels::Geometry before = x.geometry(w);
        const pw::WindowRect placed = frame.windowRect();

        // Another program asks for the small size, then moves the frame: once
        // the program has seen the move it has seen the size asked before it.
        XResizeWindow(x.display(), w, 628, 444);
        XFlush(x.display());
        XMoveWindow(x.display(), w, before.x + 30, before.y + 20);
        XFlush(x.display());
        ASSERT_TRUE(pollFor([&] { return frame.windowRect().left != placed.left || frame.windowRect().top != placed.top; }))
            << "the move never reached the program";
        EXPECT_TRUE(pollFor([&] {
            const xtest::XTopLevels::Geometry g = x.geometry(w);
            return allShown() && g.w >= 1028 && g.h >= 744 && frame.clientRect().width() >= 1028
                   && frame.clientRect().height() >= 744;
        })) << "now " << x.geometry(w) << ", the frame "
            << (x.viewable(w) ? "shown" : "not shown") << ", the program's size " << frame.clientRect().width() << "x"
            << frame.clientRect().height();
        frame.destroy();
    }
    CuAppModule::instance().removeMessageLoop();
}

}

namespace {

// A table's frame on the X display, shown with its chat, with or without a
// window manager; frames run while the test waits, as the program's loop runs them.
class TableOnScreenTest : public testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("XDG_CONFIG_HOME", m_config.path().c_str(), 1);
        registerCommonCommands();
        registerMahjongCommands();
        platform::gfx::setBackend(platform::gfx::Backend::Null);
        CuAppModule::instance().addMessageLoop(&m_loop);
        ASSERT_TRUE(m_x.ok());
        m_frame = std::make_unique<CMainFrame>(u"tester", -1, -1);
        ASSERT_TRUE(m_frame->create());
        // Shown once the window manager has minimised it (it starts so), at once without one.
        pollFrames([&] {
            return (SDL_GetWindowFlags(static_cast<SDL_Window*>(m_frame->nativeWindow())) & SDL_WINDOW_MINIMIZED) != 0;
        }, xstacking::underWindowManager() ? 60 : 0);
        m_frame->table().showFrame(true);
        m_frame->table().showChatWindow(true);
        m_frame->table().showUserList(true);
        ASSERT_TRUE(pollFrames([&] { return viewable("澄川麻将") && viewable("澄川麻将聊天") && viewable("玩家列表"); }))
            << "the table never showed";
    }
    void TearDown() override
    {
        if (m_frame)
            m_frame->destroy();
        m_frame.reset();
        CuAppModule::instance().removeMessageLoop();
    }

    bool viewable(const char* title)
    {
        const ::Window w = m_x.byTitle(title);
        return w && m_x.viewable(w);
    }
    // Runs the program's messages and frames while polling test() until it holds or the deadline passes.
    bool pollFrames(const std::function<bool()>& test, int seconds = 60)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (;;) {
            pw::Message m;
            while (pw::WindowSystem::peekMessage(m, true) && m.id != pw::MsgQuit)
                if (!m_loop.preTranslateMessage(m))
                    pw::WindowSystem::dispatchMessage(m);
            m_frame->onFrameMove(0);
            if (test())
                return true;
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    testsupport::TempFolder m_config{"table-screen"};
    CuMessageLoop m_loop;
    xtest::XTopLevels m_x;
    std::unique_ptr<CMainFrame> m_frame;
};

}

// The bar's chat buttons after the bar was used and the chat was closed
// from the window manager (its close box's WM_DELETE_WINDOW, a pager's or
// taskbar's _NET_CLOSE_WINDOW): the button shown is the one that does what
// it says, and a press of it (through the bar's own mouse handling) brings
// the chat back.
TEST_F(TableOnScreenTest, TheBarsShownChatButtonWorksAfterEveryCloseOfTheChat)
{
    CuMJTableDialogs& dialogs = m_frame->table().dialogs();
    CuCtrlBarDlg& bar = dialogs.controlBar();
    ASSERT_NE(bar.button(CuCtrlBarDlg::kShowChat), nullptr) << "no bar";
    auto press = [&](int32_t id) {
        const CuRect box = bar.button(id)->GetBoundingBox();
        const intptr_t at = pw::packPoint(bar.GetX() + (box.left + box.right) / 2, bar.GetY() + (box.top + box.bottom) / 2);
        for (uint32_t msg : {uint32_t(pw::MsgMouseMove), uint32_t(pw::MsgLButtonDown), uint32_t(pw::MsgLButtonUp)})
            dialogs.msgProc(msg, msg == pw::MsgMouseMove ? 0 : pw::MkLButton, at);
    };
    // The button shown, enabled, and the other one hidden.
    auto offers = [&](int32_t shown, int32_t hidden) {
        CuButton* s = bar.button(shown);
        CuButton* h = bar.button(hidden);
        return s->GetVisible() && s->GetEnabled() && !h->GetVisible();
    };
    enum class Close { DeleteWindow, NetClose };
    struct Row {
        const char* name;
        std::vector<int32_t> barFirst; // pressed before the close, each once the chat followed
        Close close;
        bool managedOnly;
    };
    const Row rows[] = {
        {"close box, bar unused", {}, Close::DeleteWindow, false},
        {"close box after 隐藏聊天 and 聊天", {CuCtrlBarDlg::kHideChat, CuCtrlBarDlg::kShowChat}, Close::DeleteWindow, false},
        {"_NET_CLOSE_WINDOW after 隐藏聊天 and 聊天", {CuCtrlBarDlg::kHideChat, CuCtrlBarDlg::kShowChat}, Close::NetClose, true},
        {"close box after 聊天 twice over", {CuCtrlBarDlg::kHideChat, CuCtrlBarDlg::kShowChat, CuCtrlBarDlg::kHideChat,
                                           CuCtrlBarDlg::kShowChat}, Close::DeleteWindow, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.managedOnly && !xstacking::underWindowManager())
            continue; // nobody answers it without a window manager
        for (int32_t id : row.barFirst) {
            const bool shows = id == CuCtrlBarDlg::kShowChat;
            press(id);
            ASSERT_TRUE(pollFrames([&] { return viewable("澄川麻将聊天") == shows; })) << "the bar's " << id;
            EXPECT_TRUE(offers(shows ? CuCtrlBarDlg::kHideChat : CuCtrlBarDlg::kShowChat,
                               shows ? CuCtrlBarDlg::kShowChat : CuCtrlBarDlg::kHideChat));
        }
        const ::Window chat = m_x.byTitle("澄川麻将聊天");
        ASSERT_NE(chat, 0u);
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.format = 32;
        if (row.close == Close::NetClose) {
            e.xclient.window = chat;
            e.xclient.message_type = XInternAtom(m_x.display(), "_NET_CLOSE_WINDOW", False);
            e.xclient.data.l[0] = CurrentTime;
            e.xclient.data.l[1] = 2; // from the user
            XSendEvent(m_x.display(), DefaultRootWindow(m_x.display()), False,
                       SubstructureRedirectMask | SubstructureNotifyMask, &e);
        } else {
            e.xclient.window = chat;
            e.xclient.message_type = XInternAtom(m_x.display(), "WM_PROTOCOLS", False);
            e.xclient.data.l[0] = static_cast<long>(XInternAtom(m_x.display(), "WM_DELETE_WINDOW", False));
            e.xclient.data.l[1] = CurrentTime;
            XSendEvent(m_x.display(), chat, False, NoEventMask, &e);
        }
        XFlush(m_x.display());
        ASSERT_TRUE(pollFrames([&] { return !viewable("澄川麻将聊天"); })) << "the close did nothing";
        EXPECT_TRUE(pollFrames([&] { return offers(CuCtrlBarDlg::kShowChat, CuCtrlBarDlg::kHideChat); }, 10))
            << "聊天 shown " << bar.button(CuCtrlBarDlg::kShowChat)->GetVisible() << ", enabled "
            << bar.button(CuCtrlBarDlg::kShowChat)->GetEnabled();
        press(CuCtrlBarDlg::kShowChat);
        EXPECT_TRUE(pollFrames([&] { return viewable("澄川麻将聊天"); })) << "聊天 did not bring it back";
        EXPECT_TRUE(offers(CuCtrlBarDlg::kHideChat, CuCtrlBarDlg::kShowChat));
    }
}

// While take-over is off, a press of the right button and its release go to
// no window of the table (the view, the chat, the player list): the table's
// message filter takes them. Under take-over they go where they would. The
// left button always goes.
TEST_F(TableOnScreenTest, TheRightButtonReachesNoWindowOfTheTableOutsideTakeOver)
{
    CuMJFrameTable& table = m_frame->table();
    struct Target {
        const char* name;
        pw::WindowId id;
    };
    const Target targets[] = {{"the view", m_frame->tableView().id()},
                              {"the chat", table.chatPane().id()},
                              {"the player list", table.userList().list().id()}};
    struct Row {
        bool takeOver;
        uint32_t message;
        bool taken;
    };
    const Row rows[] = {{false, pw::MsgRButtonDown, true}, {false, pw::MsgRButtonUp, true},
                        {false, pw::MsgLButtonDown, false}, {false, pw::MsgLButtonUp, false},
                        {true, pw::MsgRButtonDown, false},  {true, pw::MsgRButtonUp, false}};
    for (const Row& row : rows) {
        table.setTakeOver(row.takeOver, false);
        for (const Target& t : targets) {
            SCOPED_TRACE(std::string(t.name) + (row.takeOver ? ", take-over" : ", no take-over") + ", message "
                         + std::to_string(row.message));
            ASSERT_NE(t.id, 0u);
            pw::Message m{t.id, row.message, row.message == pw::MsgRButtonDown ? pw::MkRButton : 0, pw::packPoint(10, 30), 0};
            EXPECT_EQ(m_loop.preTranslateMessage(m), row.taken);
        }
    }
    table.setTakeOver(false, false);
}

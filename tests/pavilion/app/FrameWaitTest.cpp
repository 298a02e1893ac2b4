// The program's frame without a display: a dealt table waiting for a rival's
// turn asks the loop for no frames and draws nothing; input, a change of focus
// and a movie call that changes what it shows bring the work back. Its close
// during a hand asks the table's question.
#include "pavilion/app/CMainFrame.h"

#include "foundation/commands/CommonCommands.h"
#include "pavilion/commands/MahjongCommands.h"
#include "platform/controls/MessageBox.h"
#include "platform/gfx/DeviceFactory.h"
#include "platform/os/Net.h"
#include "platform/os/Process.h"
#include "platform/window/ModalRun.h"
#include "platform/window/WindowAttention.h"
#include "platform/window/WindowMessages.h"
#include "platform/window/WindowSystem.h"
#include "toolkit/CuAppModule.h"
#include "toolkit/CuMessageLoop.h"
#include "toolkit/IuPackageMgr.h"
#include "toolkit/flash/CuMovieView.h"
#include "toolkit/flash/IuFlashView.h"

#include "SceneAssets.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>

using namespace platform::window;

namespace {

constexpr uint32_t kOwn = 7, kRight = 8, kFront = 9, kLeft = 10;
constexpr uint8_t kHand[13] = {0, 4, 7, 11, 13, 16, 20, 22, 26, 31, 32, 33, 34};

class FrameWaitTest : public testing::Test {
public:
    static void SetUpTestSuite()
    {
        registerCommonCommands();
        registerMahjongCommands();
        s_folder = std::make_unique<testsupport::TempFolder>("pavilion-frame");
        std::string error;
        s_packaged = assetgen::writeBasePackage(s_folder->path().string(), &error)
                     && getPackageMgr()->init(NzFoundation::CzString(s_folder->file("datafiles").c_str()),
                                              NzFoundation::CzString(u"zrr"));
    }
    static void TearDownTestSuite() { s_folder.reset(); }

protected:
    void SetUp() override
    {
        ASSERT_TRUE(s_packaged) << "the base package could not be written";
        setenv("XDG_CONFIG_HOME", m_config.path().c_str(), 1);
        platform::gfx::setBackend(platform::gfx::Backend::Null);
        CuAppModule::instance().addMessageLoop(&m_loop);
        frame = std::make_unique<CMainFrame>(u"tester", -1, -1);
        ASSERT_TRUE(frame->create(StyleHeadless));
        frame->showWindow(ShowState::Normal);
        // The table's clock moves with the frames run here, 50 ms each.
        frame->tableView().setClock([this] { return m_now; });
        bringToForeground(*frame);
    }
    void TearDown() override
    {
        if (frame && frame->isAlive())
            frame->destroy();
        frame.reset();
        pump();
        CuAppModule::instance().removeMessageLoop();
    }

    // What the loop does with waiting messages: filters, then the windows.
    void pump()
    {
        Message m;
        while (WindowSystem::peekMessage(m, true) && m.id != MsgQuit)
            if (!m_loop.preTranslateMessage(m))
                WindowSystem::dispatchMessage(m);
    }
    // Frames as the loop would run them, until the frame has nothing to do (at most 20).
    int settle()
    {
        int frames = 0;
        for (pump(); frames < 20 && frame->msUntilWork() == 0; pump()) {
            m_now += 50;
            frame->onFrameMove(50);
            ++frames;
        }
        return frames;
    }

    // A rival is to move: the own 13 tiles, the wall the deal left, the clock running.
    void waitForARival()
    {
        CuMJGameContext& context = frame->core().context();
        context.ownUserId = kOwn;
        const uint32_t seats[4] = {kOwn, kRight, kFront, kLeft};
        context.setSeats(seats);
        context.dealerUserId = kRight;
        CuMJFrameTable& t = frame->table();
        t.reset();
        t.setDealerWallSide(kRight);
        t.wallSetDice(7, 4);
        t.wallSetWildcard(30, 6);
        t.handAppendDeal(kHand, 13);
        t.format();
        t.startTurnClock(30, 3);
        frame->tableView().invalidate();
    }

    testsupport::TempFolder m_config{"pavilion-frame-config"};
    CuMessageLoop m_loop;
    uint32_t m_now = 1000;
    std::unique_ptr<CMainFrame> frame;

private:
    static inline std::unique_ptr<testsupport::TempFolder> s_folder;
    static inline bool s_packaged = false;
};

}

TEST_F(FrameWaitTest, AWaitingTableAsksForNoFramesUntilSomethingHappens)
{
    waitForARival();
    EXPECT_EQ(frame->msUntilWork(), 0u) << "the deal is to be drawn";
    ASSERT_LT(settle(), 20) << "the table never came to rest";
    EXPECT_GE(frame->msUntilWork(), CuMessageLoop::kMaxIdleSleepMs);
    EXPECT_FALSE(frame->tableView().needsDrawing());

    Window other;
    ASSERT_TRUE(other.createTopLevel("other", {0, 0, 100, 100}, StyleHeadless));
    struct Row {
        const char* name;
        std::function<void()> act;
    } rows[] = {
        {"a mouse move over the table", [&] { WindowSystem::routeMouse(*frame, MsgMouseMove, 300, 600); }},
        {"a key", [&] { WindowSystem::postMessageTo(frame->id(), MsgKeyDown, 'A', 0); }},
        {"the frame losing the foreground", [&] { bringToForeground(other); }},
        {"the frame back in front", [&] { bringToForeground(*frame); }},
        {"the wheel turning the camera", [&] { WindowSystem::routeMouse(*frame, MsgMouseWheel, 300, 300, 120u << 16); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.act();
        pump();
        EXPECT_EQ(frame->msUntilWork(), 0u);
        ASSERT_LT(settle(), 20);
        EXPECT_GE(frame->msUntilWork(), CuMessageLoop::kMaxIdleSleepMs);
    }
    other.destroy();
}

TEST_F(FrameWaitTest, TheSideBarIsRedrawnOnlyWhenACallChangesIt)
{
    IuFlashView* movie = frame->panelView().movie();
    ASSERT_NE(movie, nullptr);
    auto* view = dynamic_cast<CuMovieView*>(movie);
    ASSERT_NE(view, nullptr);
    view->advanceMovie(0); // the movie reports its creation and takes the login
    settle();
    view->render();
    view->validate();
    ASSERT_FALSE(view->isInvalid());
    // The check interval follows the foreground, and is not shown.
    frame->panelView().setActive(false);
    frame->panelView().setActive(true);
    EXPECT_FALSE(view->isInvalid());
    CuArgumentList count;
    appendArgument(count, CuPrimitiveArg::makeInt(2));
    movie->callFunction(NzFoundation::CzString(u"showShortMsgNum"), count);
    EXPECT_TRUE(view->isInvalid()) << "the unread count is shown";
}

// The window's close during a hand asks the table's own question, whose
// first button reads 确认; only that button closes the table.
TEST_F(FrameWaitTest, TheCloseDuringAHandAsksTheTablesQuestion)
{
    using platform::controls::MessageBox;
    using platform::controls::MessageBoxRequest;
    struct Row {
        const char* name;
        int answer;
        bool stays;
    } rows[] = {{"取消", platform::controls::ResultCancel, true}, {"确认", platform::controls::ResultOk, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        frame->core().context().gameInProgress = true;
        MessageBoxRequest asked;
        MessageBox::setHandler([&](const MessageBoxRequest& r) {
            asked = r;
            return row.answer;
        });
        frame->sendMessage(MsgClose);
        MessageBox::setHandler({});
        EXPECT_EQ(asked.text, "牌局尚未结束。是否强行退出？");
        EXPECT_EQ(asked.labels, (std::vector<std::string>{"确认", "取消"}));
        EXPECT_EQ(frame->isAlive(), row.stays);
    }
}

// While a box of the table is open, the frames go on inside it (as the
// message loop lends them) and the lobby's orders arrive through the pipe.
// Under the exit question the table's work runs as it comes; under the
// broken link's question, which a handler of the table opened, what came
// after it waits for its answer. Either way the room's 离开 ends the box
// (it answers as closed), the order runs after what came before it, the
// lobby hears that the player left during the hand, then that he quit, and
// no question opens again: the table closes.
TEST_F(FrameWaitTest, TheLobbysLeaveEndsAnOpenBoxAndLeavesWithoutAskingAgain)
{
    using namespace platform::controls;
    using platform::window::ModalRun;
    enum class Box { ExitQuestion, BrokenLink };
    struct Row {
        const char* name;
        Box box;
        bool laterWorkWaits;
    } rows[] = {{"the exit question", Box::ExitQuestion, false}, {"the broken link's question", Box::BrokenLink, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The table with the lobby's pipes, and a game server that takes the
        // table's connection and drops it.
        platform::os::PipeEnds toClient, toLobby;
        ASSERT_TRUE(platform::os::createPipe(toClient, true));
        ASSERT_TRUE(platform::os::createPipe(toLobby, true));
        if (frame)
            frame->destroy();
        frame.reset();
        pump();
        frame = std::make_unique<CMainFrame>(u"tester", toClient.readFd, toLobby.writeFd);
        ASSERT_TRUE(frame->create(StyleHeadless));
        NzMessaging::CzPipeChannel lobby(toLobby.readFd, toClient.writeFd);
        auto send = [&](NzMessaging::CzCommand& command) {
            NzMessaging::CzMessage message;
            message.userId = kOwn;
            message.setCommand(command);
            return lobby.send(message, 1000) == 0;
        };
        std::vector<std::string> heard;
        auto listen = [&] {
            NzMessaging::CzMessage message;
            while (lobby.receive(message) == 0)
                while (auto command = message.takeCommand()) {
                    if (auto* notice = dynamic_cast<CmThrownMsg*>(command.get()))
                        heard.push_back(std::to_string(notice->m_msgId));
                    else if (dynamic_cast<CmQuitGame*>(command.get()))
                        heard.push_back("quit");
                }
        };
        CuMJGameContext& context = frame->core().context();
        context.ownUserId = kOwn;
        const int server = platform::net::listenTcp(platform::net::loopbackAddress(), 0);
        ASSERT_GE(server, 0);
        ASSERT_TRUE(platform::net::setNonBlocking(server, true));
        // The frames the message loop lends a box.
        ModalRun::setFrameWork([this] {
            pump();
            frame->onFrameMove(50);
            return uint32_t(5);
        });
        auto framesUntil = [&](const std::function<bool()>& done, int seconds = 20) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
            while (!done() && std::chrono::steady_clock::now() < deadline && frame && frame->isAlive()) {
                pump();
                frame->onFrameMove(50);
                WindowSystem::waitMessage(5);
            }
            return done();
        };
        // The chat room the lobby names: a plain order that shows when it ran.
        CmNeedReconnect chatRoom;
        chatRoom.value1 = 210000;
        chatRoom.value2 = 77;
        int asked = 0;
        bool laterWorkRan = false;
        MessageBox::setHandler([&](const MessageBoxRequest& r) {
            ++asked;
            // The box's own loop, with the frames lent to it.
            ModalRun run;
            EXPECT_TRUE(send(chatRoom));
            const auto shortWhile = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
            while (!run.ended() && std::chrono::steady_clock::now() < shortWhile && context.chatRoomId != 77) {
                run.frame();
                run.waitMessage();
            }
            laterWorkRan = context.chatRoomId == 77;
            CmQuitGame leave;
            EXPECT_TRUE(send(leave));
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!run.ended() && std::chrono::steady_clock::now() < deadline) {
                run.frame();
                run.waitMessage();
            }
            EXPECT_TRUE(run.ended()) << "the order did not end the box";
            return r.cancelAnswer;
        });
        if (row.box == Box::ExitQuestion) {
            context.gameInProgress = true; // a hand runs
            frame->sendMessage(MsgClose);
        } else {
            CmSrvInfo where;
            where.m_srvAddress = platform::net::loopbackAddress();
            where.srvPort = platform::net::localPort(server);
            ASSERT_TRUE(send(where));
            // The seat the player holds when the link breaks.
            CmJoinGameCmd seat;
            seat.m_nChairId = 210001;
            ASSERT_TRUE(send(seat));
            int taken = -1;
            ASSERT_TRUE(framesUntil([&] { return taken >= 0 || (taken = platform::net::acceptTcp(server)) >= 0; }));
            ASSERT_TRUE(framesUntil([&] { return context.reconnectDialogEnabled; }));
            context.gameInProgress = true; // a hand runs
            platform::net::closeSocket(taken); // the link breaks: the question opens in a frame
            framesUntil([&] { return asked > 0; });
        }
        ASSERT_EQ(asked, 1);
        EXPECT_EQ(laterWorkRan, !row.laterWorkWaits);
        // Once the box has gone: what came before the order, then the order.
        EXPECT_TRUE(framesUntil([&] { listen(); return !frame->isAlive(); })) << "the table stayed";
        listen();
        EXPECT_EQ(context.chatRoomId, 77u) << "the order ran before what came before it";
        EXPECT_EQ(asked, 1) << "a question opened again";
        EXPECT_EQ(heard, (std::vector<std::string>{"2008", "quit"}));
        MessageBox::setHandler({});
        ModalRun::setFrameWork({});
        platform::net::closeSocket(server);
        frame.reset();
        pump();
        for (int fd : {toClient.readFd, toClient.writeFd, toLobby.readFd, toLobby.writeFd})
            platform::os::closeFd(fd);
    }
}

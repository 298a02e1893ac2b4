// The network thread between commands: it sleeps in a wait without a time-out
// (a waiting table's thread never wakes by itself), a command on the lobby
// pipe or the game-server socket wakes it once and reaches the UI queue, stop()
// ends it from its sleep, and a lobby that has closed its pipe is not read
// again and again. "Asleep" is the kernel's word for the thread
// (/proc/self/task), not a guess from time passing.

#include "pavilion/game/CuMJGameMsgThread.h"

#include "foundation/commands/CommonCommands.h"
#include "foundation/core/CzLog.h"
#include "platform/os/Net.h"
#include "platform/os/Process.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>

using Kind = CuMJWorkItem::Kind;

namespace {

std::set<int> taskIds()
{
    std::set<int> ids;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ids.insert(std::stoi(entry.path().filename().string()));
    return ids;
}

// Whether the thread sleeps in the kernel in a descriptor wait that has no
// time-out: poll with -1, or ppoll without a time-out record.
bool sleepsWithoutTimeout(int tid)
{
    const std::string task = "/proc/self/task/" + std::to_string(tid);
    std::ifstream statFile(task + "/stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] != 'S')
        return false;
    std::ifstream syscallFile(task + "/syscall");
    std::string number;
    unsigned long long fds = 0, count = 0, timeout = 0;
    if (!(syscallFile >> number) || number == "running")
        return false;
    syscallFile >> std::hex >> fds >> count >> timeout;
    const long call = std::stol(number);
#ifdef SYS_poll
    if (call == SYS_poll)
        return static_cast<int32_t>(timeout & 0xFFFFFFFFu) == -1;
#endif
    return call == SYS_ppoll && timeout == 0;
}

// Polls cond until it holds or ten seconds pass.
bool eventually(const std::function<bool()>& cond)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

NzMessaging::CzMessage frameOf(NzMessaging::CzCommand&& command)
{
    NzMessaging::CzMessage message;
    message.setCommand(command);
    return message;
}

class GameMsgThreadTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        registerCommonCommands();
        NzFoundation::CzLog::instance().setMode(NzFoundation::CzLogMode::Nothing);
    }

    void SetUp() override
    {
        ASSERT_TRUE(platform::os::createPipe(m_toClient, true));
        ASSERT_TRUE(platform::os::createPipe(m_toLobby, true));
        m_lobby = NzMessaging::CzPipeChannel(m_toLobby.readFd, m_toClient.writeFd);
        m_thread = std::make_unique<CuMJGameMsgThread>(m_toClient.readFd, m_toLobby.writeFd);
        const std::set<int> before = taskIds();
        ASSERT_TRUE(m_thread->start());
        ASSERT_TRUE(eventually([&] { return taskIds().size() > before.size(); }));
        for (int id : taskIds())
            if (!before.count(id))
                m_tid = id;
    }

    void TearDown() override
    {
        m_thread->stop();
        m_thread->join();
        m_thread.reset();
        if (m_server.isValid())
            m_server.close();
        if (m_listen >= 0)
            platform::net::closeSocket(m_listen);
        for (int fd : {m_toClient.readFd, m_toClient.writeFd, m_toLobby.readFd, m_toLobby.writeFd})
            platform::os::closeFd(fd);
    }

    // Names a loopback game server and waits for the thread's connection.
    void connectServer()
    {
        m_listen = platform::net::listenTcp(platform::net::loopbackAddress(), 0);
        ASSERT_GE(m_listen, 0);
        m_thread->setServer(platform::net::loopbackAddress(), platform::net::localPort(m_listen));
        int fd = platform::net::acceptTcp(m_listen);
        ASSERT_GE(fd, 0);
        m_server = NzMessaging::CzMsgChannel::adopt(fd);
        ASSERT_TRUE(takeUntil(Kind::Connected));
    }

    // Takes the thread's items until one of that kind came; the class names of the commands seen.
    bool takeUntil(Kind kind, std::vector<std::string>* names = nullptr)
    {
        bool seen = false;
        eventually([&] {
            for (CuMJWorkItem& item : m_thread->take()) {
                seen = seen || item.kind == kind;
                if (names && item.command)
                    names->push_back(item.command->getClassName());
            }
            return seen;
        });
        return seen;
    }

    bool asleep()
    {
        return eventually([&] { return sleepsWithoutTimeout(m_tid); });
    }

    platform::os::PipeEnds m_toClient, m_toLobby;
    NzMessaging::CzPipeChannel m_lobby;
    std::unique_ptr<CuMJGameMsgThread> m_thread;
    int m_tid = 0;
    int m_listen = -1;
    NzMessaging::CzMsgChannel m_server;
};

}

TEST_F(GameMsgThreadTest, ACommandFromTheLobbyOrTheServerWakesTheSleepingThreadOnce)
{
    connectServer();
    struct Case {
        const char* from;
        Kind kind;
        std::function<int(NzMessaging::CzMessage&)> send;
    };
    const Case cases[] = {
        {"lobby pipe", Kind::PipeCommand, [&](NzMessaging::CzMessage& m) { return m_lobby.send(m, 2000); }},
        {"game server", Kind::ServerCommand, [&](NzMessaging::CzMessage& m) { return m_server.send(m, 2000); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        ASSERT_TRUE(asleep()) << "a waiting thread sleeps with no time-out to wake it";
        const uint64_t before = m_thread->wakeups();
        CmThrownMsg notice;
        notice.m_msgId = 3028;
        NzMessaging::CzMessage frame = frameOf(std::move(notice));
        ASSERT_EQ(c.send(frame), 0);
        std::vector<std::string> names;
        ASSERT_TRUE(takeUntil(c.kind, &names));
        EXPECT_EQ(names, std::vector<std::string>{"CmThrownMsg"});
        EXPECT_EQ(m_thread->wakeups() - before, 1u) << "woken by the command itself";
    }
}

TEST_F(GameMsgThreadTest, StopEndsTheSleepingThread)
{
    connectServer();
    ASSERT_TRUE(asleep());
    m_thread->stop();
    const bool ended = eventually([&] { return !taskIds().count(m_tid); });
    EXPECT_TRUE(ended) << "stop() wakes the thread";
    if (!ended) {
        // Wake it some other way, so the test ends.
        NzMessaging::CzMessage frame = frameOf(CmQuitGame());
        m_lobby.send(frame, 2000);
    }
    m_thread->join();
}

TEST_F(GameMsgThreadTest, AClosedLobbyPipeIsReadNoMoreAndTheServerStillIs)
{
    connectServer();
    ASSERT_TRUE(asleep());
    // The lobby ends: its end of the pipe closes, which reads as ready for ever.
    platform::os::closeFd(m_toClient.writeFd);
    m_toClient.writeFd = -1;
    ASSERT_TRUE(eventually([&] { return m_thread->lobbyGone(); }));
    EXPECT_TRUE(asleep()) << "the thread does not spin on the closed pipe";

    const uint64_t before = m_thread->wakeups();
    NzMessaging::CzMessage frame = frameOf(CmQuitGame());
    ASSERT_EQ(m_server.send(frame, 2000), 0);
    std::vector<std::string> names;
    ASSERT_TRUE(takeUntil(Kind::ServerCommand, &names));
    EXPECT_EQ(names, std::vector<std::string>{"CmQuitGame"});
    EXPECT_EQ(m_thread->wakeups() - before, 1u);
}

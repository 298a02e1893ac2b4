// The lobby's one game client, real processes behind the pipe pair: a seat
// in the same game goes to the running client; a seat in another game ends
// the running one first (told the player leaves, then asked to end, then
// killed when it ignores both) and starts the right program; a client that
// ends is reaped at once, leaving no zombie and no record behind. The room's
// leave ends a client that has not reported sitting at the chair handed to it
// last, however late the answer for a chair handed before comes, and leaves a
// seated one running.

#include "atrium/core/CuLobbyCore.h"
#include "foundation/core/CzLog.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

using NzFoundation::CzString;

namespace {

// A lobby core without a server: its message thread only reads the game's pipe.
NzFoundation::AtriumConfig noServer()
{
    NzFoundation::AtriumConfig config;
    config.loaded = true;
    return config;
}

template <class Done>
bool pumpUntil(CuLobbyCore& core, Done done, int timeoutMs = 10000)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done() && std::chrono::steady_clock::now() < end) {
        core.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    core.pump();
    return done();
}

bool launch(CuLobbyCore& core, const std::string& program, uint32_t chair)
{
    return core.launchGame(program, "player1 1", 0x0100007F, 9001, chair, 0, CzString(u"ticket"));
}

// Whether the process is gone for good (reaped, not a zombie).
bool reaped(pid_t pid) { return ::kill(pid, 0) != 0; }

class GameClientSwitch : public ::testing::Test {
protected:
    void SetUp() override
    {
        NzFoundation::CzLog::instance().setMode(NzFoundation::CzLogMode::Nothing);
        // A hidden client that ignores being told to leave and SIGTERM alike.
        m_deaf = m_dir.write("deafclient", "#!/bin/sh\ntrap '' TERM\nexec sleep 120\n");
        std::filesystem::permissions(m_deaf, std::filesystem::perms::owner_all);
        // The pipe child under a second name: another game's program.
        m_other = m_dir.file("othergame");
        std::filesystem::create_symlink(PIPE_CHILD_PATH, m_other);
        m_core.onCommandHook = [this](NzMessaging::CzCommand& command, bool fromPipe) {
            if (fromPipe)
                m_fromPipe.push_back(command.getClassName());
        };
        ASSERT_TRUE(m_core.start());
    }
    void TearDown() override { m_core.stop(); }

    testsupport::TempFolder m_dir{"atrium-switch"};
    std::string m_deaf, m_other;
    CuLobbyCore m_core{noServer()};
    std::vector<std::string> m_fromPipe;
};

TEST_F(GameClientSwitch, ASeatGoesToTheRunningClientOfItsOwnGameOnly)
{
    const struct {
        const char* name;
        std::string first;
        bool sameProgram;
    } rows[] = {
        {"same game: reused", PIPE_CHILD_PATH, true},
        {"another game that quits when told", m_other, false},
        {"another game that ignores every request", m_deaf, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        m_fromPipe.clear();
        ASSERT_TRUE(launch(m_core, row.first, 100));
        const pid_t first = m_core.game().processId;
        ASSERT_GT(first, 0);

        ASSERT_TRUE(launch(m_core, PIPE_CHILD_PATH, 200));
        EXPECT_EQ(m_core.gameProgram(), PIPE_CHILD_PATH);
        if (row.sameProgram) {
            EXPECT_EQ(m_core.game().processId, first);
        } else {
            EXPECT_NE(m_core.game().processId, first);
            EXPECT_TRUE(reaped(first)) << "the other game's client is gone";
        }
        // The client now running answers the new seat's join over the pipe.
        ASSERT_TRUE(pumpUntil(m_core, [&] { return !m_fromPipe.empty(); }));
        EXPECT_EQ(m_fromPipe.back(), "CmThrownMsg");
        m_core.endGame(3000);
    }
}

TEST_F(GameClientSwitch, AClientThatEndsIsReapedAtOnce)
{
    ASSERT_TRUE(launch(m_core, PIPE_CHILD_PATH, 100));
    const pid_t child = m_core.game().processId;
    ASSERT_TRUE(pumpUntil(m_core, [&] { return !m_fromPipe.empty(); }));
    // Told to quit its table, the child ends; nothing else asks after it.
    ASSERT_TRUE(m_core.quitGame());
    ASSERT_TRUE(pumpUntil(m_core, [&] { return m_core.game().processId == 0; }));
    EXPECT_TRUE(reaped(child));
    EXPECT_EQ(m_core.game().lobbyRead, 0) << "its pipe ends are closed";
    EXPECT_FALSE(m_core.quitGame()) << "nothing left to tell";
}

// The client named "seat-first" answers its first join only: it sits at that
// chair and later joins stay under way.
TEST_F(GameClientSwitch, TheRoomsLeaveEndsAClientNotSeatedAtTheChairHandedLast)
{
    const struct {
        const char* name;
        std::vector<uint32_t> chairs; // handed in this order
        bool ends;
    } rows[] = {
        {"seated at the only chair: it quits its table and stays", {100}, false},
        {"the answer for a chair the player has left: it ends", {100, 200}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        m_fromPipe.clear();
        for (uint32_t chair : row.chairs)
            ASSERT_TRUE(m_core.launchGame(PIPE_CHILD_PATH, "seat-first 1", 0x0100007F, 9001, chair, 0,
                                          CzString(u"ticket")));
        const pid_t child = m_core.game().processId;
        ASSERT_TRUE(pumpUntil(m_core, [&] { return !m_fromPipe.empty(); }));
        EXPECT_EQ(m_fromPipe, std::vector<std::string>{"CmJoinGameCmdOp"});
        ASSERT_TRUE(m_core.quitGame());
        if (row.ends) {
            EXPECT_TRUE(pumpUntil(m_core, [&] { return m_core.game().processId == 0; })) << "the client ends";
            EXPECT_TRUE(reaped(child));
        } else {
            // It leaves its table and says so.
            EXPECT_TRUE(pumpUntil(m_core, [&] { return m_fromPipe.size() > 1; }));
            EXPECT_EQ(m_fromPipe.back(), "CmThrownMsg");
            EXPECT_EQ(m_core.game().processId, child) << "the client stays for the next seat";
        }
        m_core.endGame(3000);
    }
}

}

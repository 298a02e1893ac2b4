// The lobby's one game client, real processes behind the pipe pair: a seat
// in the same game goes to the running client; a seat in another game ends
// the running one first (told the player leaves, then asked to end, then
// killed when it ignores both) and starts the right program; a client that
// ends is reaped at once, leaving no zombie and no record behind.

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

}

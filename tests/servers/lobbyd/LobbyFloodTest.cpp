// A flood of silent connections, one from each of many addresses, each new
// one taking the place of the oldest connection without a login: a player
// whose login waits for its password check keeps his connection (until the
// check has found it wrong); one idle at the login screen gives his up.
#include "HeldWorker.h"
#include "LobbyFixture.h"

#include "atrium/commands/LobbyCommands.h"

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

class LobbyFloodTest : public LobbyFixture {
protected:
    // Connections from flood addresses 127.3.w.1, 127.3.w.2 ... (wave w).
    void flood(uint32_t wave, uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i) {
            m_flood.push_back(std::make_unique<LobbyTestClient>(m_port));
            ASSERT_TRUE(m_flood.back()->connectFrom(0x7F030000u + (wave << 8) + i + 1)) << i;
        }
    }
    size_t waitQueued(size_t count)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (m_checks->queued() < count && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return m_checks->queued();
    }

    std::shared_ptr<lobbyd::LoginWorkers> m_checks;
    std::vector<std::unique_ptr<LobbyTestClient>> m_flood;
};

TEST_F(LobbyFloodTest, ALoginWaitingForItsCheckKeepsItsConnectionThroughAFlood)
{
    // 24 places, 8 of them kept for those logged in: 16 for the others.
    constexpr uint32_t kPlaces = 24, kForLoggedIn = 8, kOthers = kPlaces - kForLoggedIn;
    // Enough that the flood's own first connections are closed to make room
    // well after the player's turn would have come.
    constexpr uint32_t kWave = 2 * kOthers + 8;
    m_config.limits.maxConnections = kPlaces;
    m_config.limits.reservedForSettled = kForLoggedIn;
    m_config.limits.settleDeadlineMs = 600000;
    struct Row {
        const char* name;
        const char* password; // null: he sends no login
        bool keeps;           // through the flood
        bool loggedIn;        // once the check is done
    };
    const Row rows[] = {
        {"a good password waiting for its check", password(), true, true},
        {"a wrong password waiting for its check", "wrong999", true, false},
        {"idle at the login screen", nullptr, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        m_checks = std::make_shared<lobbyd::LoginWorkers>(1, m_config.hashCost);
        start();
        m_server->shareLoginWorkers(m_checks);
        {
            // The only check thread held: his login waits however fast the machine.
            lobbyd::LoginWorkers::Job first;
            first.address = 0x7F0000FF;
            first.hash = lobbyd::PasswordHash::make("x", lobbyd::HashCost::minimal());
            first.password = "x";
            HeldWorker held(*m_checks, std::move(first));
            LobbyTestClient player(m_port);
            ASSERT_TRUE(player.connectFrom(0x7F000602));
            uint32_t request = 0;
            if (r.password) {
                CmLogin login;
                login.userName = NzFoundation::CzString("alice");
                login.password = NzFoundation::CzString(r.password);
                request = player.send(login, 0);
                ASSERT_NE(request, 0u);
                ASSERT_EQ(waitQueued(1), 1u);
            }
            flood(0, kWave);
            // Places are made in the order connections arrive: once the
            // flood's own have been closed this far, the player's turn has
            // come and gone.
            for (uint32_t i = 0; i + kOthers < kWave; ++i)
                ASSERT_TRUE(m_flood[i]->waitClosed(30000)) << i;
            if (!r.keeps) {
                EXPECT_TRUE(player.waitClosed(30000));
            } else {
                held.release();
                NzMessaging::CzCommandPtr answer = player.reply(request, 30000);
                ASSERT_TRUE(answer) << "the connection was closed while its login waited";
                EXPECT_EQ(dynamic_cast<CmLoginOp*>(answer.get()) != nullptr, r.loggedIn) << refusalCode(answer);
                if (!r.loggedIn) {
                    // Found wrong, it is a connection without a login again:
                    // the next wave takes its place first.
                    flood(1, 1);
                    EXPECT_TRUE(player.waitClosed(30000));
                }
            }
        }
        m_flood.clear();
        stopServer();
        m_checks.reset();
    }
}

}

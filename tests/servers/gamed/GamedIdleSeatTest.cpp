// A player who stops playing does not hold a card table: one who never
// readies at a full table, and one who was under take-over when the hand
// ended and does not ready again, give their seats up with the leave reason
// their clients show for it, and the player who readied is dealt. Each game
// runs in a process of its own (the games' commands share names).
#include "CrestTestClient.h"
#include "DiceTestClient.h"
#include "GamedTestFixture.h"
#include "LadderTestClient.h"
#include "PigTestClient.h"

#include "foundation/commands/CommonCommands.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

// Named: the file is compiled with the other leave tests in one unit.
namespace idleseat {

// What the card clients show as "您在游戏结束时处于托管状态，牌局结束"
// (landlord names this reason; the others show it for any but 0, 2 and 5).
constexpr uint8_t kLeaveNotPlaying = 7;
// Hands with a player who lets his clock run out, on a loaded machine.
constexpr int kDeadlineMs = 4 * gamedtest::kHandTimeoutMs;

struct Leave {
    uint32_t userId;
    uint8_t reason;
};

// One game's scripted player, readying only when told to.
struct GamePlayers {
    std::unique_ptr<GamedTestClient> (*make)(uint16_t port, uint32_t userId, const servers::TicketKey& key,
                                             bool autoReady);
    void (*ready)(GamedTestClient& player);
};

template <class Client>
std::unique_ptr<GamedTestClient> makePlayer(uint16_t port, uint32_t userId, const servers::TicketKey& key,
                                            bool autoReady)
{
    auto player = std::make_unique<Client>(port, userId, key);
    player->autoReady = autoReady;
    return player;
}

template <class Client>
void readyAs(GamedTestClient& player)
{
    static_cast<Client&>(player).ready();
}

template <class Client>
GamePlayers playersOf()
{
    return {&makePlayer<Client>, &readyAs<Client>};
}

GamePlayers playersFor(const std::string& game)
{
    if (game == "pig")
        return playersOf<PigTestClient>();
    if (game == "crest")
        return playersOf<CrestTestClient>();
    if (game == "ladder")
        return playersOf<LadderTestClient>();
    if (game == "dice")
        return playersOf<DiceTestClient>();
    return playersOf<LordTestClient>();
}

class GamedIdleSeatTest : public gamedtest::GamedTest, public ::testing::WithParamInterface<const char*> {
protected:
    // The idle player at seat 0 and the one who plays on at seat 1; the
    // server's players take the other seats.
    void seat(gamed::ServerConfig config, bool idleReadiesOnce)
    {
        config.trickPauseMs = 0;
        config.maxFramesPerSecond = 5000;
        start(config, GetParam());
        const GamePlayers game = playersFor(GetParam());
        m_idle = game.make(m_server->port(), kIdle, m_key, false);
        m_other = game.make(m_server->port(), kOther, m_key, true);
        m_idle->autoPlay = !idleReadiesOnce; // he lets his clock run out
        listen(*m_idle, m_idleHeard, m_idleSeats);
        listen(*m_other, m_otherHeard, m_otherSeats);
        for (GamedTestClient* p : {m_idle.get(), m_other.get()}) {
            ASSERT_TRUE(p->connect());
            p->join(1, p == m_idle.get() ? 0 : 1);
        }
        // Nobody readies before both sit: the server's players would take a
        // seat whose join is still on its way, and be dealt it.
        ASSERT_TRUE(pollAll({m_idle.get(), m_other.get()},
                            [&] { return bothSeated(m_idleSeats) && bothSeated(m_otherSeats); }, kDeadlineMs));
        game.ready(*m_other);
        if (idleReadiesOnce)
            game.ready(*m_idle);
    }

    static void listen(GamedTestClient& player, std::vector<Leave>& heard, std::vector<uint32_t>& seats)
    {
        player.onCommand = [&heard, &seats](NzMessaging::CzCommand& command) {
            if (auto* leave = dynamic_cast<CmUserLeaveThisTable*>(&command))
                heard.push_back({leave->m_userId, leave->m_leaveReason});
            else if (auto* list = dynamic_cast<CmJoinGameCmdOp*>(&command))
                seats.assign(std::begin(list->m_seats), std::end(list->m_seats));
        };
    }

    static bool bothSeated(const std::vector<uint32_t>& seats)
    {
        return seats.size() >= 2 && seats[0] == kIdle && seats[1] == kOther;
    }

    static bool heardLeaveOf(const std::vector<Leave>& heard, uint32_t userId)
    {
        for (const Leave& l : heard)
            if (l.userId == userId)
                return true;
        return false;
    }

    // The idle player is told he left, with the reason; the other player
    // hears the same and is dealt handsDealt hands; nobody sent him away.
    void expectIdleLeftAndOtherDealt(int handsDealt)
    {
        ASSERT_TRUE(pollAll({m_idle.get(), m_other.get()},
                            [&] {
                                return heardLeaveOf(m_idleHeard, kIdle)
                                    && m_other->handsStartedCount() >= handsDealt;
                            },
                            kDeadlineMs))
            << "idle player told of his leave: " << heardLeaveOf(m_idleHeard, kIdle)
            << ", hands dealt to the other: " << m_other->handsStartedCount();
        for (const std::vector<Leave>* heard : {&m_idleHeard, &m_otherHeard}) {
            ASSERT_FALSE(heard->empty());
            EXPECT_EQ(heard->front().userId, kIdle);
            EXPECT_EQ(heard->front().reason, kLeaveNotPlaying);
        }
        EXPECT_FALSE(heardLeaveOf(m_otherHeard, kOther));
        EXPECT_TRUE(m_other->connected());
    }

    static constexpr uint32_t kIdle = 7001, kOther = 7002;
    std::unique_ptr<GamedTestClient> m_idle, m_other;
    std::vector<Leave> m_idleHeard, m_otherHeard;
    std::vector<uint32_t> m_idleSeats, m_otherSeats;
};

// The table is full, the other player readied; the idle one, his connection
// open, never does.
TEST_P(GamedIdleSeatTest, APlayerWhoNeverReadiesLeavesAndTheOtherIsDealt)
{
    gamed::ServerConfig config = fastConfig();
    config.verifySeconds = 1;
    seat(config, false);
    expectIdleLeftAndOtherDealt(1);
    EXPECT_EQ(m_idle->handsStartedCount(), 0);
}

// The idle player readies for the first hand, then lets his clock run out:
// the server plays his seat to the hand's end, and he does not ready again.
// The wait for a player at a full table is far longer than the test.
TEST_P(GamedIdleSeatTest, APlayerUnderTakeOverAtTheHandsEndLeavesAndTheOtherIsDealt)
{
    if (std::string(GetParam()) == "dice")
        GTEST_SKIP() << "the dice table has no take-over";
    gamed::ServerConfig config = fastConfig();
    config.turnSeconds = 1;
    config.verifySeconds = 600;
    seat(config, true);
    expectIdleLeftAndOtherDealt(2);
    EXPECT_EQ(m_idle->handsScoredCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(EveryCardGame, GamedIdleSeatTest,
                         ::testing::Values("lord", "pig", "crest", "ladder", "dice"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}

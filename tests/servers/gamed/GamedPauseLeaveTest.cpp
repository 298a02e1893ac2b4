// A player leaves a table in the pause between a hand's scores and the
// next-hand notice, in every game: at the pause's start, middle or end, by
// quitting, by losing the connection or by moving to another chair, alone or
// with another player staying. Whoever sits down there next, readies and is
// dealt. The rows of one game run together, each at a table of its own, so
// that a game's rows wait out one pause, not one each.
#include "CrestTestClient.h"
#include "DiceTestClient.h"
#include "GamedTestFixture.h"
#include "LadderTestClient.h"
#include "PigTestClient.h"

#include "cardgame/commands/CardGameCommands.h"
#include "foundation/commands/CommonCommands.h"
#include "pavilion/commands/MjStartCommands.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// From the scores to the next-hand notice.
constexpr uint32_t kPauseMs = 2000;
// An "end" row leaves this long before the notice: room for its leave to
// reach a loaded server before the notice goes out.
constexpr uint32_t kEndMarginMs = 400;
// A join refused while the seat was still held is sent again after this long.
constexpr milliseconds kRejoinAfter{50};
// Every row's hand, pause and next deal.
constexpr milliseconds kRowsDeadline{2 * gamedtest::kHandTimeoutMs};

enum class Moment { Start, Middle, End };
enum class Way { Quit, LostConnection, ChairMove };

struct PauseLeaveRow {
    Moment moment;
    Way way;
    bool otherStays;
};

milliseconds leaveAfter(Moment moment)
{
    switch (moment) {
    case Moment::Start: return milliseconds(0);
    case Moment::Middle: return milliseconds(kPauseMs / 2);
    case Moment::End: return milliseconds(kPauseMs - kEndMarginMs);
    }
    return milliseconds(0);
}

std::string describe(const PauseLeaveRow& row)
{
    static const char* const moments[] = {"start", "middle", "end"};
    static const char* const ways[] = {"quit", "lost connection", "chair move"};
    return std::string("leave at the pause's ") + moments[static_cast<int>(row.moment)] + " by "
        + ways[static_cast<int>(row.way)] + (row.otherStays ? ", another player staying" : ", alone");
}

std::vector<PauseLeaveRow> everyRow()
{
    std::vector<PauseLeaveRow> rows;
    for (Moment moment : {Moment::Start, Moment::Middle, Moment::End})
        for (Way way : {Way::Quit, Way::LostConnection, Way::ChairMove})
            for (bool otherStays : {false, true})
                rows.push_back({moment, way, otherStays});
    return rows;
}

// Each game's scripted player, made not to ready on its own: the rows say
// when each player is ready (mahjong's ready is its start request).
struct GamePlayers {
    std::unique_ptr<GamedTestClient> (*make)(uint16_t port, uint32_t userId, const servers::TicketKey& key);
    void (*ready)(GamedTestClient& player);
};

template <class Client>
std::unique_ptr<GamedTestClient> makePlayer(uint16_t port, uint32_t userId, const servers::TicketKey& key)
{
    auto player = std::make_unique<Client>(port, userId, key);
    player->autoReady = false;
    return player;
}

template <class Client>
void readyAs(GamedTestClient& player)
{
    static_cast<Client&>(player).ready();
}

template <>
void readyAs<MahjongTestClient>(GamedTestClient& player)
{
    static_cast<MahjongTestClient&>(player).verify();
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
    if (game == "mahjong")
        return playersOf<MahjongTestClient>();
    return playersOf<LordTestClient>();
}

// What one player heard: the last seat list, refused joins, and from its
// hand's scores on, in order, the leaves ("leave <user>") and the next-hand
// notices ("next").
struct Heard {
    std::vector<uint32_t> seats;
    int refusals = 0;
    std::vector<std::string> afterScores;

    bool sits(uint32_t userId, uint32_t seat) const { return seat < seats.size() && seats[seat] == userId; }
};

void listen(GamedTestClient& player, Heard& heard)
{
    player.onCommand = [&player, &heard](NzMessaging::CzCommand& command) {
        if (auto* seatList = dynamic_cast<CmJoinGameCmdOp*>(&command)) {
            heard.seats.assign(std::begin(seatList->m_seats), std::end(seatList->m_seats));
        } else if (dynamic_cast<CmThrownMsg*>(&command)) {
            ++heard.refusals;
        } else if (player.handsScoredCount() == 0) {
            return;
        } else if (auto* leave = dynamic_cast<CmUserLeaveThisTable*>(&command)) {
            heard.afterScores.push_back("leave " + std::to_string(leave->m_userId));
        } else if (dynamic_cast<CmNextGameCanStart*>(&command) || dynamic_cast<CmWaitVerifyRequest*>(&command)) {
            heard.afterScores.push_back("next");
        }
    };
}

// One row at a table of its own: the leaver sits at seat 0 (the staying
// player at seat 1, server-side players in the rest), the hand is played to
// its scores, the leaver leaves at the row's moment, and the newcomer takes
// seat 0 and readies (the staying player too, once told the next hand may
// start) until the newcomer is dealt.
class PauseLeaveCase {
public:
    enum class Step { Seating, Playing, Pausing, Sitting, Readying, Dealt };

    PauseLeaveCase(const PauseLeaveRow& row, const GamePlayers& game, uint16_t port, const servers::TicketKey& key,
                   uint32_t index)
        : m_row(row), m_game(game), m_port(port), m_key(key), m_table(100 + index), m_firstUser(1000 + 10 * index)
    {
        m_leaver = join(m_firstUser, 0, m_leaverHeard);
        if (row.otherStays)
            m_stayer = join(m_firstUser + 1, 1, m_stayerHeard);
    }

    const PauseLeaveRow& row() const { return m_row; }
    Step step() const { return m_step; }
    const char* stepName() const
    {
        static const char* const names[] = {"seating", "playing", "pausing", "sitting", "readying", "dealt"};
        return names[static_cast<int>(m_step)];
    }
    const Heard& leaverHeard() const { return m_leaverHeard; }
    const Heard& stayerHeard() const { return m_stayerHeard; }
    uint32_t leaverId() const { return m_firstUser; }

    // Reads what arrived and takes the row's next steps; adds the connections to wait on.
    void advance(Clock::time_point now, std::vector<pollfd>& waitOn)
    {
        for (GamedTestClient* player : {m_leaver.get(), m_stayer.get(), m_newcomer.get()})
            if (player && player->poll())
                waitOn.push_back({player->fd(), POLLIN, 0});
        switch (m_step) {
        case Step::Seating:
            // Nobody readies before the row's players all sit: a server-side
            // player would take a seat whose join is still on its way.
            if (m_leaverHeard.sits(m_firstUser, 0) && (!m_stayer || m_leaverHeard.sits(m_firstUser + 1, 1))) {
                m_game.ready(*m_leaver);
                if (m_stayer)
                    m_game.ready(*m_stayer);
                m_step = Step::Playing;
            }
            break;
        case Step::Playing:
            if (m_leaver->handsScoredCount() == 0)
                break;
            m_scoredAt = now;
            m_step = Step::Pausing;
            [[fallthrough]];
        case Step::Pausing:
            if (now >= m_scoredAt + leaveAfter(m_row.moment)) {
                leave();
                m_newcomer = m_game.make(m_port, m_firstUser + 2, m_key);
                listen(*m_newcomer, m_newcomerHeard);
                EXPECT_TRUE(m_newcomer->connect());
                sitNewcomer(now);
                m_step = Step::Sitting;
            }
            break;
        case Step::Sitting:
            if (m_newcomerHeard.sits(m_firstUser + 2, 0)) {
                m_game.ready(*m_newcomer);
                m_step = Step::Readying;
            } else if (m_newcomerHeard.refusals > m_refusalsAnswered && now >= m_lastJoin + kRejoinAfter) {
                // The leave had not reached the table yet: the seat was still held.
                m_refusalsAnswered = m_newcomerHeard.refusals;
                sitNewcomer(now);
            }
            break;
        case Step::Readying:
            // The staying player readies once told that the next hand may
            // start, and not before the newcomer sits: the server-side
            // players would otherwise be dealt the newcomer's seat.
            if (m_stayer && !m_stayerReady && hasNextHandNotice(m_stayerHeard)) {
                m_game.ready(*m_stayer);
                m_stayerReady = true;
            }
            if (m_newcomer->handsStartedCount() >= 1 && (!m_stayer || m_stayer->handsStartedCount() >= 2))
                m_step = Step::Dealt;
            break;
        case Step::Dealt:
            break;
        }
    }

private:
    std::unique_ptr<GamedTestClient> join(uint32_t userId, uint32_t seat, Heard& heard)
    {
        auto player = m_game.make(m_port, userId, m_key);
        listen(*player, heard);
        EXPECT_TRUE(player->connect());
        player->join(m_table, seat);
        return player;
    }

    void leave()
    {
        switch (m_row.way) {
        case Way::Quit: m_leaver->quit(); break;
        case Way::LostConnection: m_leaver->disconnect(); break;
        case Way::ChairMove: m_leaver->join(m_table + 100, 0); break;
        }
    }

    void sitNewcomer(Clock::time_point now)
    {
        m_newcomer->join(m_table, 0);
        m_lastJoin = now;
    }

    static bool hasNextHandNotice(const Heard& heard)
    {
        for (const std::string& said : heard.afterScores)
            if (said == "next")
                return true;
        return false;
    }

    PauseLeaveRow m_row;
    GamePlayers m_game;
    uint16_t m_port;
    const servers::TicketKey& m_key;
    uint32_t m_table;
    uint32_t m_firstUser; // the leaver; the staying player and the newcomer follow
    std::unique_ptr<GamedTestClient> m_leaver, m_stayer, m_newcomer;
    Heard m_leaverHeard, m_stayerHeard, m_newcomerHeard;
    Step m_step = Step::Seating;
    Clock::time_point m_scoredAt, m_lastJoin;
    int m_refusalsAnswered = 0;
    bool m_stayerReady = false;
};

class GamedPauseLeaveTest : public gamedtest::GamedTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(GamedPauseLeaveTest, WhoeverSitsNextIsDealtHoweverTheLastPlayerLeftInThePause)
{
    gamed::ServerConfig config = fastConfig();
    config.nextHandDelayMs = kPauseMs;
    config.trickPauseMs = 0;
    config.maxFramesPerSecond = 5000;
    start(config, GetParam());
    const GamePlayers game = playersFor(GetParam());

    std::vector<std::unique_ptr<PauseLeaveCase>> cases;
    for (const PauseLeaveRow& row : everyRow())
        cases.push_back(std::make_unique<PauseLeaveCase>(row, game, m_server->port(), m_key,
                                                         static_cast<uint32_t>(cases.size())));

    const auto deadline = Clock::now() + kRowsDeadline;
    std::vector<pollfd> waitOn;
    for (;;) {
        const auto now = Clock::now();
        waitOn.clear();
        bool allDealt = true;
        for (auto& c : cases) {
            c->advance(now, waitOn);
            allDealt = allDealt && c->step() == PauseLeaveCase::Step::Dealt;
        }
        if (allDealt || now > deadline)
            break;
        ::poll(waitOn.data(), waitOn.size(), 5);
    }

    for (auto& c : cases) {
        SCOPED_TRACE(describe(c->row()));
        EXPECT_TRUE(c->step() == PauseLeaveCase::Step::Dealt) << "the newcomer was not dealt; the row stopped "
                                                               << c->stepName();
        if (c->step() < PauseLeaveCase::Step::Sitting)
            continue;
        // The leave came in the pause, as far as a player heard it: before
        // any next-hand notice.
        const std::string left = "leave " + std::to_string(c->leaverId());
        if (c->row().way != Way::LostConnection) {
            ASSERT_FALSE(c->leaverHeard().afterScores.empty());
            EXPECT_EQ(c->leaverHeard().afterScores.front(), left);
        }
        // The player who stays is told of the leave, then that the next hand may start.
        if (c->row().otherStays) {
            const auto& heard = c->stayerHeard().afterScores;
            ASSERT_GE(heard.size(), 2u);
            EXPECT_EQ(heard[0], left);
            EXPECT_EQ(heard[1], "next");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryGame, GamedPauseLeaveTest,
                         ::testing::Values("lord", "pig", "crest", "ladder", "dice", "mahjong"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}

// The Crest table's own rules, on a table host that only records: the scores
// of a decided deal and the whole-hand rule of a first play.
#include "crest/commands/CrestCommands.h"
#include "servers/gamed/GameServer.h"
#include "servers/gamed/games/CrestGame.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using namespace crest;
using gamed::CrestGame;

constexpr uint32_t A = 11, B = 12, C = 13;

// Stands in for the table a CrestGame runs on: three fixed users, nobody absent, and timers that
// never fire, so the game moves only when a test calls it. Messages are kept by class name alone;
// a test that needs their content reads the game's state instead.
class RecordingHost : public gamed::TableHost {
public:
    // The seed alone fixes what the generator yields, so a seed that gave a certain deal gives it
    // again on the next run.
    explicit RecordingHost(uint64_t seed) : m_random(seed) {}
    uint32_t seatCount() const override { return 3; }
    uint32_t seatUser(uint32_t seat) const override { return seat < 3 ? kUsers[seat] : 0; }
    uint32_t tableId() const override { return 1; }
    bool seatAbsent(uint32_t) const override { return false; }
    // Directed and broadcast messages share one list in sending order. Its size shows whether a
    // command caused any message at all, and its last entry is the latest one, whoever it was for.
    void sendTo(uint32_t, NzMessaging::CzCommand& command) override { sent.emplace_back(command.getClassName()); }
    void broadcast(NzMessaging::CzCommand& command) override { sent.emplace_back(command.getClassName()); }
    void armTimer(uint32_t) override {}
    void cancelTimer() override {}
    std::mt19937& random() override { return m_random; }
    // A refusal without a code of its own is filed under 3090, so one list holds both kinds and a
    // test can tell them apart by the code.
    void refuse(uint32_t seat, const char* what) override { refuseWith(seat, what, 3090); }
    void refuseWith(uint32_t seat, const char*, uint32_t code) override { refusals.push_back({seat, code}); }
    void handOver(const std::array<int64_t, 10>&, int64_t) override { ++handsOver; }
    uint32_t turnMs() const override { return 20000; }
    uint32_t serverPlayerMs() const override { return 1; }

    static constexpr uint32_t kUsers[3] = {A, B, C};
    std::vector<std::string> sent;
    std::vector<std::pair<uint32_t, uint32_t>> refusals;
    int handsOver = 0;

private:
    std::mt19937 m_random;
};

CardList cards(std::initializer_list<CCard> list)
{
    CardList l;
    for (const CCard& c : list)
        l.add(c);
    return l;
}

struct ScoreRow {
    const char* name;
    uint32_t call;
    uint32_t place;           // the declarer's (seat 0)
    bool shownPassed, kickB, counterKick, subsidy;
    uint32_t castOffStrength;
    uint32_t word;
    std::array<int64_t, 3> scores;
};

// Expected values follow the table's stakes: 10 a unit; 宣 2, 摊 and 报 4,
// 摊报 8, no call 1 unit a seat; each cast-off strength adds the stake once
// more; a kick doubles the kicker's stake, the counter-kick doubles it again;
// a last place (泥儿) pays double; with no call a second place is a draw.
TEST(CrestGameScores, EachOutcomeAsTheClientReadsIt)
{
    // Two rows worked through: 宣 is 2 units, 20 a seat. When B kicks, its 20 becomes 40, and the
    // counter-kick makes it 80 while C stays at 20, so the declarer wins 100. A 摊 is 40 a seat; a
    // cast-off strength of 1 adds another 40, so each opponent pays 80 and the declarer gets 160.
    const ScoreRow rows[] = {
        {"宣, out first", kCallXuan, 1, false, false, false, false, 0, 1, {40, -20, -20}},
        {"摊, out first after passing a trick", kCallTan, 1, true, false, false, false, 0, 2, {-80, 40, 40}},
        {"报, out last", kCallBao, 3, false, false, false, false, 0, 3, {-160, 80, 80}},
        {"宣, kicked by B and counter-kicked", kCallXuan, 1, false, true, true, false, 0, 1, {100, -80, -20}},
        {"宣, kicked by B, second", kCallXuan, 2, false, true, false, false, 0, 2, {-60, 40, 20}},
        {"no call, second", kCallNone, 2, false, false, false, false, 0, 2, {0, 0, 0}},
        {"no call, last", kCallNone, 3, false, false, false, false, 0, 3, {-20, 10, 10}},
        {"subsidy", kCallNone, 1, false, false, false, true, 0, 1, {20, -10, -10}},
        {"摊 casting off the big joker, out first", kCallTan, 1, false, false, false, false, 1, 1, {160, -80, -80}},
    };
    for (const ScoreRow& r : rows) {
        SCOPED_TRACE(r.name);
        CrestGameState s;
        s.setSeats(A, B, C);
        s.declarer = A;
        s.seats[0].call = r.call;
        s.seats[0].place = r.place;
        s.seats[0].castOffStrength = r.castOffStrength;
        // The other two places are filled in around the declarer's: place 1 gives 2 and 2, as the
        // hand stops once the declarer is out; place 2 gives 1 and 3; place 3 gives 1 and 2.
        s.seats[1].place = r.place == 1 ? 2 : 1;
        s.seats[2].place = r.place == 3 ? 2 : (r.place == 1 ? 2 : 3);
        s.seats[1].kicked = r.kickB;
        s.seats[0].kicked = r.counterKick;
        // The state keeps a user id here and not a flag; 0 means that no shown caller has passed.
        s.shownCallerPassed = r.shownPassed ? A : 0;
        s.subsidy = r.subsidy;
        EXPECT_EQ(CrestGame::resultWord(s), r.word);
        int64_t base = 0;
        // The base is only an output the call needs; the test does not check it.
        EXPECT_EQ(CrestGame::scoresOf(s, base), r.scores);
    }
}

// Every seat has a place but nobody is the declarer, so there is no side to pay or be paid: the
// word and all three scores must be zero.
TEST(CrestGameScores, NoDeclarerScoresNothing)
{
    CrestGameState s;
    s.setSeats(A, B, C);
    for (SeatHand& seat : s.seats)
        seat.place = 2;
    int64_t base = 0;
    EXPECT_EQ(CrestGame::resultWord(s), 0u);
    EXPECT_EQ(CrestGame::scoresOf(s, base), (std::array<int64_t, 3>{0, 0, 0}));
}

// A first play may not take the whole hand: a declarer who cast off both
// jokers and two twos and holds a pair cannot open with the pair.
TEST(CrestGameRules, AFirstPlayOfTheWholeHandIsRefusedWith3024)
{
    registerCrestCommands();
    // Deals come from the generator and cannot be set by hand, so the test tries seeds, each with
    // a fresh host and game, until one deals the hand it needs. The first match runs the whole
    // scenario and returns.
    for (uint64_t seed = 1; seed < 20000; ++seed) {
        RecordingHost host(seed);
        CrestGame game(host);
        game.startHand();
        const CrestGameState& st = game.state();
        int holder = -1;
        for (int i = 0; i < 3; ++i) {
            const CardList& h = st.seats[static_cast<size_t>(i)].hand;
            CardList sorted = h;
            // Sorting is done on a copy, so the game's own hand keeps its order.
            sorted.sortByValue();
            // The hand must be both jokers, two twos and a pair of something else. Once sorted,
            // the pair has to come first: 5 5 with two twos and the jokers fits, 5 6 with the same
            // four does not.
            if (h.find(kBigJoker, 1) >= 0 && h.find(kSmallJoker, 1) >= 0 && sorted.countOfValue(kTwo) >= 2
                && sorted[0].value == sorted[1].value && sorted[1].value != kTwo)
                holder = i;
        }
        if (holder < 0)
            continue;
        uint32_t declarer = RecordingHost::kUsers[holder];
        // Calls go round to the holder, who shows its hand.
        while (game.state().current != declarer) {
            // The assertion also keeps the loop finite: a refused pass would leave the same player
            // current for ever.
            uint32_t u = game.state().current;
            CgCrestGiveUpCall pass;
            pass.m_userId = u;
            ASSERT_TRUE(game.onCommand(static_cast<uint32_t>(game.state().seatOf(u)), pass));
        }
        auto seatOf = [&](uint32_t u) { return static_cast<uint32_t>(game.state().seatOf(u)); };
        CgCrestCall call;
        call.m_userId = declarer;
        // The red-ace holder's shown call is 摊报, anyone else's is 摊; the wrong one of the two
        // would be refused.
        call.m_call = game.state().seatOfUser(declarer)->hand.holdsCrestAce() ? kCallTanBao : kCallTan;
        game.onCommand(seatOf(declarer), call);
        CardList twos;
        // The suits of the twos differ from deal to deal, so they are read from the hand and not
        // written down.
        for (const CCard& c : game.state().seatOfUser(declarer)->hand)
            if (c.value == kTwo && twos.count() < 2)
                twos.add(c);
        CgCrestCastOffCards castOff;
        castOff.m_userId = declarer;
        castOff.m_cards = cards({{kBigJoker, 1}, {kSmallJoker, 1}, twos[0], twos[1]});
        game.onCommand(seatOf(declarer), castOff);
        // Both opponents decline in the order the game asks them. With no kick there is nothing to
        // counter, so trick play follows at once.
        for (int k = 0; k < 2; ++k) {
            CgCrestGiveUpChuai noKick;
            noKick.m_userId = game.dueUser();
            game.onCommand(seatOf(noKick.m_userId), noKick);
        }
        ASSERT_EQ(game.state().phase, CrestPhase::TrickPlay);
        // The return values above were not checked; an empty refusal list shows that each step of
        // the setup was accepted.
        ASSERT_TRUE(host.refusals.empty());
        CardList pair = game.state().seatOfUser(declarer)->hand;
        // Six cards less the four cast off leave the pair, which is now the whole hand.
        ASSERT_EQ(pair.count(), 2u);
        CgCrestDiscard whole;
        whole.m_userId = declarer;
        whole.m_cards = pair;
        size_t before = host.sent.size();
        game.onCommand(seatOf(declarer), whole);
        ASSERT_EQ(host.refusals.size(), 1u);
        EXPECT_EQ(host.refusals[0].second, CrestGame::kCodeWholeHand);
        EXPECT_EQ(host.sent.size(), before);
        // One card of it is a play.
        CgCrestDiscard single;
        // The refusal left the lead with the declarer, so half of the same pair can be played
        // straight away and adds no second refusal.
        single.m_userId = declarer;
        single.m_cards = cards({pair[0]});
        game.onCommand(seatOf(declarer), single);
        EXPECT_EQ(host.refusals.size(), 1u);
        EXPECT_EQ(host.sent.back(), "CgCrestDiscard");
        return;
    }
    FAIL() << "no deal with both jokers, two twos and a pair in one hand";
}

}

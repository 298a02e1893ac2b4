// Whole Crest deals against a real gamed on loopback, with scripted players.
#include "CrestTestClient.h"
#include "GamedTestFixture.h"

#include "crest/commands/CrestCommands.h"
#include "servers/gamed/games/CrestGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace crest;
using gamedtest::kHandTimeoutMs;
class GamedCrestTest : public gamedtest::GamedTest {};

// The path one deal took, read from the notices a player saw.
struct DealPath {
    // passes stops at 3 and kicks at 2, one for each opponent of the caller; plays counts cards
    // played and leaves out passes in the tricks.
    int passes = 0;
    bool called = false, castOff = false, subsidy = false, counterKicked = false;
    int kicks = 0, plays = 0;
    std::string error; // empty when the notices came in the rules' order
};

// Checks one deal's notices (entrust notices aside) against the order of a
// deal: deal, first caller, calls, cast-off, kicks, counter-kick, trick play,
// then the reveal, the end and the scores.
DealPath readDeal(std::vector<std::string> seen)
{
    // Entrust notices may fall between any two steps, so they are taken out before the order is
    // read. The list is a copy, and the caller's record stays whole.
    seen.erase(std::remove(seen.begin(), seen.end(), "CgCrestEntrust"), seen.end());
    DealPath p;
    size_t i = 0;
    // False past the end, so a record that breaks off is reported as an error and never read
    // beyond its last notice.
    auto at = [&](const char* name) { return i < seen.size() && seen[i] == name; };
    // Takes one notice if it is among the names and returns that name. On a mismatch it stays
    // where it is and returns an empty string. Later steps then fail as well, but only the first
    // error is kept, as that one shows where the order broke.
    auto expect = [&](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (at(n)) {
                ++i;
                return std::string(n);
            }
        if (p.error.empty())
            p.error = "unexpected " + (i < seen.size() ? seen[i] : std::string("end")) + " at " + std::to_string(i);
        return std::string();
    };
    expect({"CgCrestStart"});
    expect({"CgCrestFirstCall"});
    // Three passes end the calling, so a fourth pass in a row is left standing and fails the next
    // step.
    while (at("CgCrestGiveUpCall") && p.passes < 3)
        ++i, ++p.passes;
    if (p.passes < 3) {
        expect({"CgCrestCall"});
        p.called = true;
        // The cast-off is always answered, by cards or by giving up, so one of the two notices
        // must be there after any call.
        p.castOff = expect({"CgCrestCastOffCards", "CgCrestGiveUpCastOff"}) == "CgCrestCastOffCards";
        // Both opponents answer in turn, whatever the first one did; each comparison adds 1 for a
        // kick and 0 for a refusal to kick.
        for (int k = 0; k < 2; ++k)
            p.kicks += expect({"CgCrestChuai", "CgCrestGiveUpChuai"}) == "CgCrestChuai";
        // The counter-kick is asked for only after at least one kick. With none, the next notice
        // must already name the leader.
        if (p.kicks)
            p.counterKicked = expect({"CgCrestChuaiBack", "CgCrestGiveUpChuaiBack"}) == "CgCrestChuaiBack";
        expect({"CgCrestFirstDiscardID"});
    } else {
        // With no caller the deal either ends at once in a subsidy or goes on with a named leader.
        p.subsidy = expect({"CgCrestChiBuZhu", "CgCrestFirstDiscardID"}) == "CgCrestChiBuZhu";
    }
    // A subsidy has no trick play, so a play after one is left for the next step to report.
    if (!p.subsidy)
        while (at("CgCrestDiscard") || at("CgCrestGiveUpDiscard"))
            p.plays += seen[i++] == "CgCrestDiscard";
    expect({"CgCurGameInfo"});
    expect({"CmGameEnd"});
    expect({"CmGameScore"});
    // Catches a notice that trails the scores, which the steps above would not look at.
    if (i != seen.size() && p.error.empty())
        p.error = "more after the scores";
    return p;
}

// The deals a player saw, split at each deal notice; the last may be unfinished.
std::vector<std::vector<std::string>> dealsOf(const CrestTestClient& c)
{
    std::vector<std::vector<std::string>> deals;
    for (const std::string& n : c.seen) {
        // A notice before the first deal belongs to no deal and is dropped, so each list starts
        // with CgCrestStart, as readDeal expects.
        if (n == "CgCrestStart")
            deals.emplace_back();
        if (!deals.empty())
            deals.back().push_back(n);
    }
    return deals;
}

// The big joker alone is already a valid cast-off, which makes it the simplest choice for a test.
// A hand without it casts nothing off, so how often this happens depends on the deal.
bool holdsCastOffSet(const CardList& hand, CardList& out)
{
    out.clear();
    if (hand.find(kBigJoker, 1) < 0)
        return false;
    out.add(kBigJoker, 1);
    return true;
}

void expectHiddenAndRevealed(const CrestTestClient& p)
{
    // The deal notice has to hide the other seats' cards card by card, so each one is compared
    // with the hidden card.
    for (const CCard& c : p.othersDealtCards)
        EXPECT_EQ(c, kHiddenCard) << "another seat's card in a deal notice";
    EXPECT_EQ(p.ownShownMismatches, 0);
    // One reveal for each ended hand: a missing or doubled one shows up as a difference between
    // the counts.
    EXPECT_EQ(p.reveals, p.handsEnded);
    // The end shows every remaining card, and never the deal's order.
    for (const SeatHand& s : p.lastReveal.seats)
        EXPECT_FALSE(s.hand.contains(kHiddenCard));
    // A default card in every place means that the order of the deck was blanked before sending.
    for (const CCard& c : p.lastReveal.dealCards)
        EXPECT_EQ(c, CCard());
    // These players move only when the state says they may, so one refusal means that their state
    // and the server's have drifted apart.
    EXPECT_TRUE(std::find(p.notices.begin(), p.notices.end(), gamed::GameServer::kNoticeRefused) == p.notices.end());
}

void expectZeroSum(const CrestTestClient& p)
{
    // The stored scores start as zeros, which also add up to 0, so this proves something only
    // after a score notice has been waited for.
    int64_t sum = 0;
    for (int64_t s : p.lastScores)
        sum += s;
    EXPECT_EQ(sum, 0);
}

// call is what each player does with its hand; the four flags are both the players' orders and the
// outcome expected in the notices.
struct PathRow {
    const char* name;
    std::function<uint32_t(const CardList&)> call;
    bool calls, castOff, kick, counterKick;
};

TEST_F(GamedCrestTest, WholeDealsFollowEachPathInTheRulesOrder)
{
    auto callShown = [](const CardList& h) -> uint32_t { return h.holdsCrestAce() ? kCallTanBao : kCallTan; };
    // The 报 row expects a call in every deal although only the red-ace holder makes one, so it
    // also checks that the ace is always dealt to somebody. The last row has every hand call, so
    // the first player asked becomes the declarer.
    const PathRow rows[] = {
        {"everybody passes", [](const CardList&) { return 0u; }, false, false, false, false},
        {"宣 and nobody kicks", [](const CardList&) { return uint32_t(kCallXuan); }, true, false, false, false},
        {"报 by the red-ace holder, kicked", [](const CardList& h) { return h.holdsCrestAce() ? uint32_t(kCallBao) : 0u; },
         true, false, true, false},
        {"shown call, cast-off, kicks and counter-kick", callShown, true, true, true, true},
    };
    gamed::ServerConfig config = fullTableConfig();
    start(config, "crest");
    uint32_t table = 1;
    for (const PathRow& row : rows) {
        SCOPED_TRACE(row.name);
        // A table and users of its own for each row, so nothing carries over: table 2 has users
        // 201 to 203.
        uint32_t base = 100 * table;
        auto a = player<CrestTestClient>(base + 1, table, 0), b = player<CrestTestClient>(base + 2, table, 1),
             c = player<CrestTestClient>(base + 3, table, 2);
        std::vector<CrestTestClient*> all{a.get(), b.get(), c.get()};
        for (CrestTestClient* p : all) {
            p->chooseCall = row.call;
            if (row.castOff)
                p->chooseCastOff = holdsCastOffSet;
            // The lambdas hold the row by reference. That is sound because rows outlives the
            // clients, which are destroyed at the end of each round of the loop.
            p->chooseKick = [&row](const CardList&) { return row.kick; };
            p->chooseCounterKick = [&row](const CardList&) { return row.counterKick; };
            p->ready();
        }
        // Ready players go straight into another deal, so by the time all three have three scores
        // a fourth may have begun. Hence the count is checked as at least 3, and only the first
        // three deals are read.
        ASSERT_TRUE(pollAll(all, [&] { return a->scoresSeen >= 3 && b->scoresSeen >= 3 && c->scoresSeen >= 3; },
                            kHandTimeoutMs));
        int castOffs = 0;
        for (CrestTestClient* p : all) {
            SCOPED_TRACE(p->userId());
            expectHiddenAndRevealed(*p);
            expectZeroSum(*p);
            auto deals = dealsOf(*p);
            ASSERT_GE(deals.size(), 3u);
            for (size_t d = 0; d < 3; ++d) {
                DealPath path = readDeal(deals[d]);
                EXPECT_EQ(path.error, "") << "deal " << d;
                EXPECT_EQ(path.called, row.calls);
                // Both opponents follow the same order, so a called deal has two kicks or none,
                // and a deal without a call has none.
                EXPECT_EQ(path.kicks, path.called && row.kick ? 2 : 0);
                EXPECT_EQ(path.counterKicked, path.called && row.kick && row.counterKick);
                castOffs += path.castOff;
                if (!path.subsidy && path.error.empty()) {
                    EXPECT_GT(path.plays, 0);
                }
            }
        }
        if (row.castOff) {
            // The sum runs over three players' records: two cast-offs seen by all give 6, while
            // one missed by a single player gives 5 and fails.
            EXPECT_EQ(castOffs % 3, 0); // every player saw each cast-off
        }
        if (row.castOff) {
            for (CrestTestClient* p : all)
                EXPECT_GE(p->shownHands.size(), 3u) << "a shown call opens the caller's hand to everyone";
        }
        ++table;
    }
}

// With one client at the table, the server has to play the other two seats itself, through to the
// scores of two deals.
TEST_F(GamedCrestTest, OnePlayerAndTwoServerPlayersFinishADeal)
{
    start(fastConfig(), "crest");
    auto a = player<CrestTestClient>(201, 2, 1);
    a->chooseCall = [](const CardList&) { return uint32_t(kCallXuan); };
    a->ready();
    ASSERT_TRUE(a->pollUntil([&] { return a->scoresSeen >= 2; }, kHandTimeoutMs));
    expectZeroSum(*a);
    expectHiddenAndRevealed(*a);
    // The last deal may still be running when polling stops, so only deals that end in scores are
    // read.
    for (const auto& deal : dealsOf(*a))
        if (deal.back() == "CmGameScore") {
            EXPECT_EQ(readDeal(deal).error, "");
        }
}

TEST_F(GamedCrestTest, PlayerWhoDropsResumesFromASnapshotOfWhatItMaySee)
{
    start(fullTableConfig(), "crest");
    auto a = player<CrestTestClient>(301, 3, 0), b = player<CrestTestClient>(302, 3, 1),
         c = player<CrestTestClient>(303, 3, 2);
    std::vector<CrestTestClient*> all{a.get(), b.get(), c.get()};
    for (CrestTestClient* p : all) {
        // Only a red-ace holder calls, and it shows its hand. The snapshot can then hold an open
        // hand next to a hidden one, or the caller's own, depending on who holds the ace.
        p->chooseCall = [](const CardList& h) -> uint32_t { return h.holdsCrestAce() ? uint32_t(kCallTanBao) : 0u; };
        p->ready();
    }
    // Everyone holds still once the trick play begins.
    for (CrestTestClient* p : all)
        p->onCommand = [p](NzMessaging::CzCommand& command) {
            // Each client stops itself as it reads the notice, so no card is led before the test
            // looks at the hands.
            if (dynamic_cast<CgCrestFirstDiscardID*>(&command))
                p->autoPlay = false;
        };
    ASSERT_TRUE(pollAll(all, [&] {
        // Equal record lengths mean that no client lags behind the others, so the hand noted next
        // is the one at the drop.
        return !a->autoPlay && !b->autoPlay && !c->autoPlay && a->seen.size() == b->seen.size()
            && c->seen.size() == b->seen.size();
    }, kHandTimeoutMs));
    // A copy, because the client it comes from is about to be disconnected.
    CardList handAtDrop = b->hand();
    uint32_t shownUser = b->state().declarer;
    b->disconnect();

    // A new client under the same user and seat starts with an empty state, so whatever it knows
    // later came from the server.
    auto back = std::make_unique<CrestTestClient>(m_server->port(), 302, m_key);
    ASSERT_TRUE(back->connect());
    back->join(3, 1);
    ASSERT_TRUE(pollAll({back.get(), a.get(), c.get()}, [&] { return back->snapshots > 0; }, kHandTimeoutMs))
        << "scores " << a->scoresSeen << " seen " << back->seen.size() << " notices " << back->notices.size();
    const CrestGameState& snap = back->lastSnapshot;
    EXPECT_EQ(snap.phase, CrestPhase::TrickPlay);
    // The hand as it was, less what the server may have led for it meanwhile.
    auto held = canonical(handAtDrop), now = canonical(snap.seats[1].hand);
    // A subset and not an equal hand, since the seat may have played meanwhile. Both lists are in
    // canonical order, which std::includes requires.
    EXPECT_TRUE(std::includes(held.begin(), held.end(), now.begin(), now.end()));
    // At most four cards may be gone. The 4 is added on the left because subtracting from an
    // unsigned size could wrap around.
    EXPECT_GE(now.size() + 4, held.size());
    for (uint32_t s : {0u, 2u}) {
        const SeatHand& other = snap.seats[s];
        // Only the hand of a 摊报 caller may be seen. For that seat no card may be hidden; for any
        // other seat every card must be.
        bool shown = other.userId == shownUser && other.call == kCallTanBao;
        for (const CCard& card : other.hand)
            EXPECT_EQ(card == kHiddenCard, !shown) << "seat " << s;
    }
    for (const CCard& card : snap.dealCards)
        EXPECT_EQ(card, CCard());

    for (CrestTestClient* p : {back.get(), a.get(), c.get()}) {
        // The hook is removed before play goes on, otherwise the next deal's leader notice would
        // stop the clients again.
        p->onCommand = nullptr;
        p->autoPlay = true;
    }
    ASSERT_TRUE(pollAll({back.get(), a.get(), c.get()}, [&] { return back->scoresSeen >= 1 && a->scoresSeen >= 1; },
                        kHandTimeoutMs));
    expectZeroSum(*back);
    // The player who came back must be told the same result as the one who stayed.
    EXPECT_EQ(back->lastScores, a->lastScores);
}

// Moves the rules do not allow at that moment: each gets exactly one refusal
// and changes nothing; the deal then goes on.
TEST_F(GamedCrestTest, HostileMovesAreRefusedAndTheDealGoesOn)
{
    gamed::ServerConfig config = fullTableConfig();
    config.turnSeconds = 600; // the server plays for no seat while the test holds still
    start(config, "crest");
    auto a = player<CrestTestClient>(401, 4, 0), b = player<CrestTestClient>(402, 4, 1),
         c = player<CrestTestClient>(403, 4, 2);
    std::vector<CrestTestClient*> all{a.get(), b.get(), c.get()};
    for (CrestTestClient* p : all) {
        p->autoPlay = false;
        p->ready();
    }
    // A current player is needed before the moves below can be built, as they are defined by who
    // is and who is not due.
    ASSERT_TRUE(pollAll(all, [&] { return a->state().phase == CrestPhase::Calling && a->state().current != 0; },
                        kHandTimeoutMs));
    auto byUser = [&](uint32_t u) { return u == 401 ? a.get() : u == 402 ? b.get() : c.get(); };
    CrestTestClient* current = byUser(a->state().current);
    const CrestGameState& st = a->state();
    // The next seat round the table, with seat 2 followed by seat 0, so it is never the current
    // player.
    CrestTestClient* other = byUser(st.seats[static_cast<size_t>((st.seatOf(current->userId()) + 1) % 3)].userId);
    bool ace = current->hand().holdsCrestAce();
    CardList small;
    small.add(current->hand()[0]);

    // Owns the commands, as the rows hold plain pointers that must stay valid until the last one
    // is sent.
    std::vector<std::unique_ptr<NzMessaging::CzCommand>> keep;
    // Stamps the user named in the command, which need not be the one who sends it, and hands the
    // pointer back with its own type so that further fields can be set.
    auto userCmd = [&](auto* cmd, uint32_t user) {
        cmd->m_userId = user;
        keep.emplace_back(cmd);
        return cmd;
    };
    struct Row {
        const char* name;
        CrestTestClient* sender;
        NzMessaging::CzCommand* command;
        uint32_t code;
    };
    CgCrestCall* outOfTurn = userCmd(new CgCrestCall, other->userId());
    outOfTurn->m_call = kCallXuan;
    CgCrestCall* wrongCall = userCmd(new CgCrestCall, current->userId());
    // The call that does not fit the hand: 摊 is closed to the red-ace holder, and 报 to anybody
    // without the ace.
    wrongCall->m_call = ace ? kCallTan : kCallBao;
    // Sent over the current player's connection but naming another user, so it tests the sender
    // against the name and not the turn.
    CgCrestCall* forAnother = userCmd(new CgCrestCall, other->userId());
    forAnother->m_call = kCallXuan;
    CgCrestDiscard* early = userCmd(new CgCrestDiscard, current->userId());
    early->m_cards = small;
    const Row rows[] = {
        {"a call out of turn", other, outOfTurn, gamed::GameServer::kNoticeRefused},
        {"a call the hand may not make", current, wrongCall, gamed::GameServer::kNoticeRefused},
        {"a call naming another player", current, forAnother, gamed::GameServer::kNoticeRefused},
        {"a cast-off before any call", current, userCmd(new CgCrestGiveUpCastOff, current->userId()),
         gamed::GameServer::kNoticeRefused},
        {"a kick before any call", other, userCmd(new CgCrestChuai, other->userId()), gamed::GameServer::kNoticeRefused},
        {"a counter-kick before any call", current, userCmd(new CgCrestChuaiBack, current->userId()),
         gamed::GameServer::kNoticeRefused},
        {"a play in the calling phase", current, early, gamed::GameServer::kNoticeRefused},
    };
    // As no refused move may change anything, all rows meet the same position and their order does
    // not matter. The refusal is counted at the sender, and the deal is watched through the first
    // player's record.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        size_t seenBefore = a->seen.size(), noticesBefore = row.sender->notices.size();
        row.sender->send(*row.command);
        ASSERT_TRUE(pollAll(all, [&] { return row.sender->notices.size() > noticesBefore; }, kHandTimeoutMs));
        EXPECT_EQ(row.sender->notices.back(), row.code);
        EXPECT_EQ(row.sender->notices.size(), noticesBefore + 1);
        EXPECT_EQ(a->seen.size(), seenBefore) << "a refused move changed the deal";
    }

    // The current player calls 摊 (摊报 with the red ace) and tries cast-offs the rules refuse.
    CgCrestCall shown;
    shown.m_userId = current->userId();
    shown.m_call = ace ? kCallTanBao : kCallTan;
    current->send(shown);
    // The cast-offs below are due only once this call has gone through, so its notice is awaited
    // first.
    ASSERT_TRUE(pollAll(all, [&] { return a->state().declarer == current->userId(); }, kHandTimeoutMs));
    {
        // The cast-off is the declarer's to make or pass, nobody else's.
        SCOPED_TRACE("a cast-off passed by a player who is not the declarer");
        CgCrestGiveUpCastOff notDue;
        notDue.m_userId = other->userId();
        size_t seenBefore = a->seen.size(), noticesBefore = other->notices.size();
        other->send(notDue);
        ASSERT_TRUE(pollAll(all, [&] { return other->notices.size() > noticesBefore; }, kHandTimeoutMs));
        EXPECT_EQ(other->notices.back(), gamed::GameServer::kNoticeRefused);
        EXPECT_EQ(a->seen.size(), seenBefore) << "a cast-off out of turn changed the deal";
    }
    CgCrestCastOffCards notASet;
    notASet.m_userId = current->userId();
    // One ordinary card below a two is held by the player but makes no cast-off set, so it is
    // refused for its shape and not for being absent.
    for (const CCard& card : current->hand())
        if (card.value < kTwo) {
            notASet.m_cards.add(card);
            break;
        }
    CgCrestCastOffCards notHeld;
    notHeld.m_userId = current->userId();
    notHeld.m_cards.add(kBigJoker, 1);
    std::vector<NzMessaging::CzCommand*> castOffs{&notASet};
    // For a player who holds the big joker this would be a valid cast-off, so it is tried only
    // when the joker is elsewhere.
    if (current->hand().find(kBigJoker, 1) < 0)
        castOffs.push_back(&notHeld);
    for (NzMessaging::CzCommand* cmd : castOffs) {
        size_t before = current->notices.size();
        current->send(*cmd);
        ASSERT_TRUE(pollAll(all, [&] { return current->notices.size() > before; }, kHandTimeoutMs));
        // A cast-off that is in turn but badly made has a code of its own, unlike the out-of-turn
        // one above.
        EXPECT_EQ(current->notices.back(), gamed::CrestGame::kCodeBadCastOff);
    }

    // On to the trick play, where everyone holds still again.
    for (CrestTestClient* p : all) {
        // The hook is in place before the next poll, so the leader notice cannot pass unnoticed.
        // With no choosers set, the players cast nothing off and do not kick on the way there.
        p->onCommand = [p](NzMessaging::CzCommand& command) {
            if (dynamic_cast<CgCrestFirstDiscardID*>(&command))
                p->autoPlay = false;
        };
        p->autoPlay = true;
    }
    ASSERT_TRUE(pollAll(all, [&] {
        // Besides equal records, the leader has to be known, since the out-of-turn player is
        // picked by its seat.
        return !a->autoPlay && !b->autoPlay && !c->autoPlay && a->state().phase == CrestPhase::TrickPlay
            && a->state().current != 0 && a->seen.size() == b->seen.size() && c->seen.size() == b->seen.size();
    }, kHandTimeoutMs));
    {
        // The seat after the one to lead plays, or passes, before its turn.
        const CrestGameState& play = a->state();
        CrestTestClient* leader = byUser(play.current);
        CrestTestClient* early = byUser(play.seats[static_cast<size_t>((play.seatOf(leader->userId()) + 1) % 3)].userId);
        ASSERT_NE(early, leader);
        CgCrestDiscard single;
        single.m_userId = early->userId();
        // A card the player really holds, so the turn is the only thing wrong with the play.
        single.m_cards.add(early->hand()[0]);
        CgCrestGiveUpDiscard pass;
        pass.m_userId = early->userId();
        const std::pair<const char*, NzMessaging::CzCommand*> moves[] = {{"a play out of turn", &single},
                                                                        {"a pass out of turn", &pass}};
        // The turn must still be the leader's after the first move, so the second is out of turn
        // as well.
        for (const auto& [name, move] : moves) {
            SCOPED_TRACE(name);
            size_t seenBefore = a->seen.size(), noticesBefore = early->notices.size();
            early->send(*move);
            ASSERT_TRUE(pollAll(all, [&] { return early->notices.size() > noticesBefore; }, kHandTimeoutMs));
            EXPECT_EQ(early->notices.back(), gamed::GameServer::kNoticeRefused);
            EXPECT_EQ(early->notices.size(), noticesBefore + 1);
            EXPECT_EQ(a->seen.size(), seenBefore) << "a move out of turn changed the deal";
            EXPECT_EQ(a->state().current, leader->userId()) << "the turn moved";
        }
    }

    for (CrestTestClient* p : all) {
        p->onCommand = nullptr;
        p->autoPlay = true;
    }
    ASSERT_TRUE(pollAll(all, [&] { return a->scoresSeen >= 1 && b->scoresSeen >= 1 && c->scoresSeen >= 1; },
                        kHandTimeoutMs));
    // Refused moves never enter the record, so the first deal has to read as an ordinary one from
    // the deal notice to the scores.
    EXPECT_EQ(readDeal(dealsOf(*a).front()).error, "");
    expectZeroSum(*a);
}

}

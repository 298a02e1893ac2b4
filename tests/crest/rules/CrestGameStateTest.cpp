/*
 * Plays a deal through CrestGameState step by step: calling, casting off, kicks, trick play, and
 * the places and winner at the end. Hands are set directly, and the record methods then change the
 * state and mostly return the user whose turn is next, or for a discard whether that player went
 * out. The turn runs A, B, C and back to A, skipping seats that are out. Later steps read what
 * earlier ones stored, such as the declarer or the kick decisions, so the order of calls in a test
 * matters.
 */
#include "crest/rules/CrestGameState.h"

#include <gtest/gtest.h>

#include <initializer_list>

using crest::CardList;
using crest::CCard;
using crest::CrestGameState;
using crest::CrestPhase;

namespace {

constexpr uint32_t A = 101, B = 102, C = 103;

CardList cards(std::initializer_list<CCard> list)
{
    CardList l;
    for (const CCard& c : list)
        l.add(c);
    return l;
}

// A deal with the given hands for seats A, B, C.
CrestGameState dealt(const CardList& a, const CardList& b, const CardList& c)
{
    CrestGameState s;
    // The reset comes before the hands are dealt because it empties them.
    s.reset();
    s.setSeats(A, B, C);
    s.seats[0].hand = a;
    s.seats[1].hand = b;
    s.seats[2].hand = c;
    return s;
}

CrestGameState trickPlay(const CardList& a, const CardList& b, const CardList& c, uint32_t declarer)
{
    CrestGameState s = dealt(a, b, c);
    // The declarer and the first player are separate: A leads here whoever the declarer is.
    s.declarer = declarer;
    s.beginTrickPlay(A);
    return s;
}

}

TEST(CrestGameState, NewStateAndReset)
{
    CrestGameState s;
    EXPECT_EQ(s.freeLead, 1);
    EXPECT_EQ(s.phase, CrestPhase::Waiting);
    EXPECT_EQ(s.dealCards[17], CCard(3, 1));
    s.setSeats(A, B, C, 7);
    s.seats[1].hand = cards({{12, 1}});
    s.seats[1].call = 2;
    s.lastWinner = B;
    s.declarer = B;
    s.freeLead = 0;
    // A reset clears the deal but keeps the seating, the seat flags and the last winner, so the
    // next deal can still use them.
    s.reset();
    EXPECT_TRUE(s.seats[1].hand.empty());
    EXPECT_EQ(s.seats[1].call, 2u) << "seat flags stay until setSeats";
    EXPECT_EQ(s.seats[1].userId, B);
    EXPECT_EQ(s.declarer, 0u);
    EXPECT_EQ(s.reservedWord, 0u);
    EXPECT_EQ(s.lastWinner, B);
    EXPECT_EQ(s.freeLead, 1);
}

TEST(CrestGameState, SetSeatsForgetsTheWinnerOnlyForANewSeating)
{
    CrestGameState s;
    s.setSeats(A, B, C);
    s.lastWinner = C;
    s.seats[2].place = 1;
    s.setSeats(A, B, C);
    EXPECT_EQ(s.lastWinner, C);
    EXPECT_EQ(s.seats[2].place, 0u);
    // The same three players in another order count as a new seating, so the last winner is
    // forgotten. Places are cleared even when the seating is unchanged.
    s.setSeats(A, C, B);
    EXPECT_EQ(s.lastWinner, 0u);
}

TEST(CrestGameState, CallsAndPasses)
{
    CrestGameState s = dealt(cards({{12, 1}}), cards({{14, 1}, {13, 2}}), cards({{12, 3}}));
    s.beginCalling(A);
    EXPECT_EQ(s.recordGiveUpCall(A), B);
    EXPECT_FALSE(s.findCrestAceHolder());
    // Only A has passed so far, so the deal cannot be settled as passed by all.
    EXPECT_FALSE(s.settleAllPassed());
    s.recordCall(B, 3);
    EXPECT_EQ(s.declarer, B);
    EXPECT_EQ(s.current, B);
    EXPECT_EQ(s.seats[1].call, 3u);
}

TEST(CrestGameState, AllPassed)
{
    // The subsidy is paid when the crest ace holder has no two and no joker, or when nobody holds
    // the ace. A single two already blocks it, although such a hand has call strength 0. With a
    // subsidy the holder gets place 1 and the others 2; without a holder everyone gets 2.
    struct Row {
        const char* name;
        CardList b;
        uint32_t declarer;
        bool subsidy;
        uint32_t placeB;
    } rows[] = {
        {"weak red-ace holder wins the subsidy", cards({{14, 1}, {13, 2}}), B, true, 1},
        {"red-ace holder with a two", cards({{14, 1}, {15, 2}}), B, false, 0},
        {"red-ace holder with a joker", cards({{14, 1}, {16, 1}}), B, false, 0},
        {"red ace not dealt", cards({{13, 2}}), 0, true, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CrestGameState s = dealt(cards({{12, 1}}), r.b, cards({{12, 3}}));
        s.beginCalling(A);
        s.recordGiveUpCall(A);
        s.recordGiveUpCall(B);
        EXPECT_EQ(s.recordGiveUpCall(C), A);
        // The result tells that the round is complete, not that an ace was found: it is true in
        // the last row too, where the declarer stays 0.
        EXPECT_TRUE(s.findCrestAceHolder());
        EXPECT_EQ(s.declarer, r.declarer);
        EXPECT_EQ(s.settleAllPassed(), r.subsidy);
        EXPECT_EQ(s.declarer, r.declarer);
        EXPECT_EQ(s.seats[1].place, r.placeB);
        EXPECT_EQ(s.seats[0].place, r.subsidy ? 2u : 0u);
    }
}

TEST(CrestGameState, CastOffAndKicks)
{
    CrestGameState s = dealt(cards({{12, 1}, {12, 2}}), cards({{17, 1}, {16, 1}, {14, 1}}), cards({{12, 3}}));
    s.beginCalling(A);
    s.recordGiveUpCall(A);
    s.recordCall(B, 4);
    // The cast-off cards leave B's hand and are kept in castOffCards, and their strength, one for
    // each joker, is stored with the seat. The next to decide is C, the seat after the declarer.
    EXPECT_EQ(s.recordCastOff(B, cards({{17, 1}, {16, 1}})), C);
    EXPECT_EQ(s.seats[1].hand, cards({{14, 1}}));
    EXPECT_EQ(s.seats[1].castOffStrength, 2u);
    EXPECT_EQ(s.castOffCards, cards({{17, 1}, {16, 1}}));

    EXPECT_FALSE(s.findCrestAceHolder()) << "nobody decided yet";
    EXPECT_EQ(s.recordGiveUpChuai(C), A);
    EXPECT_FALSE(s.findCrestAceHolder());
    s.recordChuai(A);
    EXPECT_FALSE(s.findCrestAceHolder()) << "a kick waits for the counter-kick";
    uint32_t before = s.current;
    s.recordChuaiBack(B);
    // The counter-kick is the last decision of the round, so it sets B's kicked flag without
    // moving the turn.
    EXPECT_EQ(s.current, before);
    EXPECT_EQ(s.seats[1].kicked, 1);
    EXPECT_TRUE(s.findCrestAceHolder());
}

TEST(CrestGameState, KicksCompleteWithoutCounterKickWhenNobodyKicked)
{
    CrestGameState s = dealt(cards({{12, 1}}), cards({{13, 1}}), cards({{12, 3}}));
    s.recordCall(B, 1);
    s.recordGiveUpChuai(C);
    s.recordGiveUpChuai(A);
    // With no kick from C or A there is nothing to answer, so the round is complete before the
    // declarer has decided.
    EXPECT_TRUE(s.findCrestAceHolder());
    s.recordGiveUpChuaiBack(B);
    EXPECT_EQ(s.seats[1].kickDecided, 1);
    EXPECT_EQ(s.seats[1].kicked, 0);
}

TEST(CrestGameState, GoingOutSkipsTheSeatAndFreesTheLead)
{
    // A plays its last card; B and C pass; the turn skips A and B leads freely.
    CrestGameState s = trickPlay(cards({{14, 2}}), cards({{12, 1}, {13, 1}}), cards({{12, 2}, {13, 2}}), C);
    EXPECT_TRUE(s.recordDiscard(A, cards({{14, 2}})));
    EXPECT_EQ(s.seats[0].place, 1u);
    EXPECT_EQ(s.current, B);
    EXPECT_EQ(s.freeLead, 0);
    // One player is out, but the declarer C and B still hold cards, so the places cannot be
    // settled yet.
    EXPECT_FALSE(s.assignRoles());
    EXPECT_TRUE(s.mustBeat(B));
    EXPECT_EQ(s.recordGiveUpDiscard(B), C);
    // After C the turn would reach A, but A has no cards left. It goes on to B, and as both
    // remaining players have passed, the lead is free again.
    EXPECT_EQ(s.recordGiveUpDiscard(C), B);
    EXPECT_EQ(s.freeLead, 1);
    EXPECT_FALSE(s.mustBeat(B));
    CardList hint;
    s.suggestPlay(B, hint);
    EXPECT_EQ(hint, cards({{12, 1}}));

    // B's play clears the free lead, since C still holds cards.
    EXPECT_FALSE(s.recordDiscard(B, cards({{12, 1}})));
    EXPECT_EQ(s.freeLead, 0);
    EXPECT_EQ(s.current, C);
    EXPECT_FALSE(s.recordDiscard(C, cards({{13, 2}})));
    // B's 13 only equals the 13 that C played, which shows that recordDiscard records a play
    // without comparing it with the standing one.
    EXPECT_TRUE(s.recordDiscard(B, cards({{13, 1}})));
    EXPECT_EQ(s.seats[1].place, 2u);
    EXPECT_TRUE(s.assignRoles());
    // The last player still holding cards is not placed by a discard; assignRoles gives out place
    // 3.
    EXPECT_EQ(s.seats[2].place, 3u);
}

TEST(CrestGameState, DeclarerGoingOutFirstDecidesTheDeal)
{
    CrestGameState s = trickPlay(cards({{14, 2}}), cards({{12, 1}}), cards({{12, 2}}), A);
    s.recordCall(A, 1);
    // Trick play is started again because a call was recorded after trickPlay() had begun it.
    s.beginTrickPlay(A);
    EXPECT_TRUE(s.recordDiscard(A, cards({{14, 2}})));
    // When the declarer is the first to go out, the deal ends at once and both others share place
    // 2 while still holding cards.
    EXPECT_TRUE(s.assignRoles());
    EXPECT_EQ(s.seats[0].place, 1u);
    EXPECT_EQ(s.seats[1].place, 2u);
    EXPECT_EQ(s.seats[2].place, 2u);
    s.recordWinner();
    EXPECT_EQ(s.lastWinner, A);
    EXPECT_EQ(s.phase, CrestPhase::Waiting);
}

TEST(CrestGameState, SubsidyWinnerIsTheDeclarer)
{
    CrestGameState s = dealt(cards({{12, 1}}), cards({{14, 1}}), cards({{12, 3}}));
    for (uint32_t u : {A, B, C})
        s.recordGiveUpCall(u);
    // The order matters: the search makes the ace holder B the declarer, settling then works on
    // that declarer, and the caller stores the result in subsidy before the winner is recorded.
    s.findCrestAceHolder();
    s.subsidy = s.settleAllPassed();
    s.recordWinner();
    EXPECT_EQ(s.lastWinner, B);
}

TEST(CrestGameState, ShownCallerPassing)
{
    // Calls 2 and 4 are the shown ones, so only for them is the caller's id kept when the caller
    // passes. For calls 1 and 3 the field stays 0.
    struct Row {
        const char* name;
        uint32_t call;
        uint32_t shownCallerPassed;
    } rows[] = {{"tan", 2, A}, {"tan bao", 4, A}, {"xuan", 1, 0}, {"bao", 3, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CrestGameState s = trickPlay(cards({{12, 1}}), cards({{12, 2}}), cards({{13, 2}}), A);
        s.seats[0].call = r.call;
        s.recordDiscard(C, cards({{13, 2}}));
        s.recordGiveUpDiscard(A);
        EXPECT_EQ(s.shownCallerPassed, r.shownCallerPassed);
    }
}

TEST(CrestGameState, SuggestedLeadIsTheFirstCardUntilASearchSortedTheHand)
{
    CrestGameState s = trickPlay(cards({{15, 1}, {12, 3}, {13, 1}}), cards({{12, 1}}), cards({{12, 2}}), B);
    CardList lead;
    s.suggestPlay(A, lead);
    // On a free lead the first card of the hand is offered as it stands, here 15/1, although 12/3
    // is lower.
    EXPECT_EQ(lead, cards({{15, 1}}));

    s.recordDiscard(C, cards({{12, 2}}));
    s.current = A;
    CardList beat;
    s.suggestPlay(A, beat);
    // Against C's 12 the search sorts A's hand to 12/3 13/1 15/1 and offers the lowest card that
    // beats it.
    EXPECT_EQ(beat, cards({{13, 1}}));
    // A player whose own play is the standing one has nothing to beat, so the first card is
    // offered again. The earlier search left the hand sorted, and so it is now 12/3.
    s.lastPlayer = A;
    CardList again;
    s.suggestPlay(A, again);
    EXPECT_EQ(again, cards({{12, 3}}));
}

// The kick decisions clear the free lead before the first play: the hint then
// searches the sorted hand and offers its lowest card, not the first dealt.
TEST(CrestGameState, SuggestedFirstLeadAfterTheKicksIsTheLowestCard)
{
    CrestGameState s;
    s.reset();
    s.setSeats(1, 2, 3);
    s.seats[0].hand = cards({{14, 4}, {13, 1}, {12, 3}});
    s.phase = CrestPhase::TrickPlay;
    s.current = 1;
    // No player and no cards stand on the table, yet the lead is not marked free, which sends the
    // hint through the search with an empty standing play.
    s.lastPlayer = 0;
    s.freeLead = 0;
    CardList hint;
    s.suggestPlay(1, hint);
    EXPECT_EQ(hint, cards({{12, 3}}));
}

// Another seat's hand arrives as hidden cards: what it plays or casts off
// takes their place, so its count (and whose turn comes next) stays right.
TEST(CrestGameState, PlaysFromAHiddenHandLowerItsCount)
{
    CardList hidden;
    for (int i = 0; i < 6; ++i)
        hidden.add(crest::kHiddenCard);
    CrestGameState s = trickPlay(cards({{3, 1}, {4, 1}}), hidden, cards({{5, 1}}), B);
    // The two named cards replace two of the six hidden ones, so the count stays at 6 and four
    // hidden cards remain. Discarding them then brings the count to 4.
    s.seats[1].uncoverCards(cards({{17, 1}, {16, 1}}));
    EXPECT_EQ(s.seats[1].hand.count(), 6u);
    EXPECT_TRUE(s.seats[1].hasHiddenCards());
    s.recordDiscard(B, cards({{17, 1}, {16, 1}}));
    EXPECT_EQ(s.seats[1].hand.count(), 4u);
    EXPECT_FALSE(s.seats[1].hand.contains(crest::CCard{17, 1}));
    // A card already shown is not uncovered twice.
    s.seats[0].uncoverCards(cards({{3, 1}}));
    EXPECT_EQ(s.seats[0].hand, cards({{3, 1}, {4, 1}}));
}

/*
 * Checks the referee's rulings for a three-seat card game. Each rule test builds a state with
 * fixed hands, moves it on through the begin and record calls, and compares the refusal code a
 * check returns. The checks only judge: a play or call that comes back Ok changes nothing until
 * the matching record call is made, so the order of the record calls decides what the next check
 * sees.
 */
#include "crest/rules/CrestReferee.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>

using crest::CardList;
using crest::CCard;
using crest::CrestGameState;
using crest::CrestPhase;
using crest::CrestReferee;
using crest::CrestRefusal;

namespace {

constexpr uint32_t A = 101, B = 102, C = 103;

CardList cards(std::initializer_list<CCard> list)
{
    CardList l;
    for (const CCard& c : list)
        l.add(c);
    return l;
}

// Seats A, B and C become indices 0, 1 and 2, which is also the turn order. No phase is started,
// so a test must begin calling or trick play itself.
CrestGameState dealt(const CardList& a, const CardList& b, const CardList& c)
{
    CrestGameState s;
    s.setSeats(A, B, C);
    s.seats[0].hand = a;
    s.seats[1].hand = b;
    s.seats[2].hand = c;
    return s;
}

}

TEST(CrestReferee, DealIsSeededAndComplete)
{
    // One generator each, since a shared one would have been advanced by the first deal and the
    // second would differ.
    std::mt19937 rng1(42), rng2(42);
    CrestGameState s1, s2;
    CrestReferee::deal(s1, {A, B, C}, rng1);
    CrestReferee::deal(s2, {A, B, C}, rng2);
    EXPECT_EQ(s1, s2);
    std::map<std::pair<uint32_t, uint32_t>, int> seen;
    for (const auto& seat : s1.seats) {
        EXPECT_EQ(seat.hand.count(), 6u);
        for (const CCard& c : seat.hand)
            ++seen[{c.value, c.suit}];
    }
    EXPECT_EQ(seen.size(), 18u);
    for (const CCard& c : CrestReferee::buildDeck()) {
        std::pair<uint32_t, uint32_t> key{c.value, c.suit};
        // A card missing from the hands reads as 0 here and fails. The lookup also inserts it, so
        // the size has to be compared before this loop.
        EXPECT_EQ(seen[key], 1);
    }
    // Cards go out one at a time round the table: seat 1 starts with the second card dealt. Blocks
    // of six would give it dealCards[6].
    EXPECT_EQ(s1.seats[1].hand.at(0), s1.dealCards[1]);
}

TEST(CrestReferee, Calls)
{
    CrestGameState s = dealt(cards({{14, 1}, {12, 1}}), cards({{13, 1}}), cards({{12, 3}}));
    struct Row {
        const char* name;
        uint32_t user;
        uint32_t call;
        CrestRefusal result;
    } rows[] = {
        {"xuan", A, 1, CrestRefusal::Ok},
        {"holder may not call plain tan", A, 2, CrestRefusal::BadCall},
        {"holder bao", A, 3, CrestRefusal::Ok},
        {"holder tan bao", A, 4, CrestRefusal::Ok},
        {"call 5", A, 5, CrestRefusal::BadCall},
        {"call 0", A, 0, CrestRefusal::BadCall},
        {"out of turn", B, 1, CrestRefusal::NotYourTurn},
        {"stranger", 999, 1, CrestRefusal::UnknownPlayer},
    };
    // Even a call that is fine later is refused before calling begins.
    EXPECT_EQ(CrestReferee::checkCall(s, A, 1), CrestRefusal::WrongPhase);
    s.beginCalling(A);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(CrestReferee::checkCall(s, r.user, r.call), r.result);
    }
    s.recordGiveUpCall(A);
    // Once A passes, B is judged the other way round from A: 3 is refused and 2 allowed.
    EXPECT_EQ(CrestReferee::checkCall(s, B, 3), CrestRefusal::BadCall);
    EXPECT_EQ(CrestReferee::checkCall(s, B, 2), CrestRefusal::Ok);
    s.recordCall(B, 2);
    // B's call ends the calling, so C gets no turn to call or pass.
    EXPECT_EQ(CrestReferee::checkGiveUpCall(s, C), CrestRefusal::WrongPhase);
}

TEST(CrestReferee, CastOffAndKicks)
{
    CrestGameState s = dealt(cards({{12, 1}}), cards({{17, 1}, {16, 1}, {13, 1}}), cards({{12, 3}}));
    s.beginCalling(A);
    s.recordGiveUpCall(A);
    s.recordCall(B, 2);
    EXPECT_EQ(CrestReferee::checkCastOff(s, A, cards({{17, 1}})), CrestRefusal::NotDeclarer);
    // B holds this card, but it is no cast-off set alone; with the 17 it passes below.
    EXPECT_EQ(CrestReferee::checkCastOff(s, B, cards({{16, 1}})), CrestRefusal::NotCastOffSet);
    // The suit counts: B's 17 is of suit 1.
    EXPECT_EQ(CrestReferee::checkCastOff(s, B, cards({{17, 2}})), CrestRefusal::CardsNotHeld);
    EXPECT_EQ(CrestReferee::checkCastOff(s, B, cards({{17, 1}, {16, 1}})), CrestRefusal::Ok);
    // Kicking starts with the seat after declarer B, index 2, and then moves to A.
    EXPECT_EQ(CrestReferee::kickSeatDue(s), 2);
    EXPECT_EQ(CrestReferee::checkChuai(s, A), CrestRefusal::NotYourTurn);
    EXPECT_EQ(CrestReferee::checkChuai(s, B), CrestRefusal::NotYourTurn);
    EXPECT_EQ(CrestReferee::checkChuai(s, C), CrestRefusal::Ok);
    s.recordChuai(C);
    // The first kick closes the cast-off.
    EXPECT_EQ(CrestReferee::checkCastOff(s, B, cards({{17, 1}})), CrestRefusal::AlreadyDecided);
    // The declarer may answer C's kick only after A has decided too.
    EXPECT_EQ(CrestReferee::checkChuaiBack(s, B), CrestRefusal::NotYourTurn);
    EXPECT_EQ(CrestReferee::checkChuai(s, A), CrestRefusal::Ok);
    s.recordGiveUpChuai(A);
    EXPECT_EQ(CrestReferee::checkChuai(s, A), CrestRefusal::AlreadyDecided);
    EXPECT_EQ(CrestReferee::checkChuaiBack(s, A), CrestRefusal::NotDeclarer);
    EXPECT_EQ(CrestReferee::checkChuaiBack(s, B), CrestRefusal::Ok);
}

TEST(CrestReferee, CounterKickNeedsAKick)
{
    CrestGameState s = dealt(cards({{12, 1}}), cards({{13, 1}}), cards({{12, 3}}));
    s.beginCalling(B);
    s.recordCall(B, 1);
    // B does not hold this card either, so the refusal shows that the call is judged before the
    // hand.
    EXPECT_EQ(CrestReferee::checkCastOff(s, B, cards({{17, 1}})), CrestRefusal::BadCall);
    s.recordGiveUpChuai(C);
    s.recordGiveUpChuai(A);
    // Both opponents passed, which leaves no kick to answer.
    EXPECT_EQ(CrestReferee::checkChuaiBack(s, B), CrestRefusal::WrongPhase);
}

TEST(CrestReferee, TrickPlay)
{
    CrestGameState s = dealt(cards({{13, 1}, {13, 2}, {12, 1}, {16, 1}, {17, 1}}), cards({{12, 2}, {12, 3}}),
                             cards({{14, 2}}));
    // The calling is skipped here, so the declarer is set directly.
    s.declarer = B;
    s.beginTrickPlay(A);
    EXPECT_EQ(CrestReferee::checkGiveUpDiscard(s, A), CrestRefusal::MustLead);
    EXPECT_EQ(CrestReferee::checkDiscard(s, B, cards({{12, 2}})), CrestRefusal::NotYourTurn);
    // Both cards are held, but a 13 and a 12 form no combination.
    EXPECT_EQ(CrestReferee::checkDiscard(s, A, cards({{13, 1}, {12, 1}})), CrestRefusal::NoPlay);
    EXPECT_EQ(CrestReferee::checkDiscard(s, A, cards({{14, 1}})), CrestRefusal::CardsNotHeld);
    EXPECT_EQ(CrestReferee::checkDiscard(s, A, cards({{12, 1}})), CrestRefusal::Ok);
    s.recordDiscard(A, cards({{13, 1}, {13, 2}}));

    struct Row {
        const char* name;
        CardList play;
        CrestRefusal result;
    } rows[] = {
        {"lower pair", cards({{12, 2}, {12, 3}}), CrestRefusal::TooLow},
        {"single against pair", cards({{12, 2}}), CrestRefusal::WrongKind},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(CrestReferee::checkDiscard(s, B, r.play), r.result);
    }
    EXPECT_EQ(CrestReferee::checkGiveUpDiscard(s, B), CrestRefusal::Ok);
    s.recordGiveUpDiscard(B);
    s.recordGiveUpDiscard(C);
    // Two passes in a row give the lead back to A, who played last.
    EXPECT_EQ(s.current, A);
    EXPECT_EQ(CrestReferee::checkGiveUpDiscard(s, A), CrestRefusal::MustLead);
    // On a new lead the pair of 13s no longer binds, so a single 12 is allowed.
    EXPECT_EQ(CrestReferee::checkDiscard(s, A, cards({{12, 1}})), CrestRefusal::Ok);
}

/*
 * Checks the rules of the ladder game on LadderGameState: which cards fit the rows, how a move
 * changes hands, turn and finish status, and when a hand ends. Small boards are written as text
 * through card(), cards() and board(), so a test can start in mid-hand without a deal. The apply
 * calls carry out a move, while the validate calls are the separate check that names a refusal.
 * The last two tests play seeded deals to the end, the second with another state that knows only
 * one hand and must stay in step.
 */
#include "ladder/rules/LadderGameState.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

namespace ladder {
namespace {

// "7S" the seven of spades, "AH" the ace of hearts, "TD" the ten of diamonds.
CCard card(const std::string& s)
{
    // A character's position plus one is its number: A is 1, T is 10, K is 13, and S H C D are 1
    // to 4, so "7D" becomes (7, 4). An unknown character gives 0 without an error, because npos +
    // 1 wraps round; a word shorter than two characters throws.
    static const std::string ranks = "A23456789TJQK";
    static const std::string suits = "SHCD";
    return CCard(static_cast<uint32_t>(ranks.find(s.at(0)) + 1), static_cast<uint32_t>(suits.find(s.at(1)) + 1));
}

// Words are split at white space and keep their order; empty text gives an empty list, which the
// tables below use for "no card".
CardList cards(const std::string& text)
{
    CardList list;
    std::istringstream in(text);
    std::string word;
    while (in >> word)
        list.add(card(word));
    return list;
}

// Seats 11, 22, 33, 44; the rows as given (laid count = cards on them).
LadderGameState board(const std::string& laid)
{
    // Cards are added in the order given, so list each suit from low to high to get an ordered
    // row. toPlay is not set here; a test that depends on the turn sets it itself.
    LadderGameState g;
    g.setSeats(11, 22, 33, 44);
    g.phase = LadderGameState::kRunning;
    for (const CCard& c : cards(laid)) {
        g.rows[c.suit - 1].add(c);
        ++g.laidCount;
    }
    return g;
}

TEST(LadderState, Constructed)
{
    LadderGameState g;
    EXPECT_EQ(g.phase, LadderGameState::kIdle);
    // A default card is the ace of hearts, not a blank, and reading an empty list at 0 returns
    // that card too.
    EXPECT_EQ(g.deck[0], CCard(1, 2));
    EXPECT_EQ(CardList().at(0), CCard(1, 2));
}

TEST(LadderState, Playability)
{
    struct Row {
        const char* name;
        const char* laid;
        const char* card;
        bool playable;
    } rows[] = {
        {"empty board: the seven of spades", "", "7S", true},
        {"empty board: not the seven of hearts", "", "7H", false},
        {"empty board: nothing else", "", "6S", false},
        {"after the first card every seven", "7S", "7D", true},
        {"spade 5 below 6 7 8", "6S 7S 8S", "5S", true},
        {"spade 9 above 6 7 8", "6S 7S 8S", "9S", true},
        {"spade 4 too far", "6S 7S 8S", "4S", false},
        {"a row at the ace only grows up", "AS 2S 3S 4S 5S 6S 7S", "8S", true},
        {"nothing below the ace", "AS 2S 3S 4S 5S 6S 7S", "KS", false},
        {"an empty row opens only with its seven", "7S", "6H", false},
        {"a row at the king", "7C 8C 9C TC JC QC KC", "6C", true},
        {"no card", "7S", "", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Nobody holds any cards on this board, so isPlayable judges a card without asking whether
        // the player has it; validatePlay adds that check.
        LadderGameState g = board(row.laid);
        EXPECT_EQ(g.isPlayable(11, cards(row.card)), row.playable);
    }
}

TEST(LadderState, FinishStatus)
{
    struct Row {
        const char* name;
        const char* hand;
        const char* faceDown;
        const char* play;
        uint32_t status;
        bool handEmpty;
    } rows[] = {
        {"last card a seven", "7D", "", "7D", CLadderPlayer::kFinishedOnSeven, true},
        {"last card not a seven", "8S", "", "8S", CLadderPlayer::kFinished, true},
        {"a face-down card never finishes", "8S", "KD", "8S", CLadderPlayer::kPlaying, true},
        {"cards left", "8S 9S", "", "8S", CLadderPlayer::kPlaying, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LadderGameState g = board("7S");
        g.players[1].hand = cards(row.hand);
        g.players[1].faceDown = cards(row.faceDown);
        // The return value says that the hand ran empty, which is not the same as finishing: with
        // KD already face down, playing 8S empties the hand but the status stays kPlaying.
        EXPECT_EQ(g.applyPlay(22, cards(row.play)), row.handEmpty);
        EXPECT_EQ(g.players[1].finishStatus, row.status);
        EXPECT_EQ(g.toPlay, 33u);
        // The board began with one card laid, so one play makes two.
        EXPECT_EQ(g.laidCount, 2u);
        EXPECT_EQ(g.players[1].lastAction, CLadderPlayer::kPlayed);
    }
}

TEST(LadderState, RowsStayInOrder)
{
    // Seat 11 plays three times running, which shows that applyPlay does not enforce turns. The 8
    // goes on the high end, while 6 and then 5 go on the low end, so the row stays sorted without
    // the cards arriving in order.
    LadderGameState g = board("7S");
    g.players[0].hand = cards("6S 8S 5S");
    g.applyPlay(11, cards("8S"));
    g.applyPlay(11, cards("6S"));
    g.applyPlay(11, cards("5S"));
    EXPECT_EQ(g.rows[0], cards("5S 6S 7S 8S"));
}

TEST(LadderState, FaceDownAndHandOver)
{
    LadderGameState g = board("7S");
    for (int i = 0; i < 4; ++i)
        g.players[i].hand = cards("KD 2C");
    EXPECT_FALSE(g.isHandOver());
    const uint32_t users[4] = {11, 22, 33, 44};
    for (uint32_t u : users)
        g.applyFaceDown(u, cards("KD"));
    // The hand counts as over although every player still holds 2C.
    EXPECT_TRUE(g.isHandOver());
    EXPECT_EQ(g.players[2].hand, cards("2C"));
    EXPECT_EQ(g.players[2].faceDown, cards("KD"));
    EXPECT_EQ(g.toPlay, 11u);
    // Cards still held join the face-down pile and count against the player: KD and 2C make 13 + 2
    // = 15. A seat that does not exist has a penalty of 0.
    g.finishHand();
    EXPECT_EQ(g.phase, LadderGameState::kIdle);
    EXPECT_EQ(g.players[2].faceDown, cards("KD 2C"));
    EXPECT_EQ(g.penalty(2), 15u);
    EXPECT_EQ(g.penalty(7), 0u);
    EXPECT_EQ(cards("KS QH AD").valueSum(), 26u);
}

TEST(LadderState, FindPlayableCardAndChoice)
{
    LadderGameState g = board("7S");
    // Only 8S and 6S touch the seven on the board; the hearts and clubs rows are still closed. The
    // result keeps the order of the hand.
    g.players[0].hand = cards("8S 2H 6S KC");
    CardList out;
    g.findPlayableCard(11, out);
    EXPECT_EQ(out, cards("8S 6S"));
    // An unknown user must clear the list, which still holds the two cards found before.
    g.findPlayableCard(99, out);
    EXPECT_TRUE(out.empty());

    // The ace counts as 1 and is lowest. On equal values the suit number does not decide: diamonds
    // (4) win over clubs (3), yet spades (1) win over hearts (2); in both pairs the later card is
    // chosen.
    EXPECT_EQ(cards("2C 2D").chooseLowestCard(), card("2D"));
    EXPECT_EQ(cards("2C AC").chooseLowestCard(), card("AC"));
    EXPECT_EQ(cards("3H 3S").chooseLowestCard(), card("3S"));
    EXPECT_EQ(CardList().chooseLowestCard(), CCard());
}

TEST(LadderState, NextSeatCycles)
{
    LadderGameState g = board("");
    // nextSeat takes and returns user ids, wrapping from the last seat to the first and giving the
    // first seat for an unknown user. findSeat returns an index, or -1 for an unknown user, so
    // check it before indexing players.
    EXPECT_EQ(g.nextSeat(11), 22u);
    EXPECT_EQ(g.nextSeat(44), 11u);
    EXPECT_EQ(g.nextSeat(99), 11u);
    EXPECT_EQ(g.findSeat(33), 2);
    EXPECT_EQ(g.findSeat(99), -1);
}

TEST(LadderState, ServerRefusals)
{
    using R = LadderGameState::Refusal;
    LadderGameState g = board("7S");
    g.toPlay = 11;
    g.players[0].hand = cards("8S 2H");
    g.players[1].hand = cards("KD");
    // The order of the checks shows in these cases. User 99 is not to play either, yet gets
    // NotSeated, so seating comes before the turn; 9S would not fit the row either, yet gets
    // NotInHand, so possession comes before playability.
    EXPECT_EQ(g.validatePlay(22, card("KD")), R::NotYourTurn);
    EXPECT_EQ(g.validatePlay(99, card("KD")), R::NotSeated);
    EXPECT_EQ(g.validatePlay(11, card("9S")), R::NotInHand);
    EXPECT_EQ(g.validatePlay(11, card("2H")), R::NotPlayable);
    EXPECT_EQ(g.validatePlay(11, card("8S")), R::None);
    // A card may go face down only when nothing can be laid, and 8S still fits on the seven.
    EXPECT_EQ(g.validateFaceDown(11, card("2H")), R::HasPlayableCard);
    g.toPlay = 22;
    EXPECT_EQ(g.validateFaceDown(22, card("KD")), R::None);
    // The very move accepted just above is refused once the phase is idle.
    g.phase = LadderGameState::kIdle;
    EXPECT_EQ(g.validateFaceDown(22, card("KD")), R::WrongPhase);
}

// The server's loop: the player to act lays its chosen playable card or puts
// its lowest card face down, until the hand is over.
TEST(LadderState, WholeHandsPlayToTheEnd)
{
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        LadderGameState g;
        g.setSeats(11, 22, 33, 44);
        g.deal(rng);
        // Four hands of 13 that give 52 different value and suit pairs leave no room for a
        // duplicate or a missing card.
        std::set<std::pair<uint32_t, uint32_t>> dealt;
        for (const CLadderPlayer& p : g.players) {
            ASSERT_EQ(p.hand.count(), 13u);
            for (const CCard& c : p.hand)
                dealt.insert({c.value, c.suit});
        }
        ASSERT_EQ(dealt.size(), 52u);
        ASSERT_TRUE(g.players[g.findSeat(g.toPlay)].hand.contains(kSevenOfSpades));

        int moves = 0;
        while (!g.isHandOver()) {
            // Every move takes one card from a hand, so 52 moves are the most possible; the limit
            // stops a loop that would never end.
            ASSERT_LT(moves++, 52);
            // Copied before the move, because applying it changes toPlay.
            uint32_t u = g.toPlay;
            CardList playable;
            g.findPlayableCard(u, playable);
            if (!playable.empty()) {
                CCard c = playable.chooseLowestCard();
                ASSERT_EQ(g.validatePlay(u, c), LadderGameState::Refusal::None);
                g.applyPlay(u, CardList {c});
            } else {
                // This hand cannot be empty: all start with 13 cards and lose one per turn, so a
                // player's turn comes round with none left only when all 52 are gone.
                CCard c = g.players[g.findSeat(u)].hand.chooseLowestCard();
                ASSERT_EQ(g.validateFaceDown(u, c), LadderGameState::Refusal::None);
                g.applyFaceDown(u, CardList {c});
            }
        }
        g.finishHand();
        // Counted after finishHand, so cards left in hands are in the piles and the total must be
        // 52 again.
        uint32_t onRows = 0, faceDown = 0;
        for (const CardList& row : g.rows)
            onRows += row.count();
        for (int s = 0; s < 4; ++s)
            faceDown += g.players[s].faceDown.count();
        EXPECT_EQ(onRows, g.laidCount);
        EXPECT_EQ(onRows + faceDown, 52u);
    }
}

// A client sees the other hands as hidden cards: following the server's moves
// it keeps every seat's count, and sees the hand end when the server does.
TEST(LadderState, AFollowerWithHiddenHandsKeepsInStep)
{
    for (uint32_t seed = 31; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        LadderGameState server;
        server.setSeats(11, 22, 33, 44);
        server.deal(rng);
        LadderGameState follower;
        follower.setSeats(11, 22, 33, 44);
        // The follower never deals, so its phase is set by hand.
        follower.phase = LadderGameState::kRunning;
        follower.players[0].hand = server.players[0].hand;
        for (int s = 1; s < 4; ++s)
            for (uint32_t i = 0; i < 13; ++i)
                follower.players[s].hand.add(kHiddenCard);
        int moves = 0;
        while (!server.isHandOver()) {
            ASSERT_LT(moves++, 60);
            uint32_t u = server.toPlay;
            int seat = server.findSeat(u);
            if (server.players[seat].hand.empty()) { // no move: the turn passes on
                server.toPlay = follower.toPlay = server.nextSeat(u);
                continue;
            }
            CardList playable;
            server.findPlayableCard(u, playable);
            if (!playable.empty()) {
                CCard c = playable.chooseLowestCard();
                server.applyPlay(u, CardList {c});
                // For a rival's move the follower gets a card it has never seen in that hand, and
                // a hidden card must leave in its place so that the counts agree.
                follower.applyPlay(u, CardList {c});
            } else {
                CCard c = server.players[seat].hand.chooseLowestCard();
                server.applyFaceDown(u, CardList {c});
                // Only seat 0's face-down card is known to the follower; for the others it learns
                // just that a card went down.
                follower.applyFaceDown(u, CardList {seat == 0 ? c : kHiddenCard});
            }
            for (int s = 0; s < 4; ++s) {
                EXPECT_EQ(follower.players[s].hand.count(), server.players[s].hand.count());
                EXPECT_EQ(follower.players[s].faceDown.count(), server.players[s].faceDown.count());
            }
            // The loop runs on the server's state alone, so the follower's view of the end is
            // compared after every move.
            ASSERT_EQ(follower.isHandOver(), server.isHandOver());
            EXPECT_EQ(follower.rows, server.rows);
        }
        EXPECT_EQ(follower.players[0].hand, server.players[0].hand);
    }
}

}
}

#pragma once
// One hand of pig at a table of four, one deck: the state as a plain value and
// the rules that test and apply shows and plays, take tricks and score.
//
// The client mirrors the server's hand with setSeats, addCard, recordShow,
// setLeader, play and endTrick, and asks checkPlay and suggestCard. A server
// deals with deal(rng) and drives the hand with the validate/apply calls,
// which refuse anything out of turn, out of phase or not in hand.
//
// The two-deck engine CGameAL2 replaces deal, checkPlay, trickWinner,
// relativeScore and suggestCard; everything else works for both through them.

#include "pig/rules/CardList.h"
#include "pig/rules/SeatHand.h"

#include <array>
#include <cstdint>
#include <random>

namespace pig {

class CGameAL {
public:
    static constexpr int kSeats = 4;
    enum Phase : uint32_t { kIdle = 1, kShowing = 2, kPlaying = 3 };

    // Why a server refuses a show or a play.
    enum class Refusal {
        None,
        WrongPhase,
        NotSeated,
        NotYourTurn,
        AlreadyShown,
        NoCards,
        NotInHand,
        NotShowable,
        IllegalPlay,
    };

    CGameAL();
    virtual ~CGameAL() = default;
    CGameAL(const CGameAL&) = default;
    // Copies the state only; the rules stay those of the target's class.
    CGameAL& operator=(const CGameAL&) = default;

    // --- The rules that differ between one and two decks ---
    // Builds and shuffles the deck with the generator and deals it out (one
    // deck: the hands stay in deal order until sortHands).
    virtual void deal(std::mt19937& rng);
    // Whether user may play these cards now: one card, held, by the rules of
    // leading or following.
    virtual bool checkPlay(uint32_t user, const CardList& cards) const;
    // The user that takes the completed trick; 0 without a seated leader.
    virtual uint32_t trickWinner() const;
    // Seat's score minus the average of the other three; 0 for a seat off the table.
    virtual int64_t relativeScore(int seat) const;
    // A legal card for user (empty when there is none or user is not seated).
    virtual void suggestCard(uint32_t user, CardList& out) const;
    // The two-deck game has no showing phase.
    virtual bool hasShowPhase() const { return true; }

    // --- Bookkeeping shared by both games ---
    void resetForDeal();
    void setSeats(uint32_t u0, uint32_t u1, uint32_t u2, uint32_t u3);
    void sortHands();
    void buildDeck();
    // Deals the given deck order (cards 4r + s to seat s) without shuffling.
    void dealFromDeck(const std::array<CCard, 52>& order);
    int seatOf(uint32_t user) const;
    uint32_t nextUser(uint32_t user) const;
    void recordShow(uint32_t user, const CardList& cards);
    void setLeader(uint32_t user);
    // True when the user's hand is then empty.
    bool play(uint32_t user, const CardList& cards);
    bool isTrickComplete() const;
    void endTrick();
    void endGame();

    // --- Server side ---
    Refusal validateShow(uint32_t user, const CardList& cards) const;
    Refusal applyShow(uint32_t user, const CardList& cards);
    Refusal validatePlay(uint32_t user, const CardList& cards) const;
    // Applies a valid play; the caller ends the trick once isTrickComplete().
    Refusal applyPlay(uint32_t user, const CardList& cards);
    bool allSeatsShown() const;
    bool isHandOver() const;
    // Who leads the next trick: the holder of the two of clubs in the first
    // game of a seating, the pig's holder of the last game in later games,
    // and the last trick's winner after the first trick.
    uint32_t nextLeader() const;
    // The rule of the first trick after the seating changed: the two of clubs leads.
    bool isFirstTrickOfSeating() const { return gamesWithSameSeating == 0 && tricksPlayed == 0; }

    // --- State, in the order of the snapshot image ---
    std::array<SeatHand, kSeats> seats;
    uint32_t pigHolderAtDeal = 0;
    uint32_t clubTwoHolderAtDeal = 0;
    uint32_t gamesWithSameSeating = 0;
    uint32_t tricksPlayed = 0;
    uint32_t leader = 0;
    CardList lead;  // the leader's cards of the current (or last) trick
    CardList trick; // every card of the current trick, the leader's first
    uint32_t lastPigHolder = 0;
    uint32_t lastPlayer = 0;
    uint32_t toPlay = 0;
    uint32_t lastTrickWinner = 0;
    std::array<CCard, 52> deck;
    std::array<uint8_t, 4> seatShown {};
    std::array<uint8_t, 4> kindShown {};  // pig, sheep, transformer, heart ace
    std::array<uint8_t, 4> suitNotLed {}; // hearts, spades, clubs, diamonds
    uint32_t phase = kIdle;
    uint32_t reserved = 0;

protected:
    const CardList* handOf(uint32_t user) const;
    bool suitNotLedFor(uint32_t suit) const;
    // Empties the hands and deals cards[4r + s] to seat s; the first pig and
    // the first two of clubs dealt name the holders.
    void distribute(const CCard* cards, size_t n);
    // Any legal play of the sizes the turn allows; the suggestion's last resort.
    void findAnyLegalPlay(uint32_t user, CardList& out) const;

    static void pickLowestCard(const CardList& list, CardList& out);
    static void pickScoringCard(const CardList& list, CardList& out);
};


}

#pragma once
// A hand of sevens at a table of four as a plain value: four players, four
// suit rows growing outward from the sevens, whose turn it is, and the rules:
// what may be laid, laying a card, putting one face down, and the end.
//
// The client mirrors the server with setSeats, applyPlay, applyFaceDown and
// finishHand. A server deals with deal(rng) and checks each move first with
// validatePlay / validateFaceDown.

#include "ladder/rules/CLadderPlayer.h"

#include <array>
#include <cstdint>
#include <random>

namespace ladder {

class LadderGameState {
public:
    static constexpr int kSeats = 4;
    enum Phase : uint32_t { kIdle = 1, kRunning = 2 };

    enum class Refusal { None, WrongPhase, NotSeated, NotYourTurn, NotInHand, NotPlayable, HasPlayableCard };

    LadderGameState();

    void reset();
    void setSeats(uint32_t u0, uint32_t u1, uint32_t u2, uint32_t u3);
    int findSeat(uint32_t user) const;
    // The next player by seat; player 0 for a user who holds no seat.
    uint32_t nextSeat(uint32_t user) const;
    // Whether the first card may be laid on the rows now.
    bool isPlayable(uint32_t user, const CardList& cards) const;
    bool isPlayable(const CCard& c) const;
    // Lays the first card; true when the player's hand is then empty. A card
    // the hand does not hold takes one hidden card from it (a client sees
    // other seats' hands as hidden cards).
    bool applyPlay(uint32_t user, const CardList& cards);
    // Removes the cards from the hand and puts the first face down.
    void applyFaceDown(uint32_t user, const CardList& cards);
    void findPlayableCard(uint32_t user, CardList& out) const;
    bool isHandOver() const;
    // Ends the hand: every card still in hand counts face down as well.
    void finishHand();
    void sortHands();
    // The face-down total of a seat (0 for a seat off the table).
    uint32_t penalty(int seat) const;

    // --- Server side ---
    // Shuffles one deck with the generator, deals 13 to each seat and gives the
    // turn to the holder of the seven of spades. Seats must be set.
    void deal(std::mt19937& rng);
    Refusal validatePlay(uint32_t user, const CCard& c) const;
    // A card goes face down only when the hand holds nothing playable.
    Refusal validateFaceDown(uint32_t user, const CCard& c) const;

    // --- State, in the order of the snapshot image ---
    std::array<CLadderPlayer, kSeats> players;
    std::array<CardList, 4> rows; // suits 1 to 4, each kept in value order
    uint32_t reserved = 0;
    uint32_t toPlay = 0;
    uint32_t laidCount = 0;
    uint32_t phase = kIdle;
    std::array<CCard, 52> deck;

private:
    Refusal validateTurn(uint32_t user, const CCard& c) const;
};

}

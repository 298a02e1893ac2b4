#pragma once
// The record of one landlord hand: three seats with their cards, bids and
// flags, the landlord, the bottom cards, the last play, whose turn it is and the
// phase. A plain value: copy it, compare it, send it (the reconnect snapshot
// carries its fields in this order).
//
// Two ways to drive it:
// - The client follows the server's commands with the low-level operations
//   (reset, newHand, setBid, setGaveUpBid, decideLandlord, removePlayed,
//   setCurrent, gameOver) and asks suggestPlay() for hints.
// - A server deals (deal), then feeds every move through bid(), passBid(),
//   play() and pass(): each checks the move (phase, turn, cards held, kind,
//   beats the last play) and either refuses it, changing nothing, or applies it.
//   When a play empties a hand the hand is over (phase Idle, winnerId set) and
//   result() gives the scores.
//
// Seats are addressed by user id; the seat after seat i is seat (i + 1) % 3.

#include "lord/rules/CardList.h"
#include "lord/rules/SeatHand.h"

#include <array>
#include <cstdint>
#include <random>

namespace lord {

enum class LordPhase : uint32_t {
    Idle = 1,    // no hand in progress (also after a hand ended)
    Bidding = 2,
    Playing = 3,
};

enum class LordMoveError {
    None = 0,
    WrongPhase,    // no bidding or no play in progress
    NotSeated,     // the user holds no seat
    NotYourTurn,
    BadBid,        // not 1 to 3, or not above the highest bid
    EmptyPlay,
    CardsNotHeld,  // a card the player does not hold (or holds fewer times)
    NotAPlay,      // the cards make no kind of play
    DoesNotBeat,   // does not beat the last play
    MustLead,      // the player leads and may not pass
};

const char* lordMoveErrorName(LordMoveError e);

// Scores of a finished hand: the landlord wins or loses twice the unit, each
// peasant the unit; unit = base * bid * 2^(bombs and rockets) * 2 on a spring
// (the peasants never played, or the landlord played only the first lead).
struct LordHandResult {
    bool landlordWon = false;
    bool spring = false;
    uint32_t bombs = 0;
    int64_t unit = 0;
    std::array<int64_t, 3> scores{}; // by seat
};

class LordGameState {
public:
    static constexpr uint32_t kSeats = 3;
    static constexpr uint32_t kDeckSize = 54;
    static constexpr uint32_t kDealtCards = 17;

    std::array<SeatHand, kSeats> seats;
    uint32_t handTag = 0;
    uint32_t landlordId = 0;
    std::array<CCard, 3> bottomCards{{{3, 1}, {3, 2}, {3, 3}}};
    CardList lastPlay;
    uint32_t lastPlayerId = 0;   // 0 after a hand ends
    uint32_t lastLandlordId = 0; // landlord of the previous finished hand
    uint32_t winnerId = 0;
    uint32_t spareWord = 0;
    uint32_t currentPlayerId = 0;
    std::array<CCard, kDeckSize> deck{}; // the deal's deck order on a server; default cards on a client
    uint32_t highestBid = 0;
    LordPhase phase = LordPhase::Idle;
    uint32_t spareWord2 = 0;
    uint32_t spareWord3 = 0;

    // Kept by play() for the scores; not part of the snapshot image.
    uint32_t bombsPlayed = 0;
    std::array<uint32_t, kSeats> playsMade{};

    // --- Seats ---------------------------------------------------------------
    // Seat index of the user, or -1.
    int seatOf(uint32_t userId) const;
    SeatHand* seatFor(uint32_t userId);
    const SeatHand* seatFor(uint32_t userId) const;
    // The user of the next seat; seat 0's user when the user holds no seat.
    uint32_t nextAfter(uint32_t userId) const;

    // --- Operations the client follows the server with ------------------------
    // For a new deal: hands emptied; handTag, landlordId, highestBid,
    // currentPlayerId and the last spare words 0; lastPlay emptied; default
    // bottom cards; phase Idle. User ids, bids, flags, lastPlayerId,
    // lastLandlordId and winnerId stay.
    void reset();
    // Seats the three users (a change of any seat forgets lastLandlordId) and
    // clears every bid and flag.
    void newHand(uint32_t seat0, uint32_t seat1, uint32_t seat2, uint32_t tag);
    void setBid(uint32_t userId, uint32_t points);
    void setGaveUpBid(uint32_t userId);
    // True when the bidding has a landlord: a bid of 3, or two passes and a bid.
    bool biddingOver();
    bool allPassed() const;
    // The landlord takes the bottom cards (his hand sorted), leads, phase Playing.
    // False, changing nothing, when the landlord holds no seat or his hand would
    // pass 20 cards.
    bool decideLandlord(uint32_t landlordUserId, const std::array<CCard, 3>& bottom);
    void setCurrent(uint32_t userId);
    // The play becomes the last play and is removed from the user's hand; the
    // next seat acts. True when the user's hand is then empty. Ignored (false)
    // for a user without a seat.
    bool removePlayed(uint32_t userId, const CardList& play);
    // Records the winner (the seat whose hand is empty), ends the hand.
    void gameOver();
    // The hint for the user: the first card of the hand when the others passed on
    // his own play, else the search against the last play (lowest card when the
    // table is empty). Empty when nothing beats the last play.
    void suggestPlay(uint32_t userId, CardList& out);

    // --- Server: dealing ------------------------------------------------------
    static std::array<CCard, kDeckSize> orderedDeck();
    static std::array<CCard, kDeckSize> shuffledDeck(std::mt19937& rng);
    // Seats the users, deals 17 cards to each in turn from the deck (the last
    // three are the bottom cards), sorts the hands and opens the bidding with the
    // seat firstBidder (0 to 2).
    void deal(const std::array<uint32_t, kSeats>& userIds, const std::array<CCard, kDeckSize>& cards,
              uint32_t firstBidder, uint32_t tag = 0);

    // --- Server: moves (each refuses or applies) -----------------------------
    LordMoveError checkBid(uint32_t userId, uint32_t points) const;
    LordMoveError checkPassBid(uint32_t userId) const;
    LordMoveError checkPlay(uint32_t userId, const CardList& cards) const;
    LordMoveError checkPass(uint32_t userId) const;
    // After a bid or pass: the landlord is decided (phase Playing), or every
    // seat passed (phase Idle, no landlord: deal again), or the next seat
    // speaks, whether or not it passed before (the order the clients follow).
    LordMoveError bid(uint32_t userId, uint32_t points);
    LordMoveError passBid(uint32_t userId);
    // A play that empties the hand ends it (gameOver()).
    LordMoveError play(uint32_t userId, const CardList& cards);
    LordMoveError pass(uint32_t userId);

    // True when the user acts on an empty table or on his own play.
    bool leads(uint32_t userId) const;
    void setEntrusted(uint32_t userId, bool on);
    // The scores of a finished hand (winnerId set).
    LordHandResult result(int64_t baseScore) const;

private:
    void afterBidding(uint32_t userId);
};

}

#pragma once
// The record of one Crest deal: three seats, the declarer, the standing play,
// the cast-off cards, whose turn it is and the phase. The client keeps it in
// step with the server's commands; the server applies the same operations
// after CrestReferee has accepted a move. A plain value; the reconnect
// snapshot carries it field by field (crest/commands/CrestStateImage.h).

#include "crest/rules/CardList.h"
#include "crest/rules/SeatHand.h"

#include <array>
#include <cstdint>

namespace crest {

enum class CrestPhase : uint32_t { Waiting = 1, Calling = 2, TrickPlay = 3 };

class CrestGameState {
public:
    static constexpr int kSeats = 3;
    static constexpr int kDealCards = 18;

    std::array<SeatHand, kSeats> seats{};
    uint32_t reservedWord = 0;     // carried with the snapshot, never read
    uint32_t declarer = 0;         // user id; 0 while none
    uint32_t leader = 0;           // user id who leads the trick play
    uint32_t shownCallerPassed = 0;// the declarer of 摊 / 摊报 once it passed a trick
    CardList lastPlay;             // the standing play
    CardList castOffCards;
    uint32_t lastPlayer = 0;       // maker of the standing play; 0 before the first
    uint32_t lastWinner = 0;       // winner of the previous deal at this seating
    uint32_t current = 0;          // whose turn it is
    uint8_t freeLead = 1;          // the player to move leads although a play stands
    std::array<CCard, kDealCards> dealCards{};
    CrestPhase phase = CrestPhase::Waiting;
    uint8_t playMark = 0;          // cleared at every play; carried, never read
    uint8_t subsidy = 0;           // all passed and the red-ace holder is weak (吃补助)

    // Seat index of a user id, or -1.
    int seatOf(uint32_t userId) const;
    SeatHand* seatOfUser(uint32_t userId);
    const SeatHand* seatOfUser(uint32_t userId) const;

    // Start of a deal: hands and deal fields emptied; user ids, seat flags
    // and lastWinner stay.
    void reset();
    // Clears every seat's flags; a new seating forgets the last winner.
    void setSeats(uint32_t user0, uint32_t user1, uint32_t user2, uint32_t reserved = 0);

    void beginCalling(uint32_t firstCaller);
    void beginTrickPlay(uint32_t leaderId);

    void recordCall(uint32_t userId, uint32_t call);
    uint32_t recordGiveUpCall(uint32_t userId);
    // With no declarer: once all three passed, names the red-ace holder
    // declarer and answers true. With a declarer: answers whether the kicks
    // (and the counter-kick when anyone kicked) are all decided.
    bool findCrestAceHolder();
    // After every pass: when all passed and the red-ace holder holds no two
    // and no joker, that holder wins outright (places 1, 2, 2); true then.
    bool settleAllPassed();
    uint32_t recordCastOff(uint32_t userId, const CardList& cards);
    uint32_t recordChuai(uint32_t userId);
    uint32_t recordGiveUpChuai(uint32_t userId);
    void recordChuaiBack(uint32_t userId);
    void recordGiveUpChuaiBack(uint32_t userId);
    // True when the player's hand became empty (the player gets its place).
    bool recordDiscard(uint32_t userId, const CardList& cards);
    uint32_t recordGiveUpDiscard(uint32_t userId);
    // Completes the places; true when the deal is decided.
    bool assignRoles();
    void recordWinner();

    // The next seat still holding cards; skipping a seat whose play stands
    // unbeaten gives the following player a free lead.
    uint32_t nextPlayer(uint32_t userId);
    // The hint: dest receives the play (nothing: pass).
    void suggestPlay(uint32_t userId, CardList& dest);
    // Whether the player must beat the standing play.
    bool mustBeat(uint32_t userId) const;

    friend bool operator==(const CrestGameState&, const CrestGameState&) = default;
};

}

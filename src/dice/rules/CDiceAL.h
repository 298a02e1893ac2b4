#pragma once
// The state of one hand of dice bluffing for two players. Each bid (count,
// face) claims that at least count of the ten dice show face; ones count for
// every face until a bid on ones is made in the hand. The player to act bids
// higher or opens the last bid, and the opener wins exactly when that bid is
// not met. Every bid weighs on the stake by its count.
//
// A plain value: the client keeps it in step with the server's commands, the
// server checks a move (checkBid, checkOpen) and then applies it (applyBid,
// resolve). Stakes and the pot are 64-bit throughout.

#include "dice/rules/CDicePlayer.h"

#include <array>
#include <cstdint>
#include <random>

namespace dice {

enum class DiceRefusal {
    Ok,
    NoHand,        // no hand is running, or it is resolved
    NotYourTurn,
    BadBid,        // count outside 2 to 10 or face outside 1 to 6
    NotARaise,
    NothingToOpen, // no bid made yet
};

class CDiceAL {
public:
    static constexpr uint32_t kMinCount = 2;
    static constexpr uint32_t kMaxCount = 10;

    std::array<CDicePlayer, 2> players{};
    uint32_t flaggedBids = 0; // bids recorded with a non-zero flag byte
    uint32_t reserved = 0;    // carried by the commands
    uint32_t bidsMade = 0;
    uint32_t winnerId = 0;
    uint8_t onesCalled = 0;   // a bid on ones was made: ones are no longer wild
    uint32_t lastBidder = 0;
    uint32_t nextActor = 0;
    uint64_t baseStake = 0;
    uint64_t weightTotal = 1; // 1 plus the weights of all bids

    // Copies every field (the wire's class-pointer words never reach a state).
    void assign(const CDiceAL& other) { *this = other; }

    // New hand: both players' dice thrown with rng, the first bidder to act.
    void deal(uint32_t user0, uint32_t user1, uint32_t firstBidder, uint64_t stake, std::mt19937& rng);

    // 5 for counts 2 and 8 to 10, down to 2 for a count of 5; 0 for any other count.
    static uint64_t bidWeight(uint32_t count);
    bool isBidMet(uint32_t count, uint32_t face) const;
    // Whether (count, face) raises the last bid: a higher count, or the same
    // count with a higher face. Any bid raises when none was made.
    bool isRaise(uint32_t count, uint32_t face) const;

    DiceRefusal checkBid(uint32_t userId, uint32_t count, uint32_t face) const;
    DiceRefusal checkOpen(uint32_t userId) const;

    // Records a bid and answers its weight. A bidder who is neither player
    // changes nothing and weighs 0.
    uint32_t applyBid(uint32_t bidder, uint32_t count, uint32_t face, uint8_t flag);
    // Decides the winner after an open; both players are then resolved.
    void resolve();

    // Index of the player with the user id, or -1.
    int playerIndex(uint32_t userId) const;
    const CDicePlayer* lastBid() const;
    // baseStake × the bid's weight, and baseStake × weightTotal; both saturate
    // at the largest 64-bit value instead of wrapping.
    uint64_t bidStake(uint32_t count) const;
    uint64_t pot() const;

    friend bool operator==(const CDiceAL&, const CDiceAL&) = default;
};

}

/*
 * Runs one hand of the two-player bluff from the throw to the winner. deal() starts it afresh; a
 * move is then tested by checkBid() or checkOpen(), which change nothing, and carried out by
 * applyBid() or resolve(), which do not test the turn themselves. applyBid() hands the turn over
 * and keeps the last bid, against which the next raise is measured and an opened hand is decided.
 */
#include "dice/rules/CDiceAL.h"

#include <limits>

namespace dice {

namespace {

// A wrapped product would turn a huge stake into a small one, so an overflow gives the maximum
// instead.
uint64_t saturatingProduct(uint64_t a, uint64_t b)
{
    uint64_t r = 0;
    return __builtin_mul_overflow(a, b, &r) ? std::numeric_limits<uint64_t>::max() : r;
}

}

void CDiceAL::deal(uint32_t user0, uint32_t user1, uint32_t firstBidder, uint64_t stake, std::mt19937& rng)
{
    *this = CDiceAL();
    std::uniform_int_distribution<int> die(1, 6);
    players[0].userId = user0;
    players[1].userId = user1;
    for (CDicePlayer& p : players) {
        for (CDice& d : p.dice)
            d.face = static_cast<uint8_t>(die(rng));
        p.turnState = p.userId == firstBidder ? kTurnToAct : kTurnNone;
    }
    nextActor = firstBidder;
    baseStake = stake;
}

uint64_t CDiceAL::bidWeight(uint32_t count)
{
    switch (count) {
    case 2:
        return 5;
    case 3:
        return 4;
    case 4:
        return 3;
    case 5:
        return 2;
    case 6:
        return 3;
    case 7:
        return 4;
    case 8:
    case 9:
    case 10:
        return 5;
    default:
        return 0;
    }
}

bool CDiceAL::isBidMet(uint32_t count, uint32_t face) const
{
    uint32_t n = players[0].countFace(face) + players[1].countFace(face);
    // Two 5s and two ones meet a bid of four 5s while ones are wild. Face 1 is left out, or its
    // dice would count twice.
    if (!onesCalled && face != 1)
        n += players[0].countFace(1) + players[1].countFace(1);
    return n >= count;
}

int CDiceAL::playerIndex(uint32_t userId) const
{
    for (int i = 0; i < 2; ++i)
        if (players[i].userId == userId)
            return i;
    return -1;
}

const CDicePlayer* CDiceAL::lastBid() const
{
    // bidsMade has to be tested first: lastBidder is 0 before any bid and could match a player
    // whose userId is still 0.
    int i = bidsMade ? playerIndex(lastBidder) : -1;
    return i < 0 ? nullptr : &players[i];
}

bool CDiceAL::isRaise(uint32_t count, uint32_t face) const
{
    const CDicePlayer* last = lastBid();
    if (!last)
        return true;
    // After four 3s, four 5s or five 1s are a raise, four 2s are not.
    return count > last->bidCount || (count == last->bidCount && face > last->bidFace);
}

DiceRefusal CDiceAL::checkBid(uint32_t userId, uint32_t count, uint32_t face) const
{
    // NothingToOpen is let through because checkOpen() returns it only after the hand and turn
    // tests have passed, which is the normal case for a first bid.
    DiceRefusal r = checkOpen(userId);
    if (r != DiceRefusal::Ok && r != DiceRefusal::NothingToOpen)
        return r;
    if (count < kMinCount || count > kMaxCount || face < 1 || face > 6)
        return DiceRefusal::BadBid;
    return isRaise(count, face) ? DiceRefusal::Ok : DiceRefusal::NotARaise;
}

DiceRefusal CDiceAL::checkOpen(uint32_t userId) const
{
    int i = playerIndex(userId);
    // Players start with user id 0, so in a state never dealt playerIndex(0) finds one; the extra
    // test refuses it.
    if (i < 0 || userId == 0 || players[0].turnState == kTurnResolved || players[1].turnState == kTurnResolved)
        return DiceRefusal::NoHand;
    if (userId != nextActor || players[i].turnState != kTurnToAct)
        return DiceRefusal::NotYourTurn;
    return bidsMade ? DiceRefusal::Ok : DiceRefusal::NothingToOpen;
}

uint32_t CDiceAL::applyBid(uint32_t bidder, uint32_t count, uint32_t face, uint8_t flag)
{
    int i = playerIndex(bidder);
    if (i < 0)
        return 0;
    CDicePlayer& self = players[i];
    CDicePlayer& other = players[1 - i];
    self.bidCount = count;
    self.bidFace = face;
    self.turnState = kTurnWaiting;
    other.turnState = kTurnToAct;
    lastBidder = bidder;
    nextActor = other.userId;
    if (flag)
        ++flaggedBids;
    uint64_t weight = bidWeight(count);
    weightTotal += weight;
    // Stays set until the next deal, so later bids on other faces lose the wild ones too.
    if (face == 1)
        onesCalled = 1;
    ++bidsMade;
    return static_cast<uint32_t>(weight);
}

void CDiceAL::resolve()
{
    if (bidsMade) {
        // A last bidder who is neither player leaves the winner as it was.
        int i = playerIndex(lastBidder);
        if (i >= 0) {
            const CDicePlayer& bidder = players[i];
            winnerId = isBidMet(bidder.bidCount, bidder.bidFace) ? bidder.userId : players[1 - i].userId;
        }
    } else {
        // Opened without a bid, the hand goes against the player to act.
        winnerId = nextActor == players[0].userId ? players[1].userId : players[0].userId;
    }
    players[0].turnState = kTurnResolved;
    players[1].turnState = kTurnResolved;
}

uint64_t CDiceAL::bidStake(uint32_t count) const
{
    return saturatingProduct(baseStake, bidWeight(count));
}

// With bids of counts 3 and 5 weightTotal is 1 + 4 + 2 = 7, so the pot is seven times baseStake.
uint64_t CDiceAL::pot() const
{
    return saturatingProduct(baseStake, weightTotal);
}

}

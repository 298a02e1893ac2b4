#pragma once
// Who the landlord client offers the bid buttons to, worked out the way the
// client does: a LordGameState fed only the bidding notices through the
// client's operations (setBid, setGaveUpBid, biddingOver, allPassed). The seat
// after the one that spoke gets the buttons unless the bidding is over; no
// command names the next bidder, so a server must follow the same order.

#include "lord/rules/LordGameState.h"

#include <cstdint>

namespace lordtest {

class LordBidFollower {
public:
    // A new deal with these seats; CgLordFirstCallMu names the first bidder.
    void deal(uint32_t seat0, uint32_t seat1, uint32_t seat2)
    {
        m_state.reset();
        m_state.newHand(seat0, seat1, seat2, 0);
        m_bidder = 0;
    }
    void firstBidder(uint32_t userId) { m_bidder = userId; }
    // A reconnect snapshot replaces the whole record.
    void restore(const lord::LordGameState& snapshot)
    {
        m_state = snapshot;
        m_bidder = snapshot.phase == lord::LordPhase::Bidding ? snapshot.currentPlayerId : 0;
    }
    // CgLordCallMu: the next seat bids unless the bidding is over.
    void bid(uint32_t userId, uint32_t points)
    {
        m_state.setBid(userId, points);
        m_bidder = m_state.biddingOver() ? 0 : m_state.nextAfter(userId);
    }
    // CgLordGiveUpCallMu: the next seat bids unless all passed or it is over.
    void pass(uint32_t userId)
    {
        m_state.setGaveUpBid(userId);
        m_bidder = m_state.allPassed() || m_state.biddingOver() ? 0 : m_state.nextAfter(userId);
    }
    // The user the client shows the bid buttons to; 0 when nobody bids.
    uint32_t bidder() const { return m_bidder; }
    uint32_t highestBid() const { return m_state.highestBid; }

private:
    lord::LordGameState m_state;
    uint32_t m_bidder = 0;
};

}

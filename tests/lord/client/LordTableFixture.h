#pragma once
// The landlord client's table against a scripted game server
// (CardTableFixture), with three seats, the deal and the bidding.

#include "CardTableFixture.h"
#include "lord/client/CLordView.h"

#include "cardgame/commands/CardGameCommands.h"
#include "foundation/commands/CmUserInfoOp.h"
#include "foundation/commands/CommonCommands.h"
#include "lord/commands/CgCurGameInfo.h"
#include "lord/commands/LordCommands.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace lordtest {

constexpr uint32_t kOwn = 101, kNext = 102, kPrev = 103; // seats 0, 1, 2

using cardtest::Sent;
using RecordingSound = cardtest::RecordingSound;

class LordTableFixture : public cardtest::CardTableFixture<lord::CLordView> {
protected:
    void SetUp() override
    {
        openTable(kOwn, &registerLordCommands, 4, "lord");
    }

    void seatAll() { seatPlayers({kOwn, kNext, kPrev}); }

    // A deal: the own seat gets own (17 cards), the other seats hidden cards;
    // the table runs animateMs of it.
    void deal(const lord::CardList& own, uint32_t animateMs = 5000)
    {
        CgLordStart start;
        start.seatUserIds[0] = kOwn, start.seatUserIds[1] = kNext, start.seatUserIds[2] = kPrev;
        start.setSeatHand(0, own);
        lord::CardList hidden;
        for (int i = 0; i < 17; ++i)
            hidden.add(lord::kHiddenCard);
        start.setSeatHand(1, hidden);
        start.setSeatHand(2, hidden);
        deliver(start);
        advance(animateMs); // the deal animation (a step per 150 ms timer) and the sorted hand
    }

    // The seat bids first, bids 3 and becomes the landlord with three known bottom cards.
    void becomesLandlord(uint32_t userId)
    {
        CgLordFirstCallMu first;
        first.setUserId(userId);
        deliver(first);
        CgLordCallMu bid;
        bid.userId = userId, bid.bid = 3;
        deliver(bid);
        CgLordDecideLord decide;
        decide.landlordId = userId;
        decide.bottomCards = {lord::CCard{11, 1}, lord::CCard{12, 2}, lord::CCard{13, 3}};
        deliver(decide);
    }
    void nextSeatBecomesLandlord() { becomesLandlord(kNext); }

    static lord::CardList cards(std::initializer_list<std::pair<uint32_t, uint32_t>> list)
    {
        lord::CardList out;
        for (auto [v, s] : list)
            out.add(v, s);
        return out;
    }
    // 17 cards: 3..10 of hearts and spades, one small joker.
    static lord::CardList ownDeal()
    {
        lord::CardList out;
        for (uint32_t v = 3; v <= 10; ++v) {
            out.add(v, 1);
            out.add(v, 2);
        }
        out.add(16, 1);
        return out;
    }
};

}

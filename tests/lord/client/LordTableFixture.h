#pragma once
// The landlord client on the card clients' test table (CardTableFixture.h),
// with the landlord's deal and bidding preludes.

#include "lord/client/CLordView.h"

#include "CardTableFixture.h"

#include "cardgame/commands/CardGameCommands.h"
#include "foundation/commands/CmUserInfoOp.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/messaging/CzMessage.h"
#include "foundation/messaging/CzMsgChannel.h"
#include "lord/commands/CgCurGameInfo.h"
#include "lord/commands/LordCommands.h"
#include "platform/controls/MessageBox.h"
#include "platform/gfx/DeviceFactory.h"
#include "platform/os/Net.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace lordtest {

using cardtest::kNext;
using cardtest::kOwn;
using cardtest::kPrev;
using cardtest::Sent;

class LordTableFixture : public cardtest::CardTableFixture<lord::CLordView> {
protected:
    void registerGameCommands() override { registerLordCommands(); }

    // A deal: the own seat gets own (17 cards), the other seats hidden cards.
    void deal(const lord::CardList& own)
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
        advance(5000); // the deal animation (a step per 150 ms timer) and the sorted hand
    }

    // The next seat bids first, bids 3 and becomes the landlord with three known bottom cards.
    void nextSeatBecomesLandlord()
    {
        CgLordFirstCallMu first;
        first.setUserId(kNext);
        deliver(first);
        CgLordCallMu bid;
        bid.userId = kNext, bid.bid = 3;
        deliver(bid);
        CgLordDecideLord decide;
        decide.landlordId = kNext;
        decide.bottomCards = {lord::CCard{11, 1}, lord::CCard{12, 2}, lord::CCard{13, 3}};
        deliver(decide);
    }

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

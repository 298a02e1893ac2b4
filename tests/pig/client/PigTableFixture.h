#pragma once
// The pig client's table against a scripted game server (CardTableFixture),
// with four seats and the deal of a hand.

#include "CardTableFixture.h"
#include "pig/client/CPigView.h"

#include "cardgame/commands/CardGameCommands.h"
#include "foundation/commands/CmUserInfoOp.h"
#include "foundation/commands/CommonCommands.h"
#include "pig/commands/PigCommands.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace pigtest {

// Seats 0 to 3: the player, the next, the opposite and the previous seat.
constexpr uint32_t kOwn = 101, kNext = 102, kOpposite = 103, kPrev = 104;

using cardtest::Sent;

class PigTableFixture : public cardtest::CardTableFixture<pig::CPigView> {
protected:
    void SetUp() override
    {
        openTable(kOwn, &pig::registerPigCommands, 4, "pig");
    }

    void seatAll() { seatPlayers({kOwn, kNext, kOpposite, kPrev}, 10000); }

    // A deal: own cards for the player, as many hidden cards for the others;
    // the table runs animateMs of it.
    void deal(const pig::CardList& own, uint32_t mode = 0, uint32_t animateMs = 30 * 150 + 600)
    {
        pig::CgGameStart start;
        start.m_ruleMode = mode;
        start.m_userIds = {kOwn, kNext, kOpposite, kPrev};
        start.m_hands[0].assign(own);
        pig::CardList hidden;
        for (uint32_t i = 0; i < own.count(); ++i)
            hidden.add(pig::kHiddenCard);
        for (size_t s = 1; s < 4; ++s)
            start.m_hands[s].assign(hidden);
        deliver(start);
        advance(animateMs, 50); // the deal animation, then the sorted hand
    }

    // Every seat passes the showing.
    void passAllShows()
    {
        for (uint32_t u : {kOwn, kNext, kOpposite, kPrev}) {
            pig::CgGameShow pass;
            pass.m_userId = u;
            deliver(pass);
        }
    }

    // The server's word that it plays the player's seat from now on.
    void takeOverNotice()
    {
        pig::CgGameEntrust entrust;
        entrust.m_userId = kOwn;
        entrust.m_entrust = 1;
        deliver(entrust);
    }

    void discard(uint32_t user, const pig::CCard& card)
    {
        pig::CgGameDiscard d;
        d.m_userId = user;
        d.m_cards.assign(pig::CardList{card});
        deliver(d);
    }
};

}

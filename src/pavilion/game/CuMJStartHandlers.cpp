// A hand's start: win limits, dealer doubling, dice, wildcards and the deal.
#include "pavilion/game/CuMJHandlers.h"

#include "pavilion/game/CuMJRequest.h"

#include "foundation/core/CzLog.h"
#include "pavilion/commands/MjStartCommands.h"
#include "foundation/core/LogModules.h"

#include <algorithm>

namespace {
constexpr NzFoundation::CzLogCategory kStartLog =
    NzFoundation::logCategory(NzFoundation::LogArea::Mahjong, NzFoundation::LogModule::StartHandlers);
const NzFoundation::CzString kEmpty;
// Voices of the doubling choices: sit, pull, pull again.
constexpr uint8_t kDoublingVoice[3] = {62, 63, 64};
}

bool CuMJHandlers::onMjWinRuleLimit(CmMjWinRuleLimit& c, const CgMjRunContext&)
{
    table().handSetMinMultiplier(c.m_minMultiplier);
    table().handSetAllowedRules(c.m_ruleIds, 10);
    return true;
}

bool CuMJHandlers::onMJDoubleWeightBegin(CmMJDoubleWeightBegin& c, const CgMjRunContext&)
{
    NZ_TRACE(kStartLog, "CmMJDoubleWeightBegin ->hostId[%u],timeOutSec[%u] \n", c.m_hostId, c.m_timeOutSec);
    m_context.request->toAtrium_thrownMsg(3028, kEmpty, kEmpty);
    m_backStyleToggle ^= 1;
    table().setBackStyleAll(m_backStyleToggle == 0 ? 1 : 0);
    for (uint32_t id : m_context.seatUserIds)
        if (id != 0)
            m_context.request->getUserInfo(id, 5);
    table().showReconnectNotice(false);
    // The doubling clock runs six seconds short of the time-out, and not at all below that.
    table().startTurnClock(clockSeconds(c.m_timeOutSec, 2), 2);
    table().flashTaskbar();
    table().setDealerWallSide(c.m_hostId);
    // The dealer keeps the deal when the wind stays: nothing to decide. In a
    // match room nobody is offered a choice either. With nothing to press
    // neither the dialog nor the clock shows.
    const bool dealer = c.m_hostId == m_context.ownUserId;
    if (m_context.inMatchRoom() || (dealer && c.m_windCode == m_viewWindCode)) {
        table().hideDoubleWeight();
        table().hideTurnClock();
    } else if (dealer) {
        table().offerZuoZhuang();
    } else {
        table().offerLaZhuang();
    }
    table().setSeatWinds(c.m_windCode, m_context.ownSeatIndex());
    m_viewWindCode = c.m_windCode;
    m_context.dealerUserId = c.m_hostId;
    table().reset();
    ++m_context.handNumber;
    return true;
}

bool CuMJHandlers::onMJDoubleWeightOp(CmMJDoubleWeightOp& c, const CgMjRunContext&)
{
    NZ_TRACE(kStartLog, "CmMJDoubleWeightOp ->m_playerId[%u],doubleWeightType[%u],m_canContinue[%u] \n", c.m_playerId,
             c.m_doubleWeightType, c.m_canContinue);
    if (c.m_playerId == m_context.ownUserId) {
        if (c.m_canContinue == 1 && !m_context.inMatchRoom())
            table().offerZaiLa();
        else if (c.m_canContinue == 0)
            table().hideTurnClock();
    } else {
        uint8_t voice = c.m_doubleWeightType < 3 ? kDoublingVoice[c.m_doubleWeightType] : kDoublingVoice[0];
        table().speakCard(voice, m_context.playerMgr.isMale(c.m_playerId), m_context.seatIndexOf(c.m_playerId));
    }
    switch (c.m_doubleWeightType) {
    case 0: table().playZuoZhuangEffect(c.m_playerId); break;
    case 1: table().playLaZhuangEffect(c.m_playerId); break;
    case 2: table().playZaiLaYiXiaEffect(c.m_playerId); break;
    default: break;
    }
    return true;
}

bool CuMJHandlers::onMJDoubleWeightEnd(CmMJDoubleWeightEnd&, const CgMjRunContext&)
{
    table().showReconnectNotice(false);
    table().hideDoubleWeight();
    table().stopTurnClock();
    table().format();
    // format gives the dealer the turn.
    m_context.myTurn = m_context.dealerUserId == m_context.ownUserId;
    table().setTableState(2);
    return true;
}

bool CuMJHandlers::onShootDiceOp(CmShootDiceOp& c, const CgMjRunContext&)
{
    uint8_t throw1 = static_cast<uint8_t>(c.m_dice[0] + c.m_dice[1]);
    uint8_t throw2 = static_cast<uint8_t>(c.m_dice[2] + c.m_dice[3]);
    table().wallSetDice(throw1, throw2);
    table().diceThrow(1, throw1);
    table().diceThrow(2, throw2);
    return true;
}

bool CuMJHandlers::onWildCardOp(CmWildCardOp& c, const CgMjRunContext&)
{
    table().showWildcards(c.m_wildCard1, c.m_wildCard2);
    table().handSetWildcards(c.m_wildCard1, c.m_wildCard2);
    table().wallSetWildcard(c.m_wildCard1, c.m_dice3);
    table().diceThrow(3, c.m_dice3);
    return true;
}

bool CuMJHandlers::onDeliverCardsOp(CmDeliverCardsOp& c, const CgMjRunContext&)
{
    m_context.dealerUserId = c.m_hostId;
    // The codec refuses counts above the array; the hand takes at most 14.
    uint8_t n = std::min<uint8_t>(c.m_cardCount, 14);
    table().handAppendDeal(c.m_cards.data(), n);
    if (c.m_hostId == m_context.ownUserId)
        table().setTurnClock(c.m_timeOut, 3);
    return true;
}

// Play: draws, discards, claims and kongs.
#include "pavilion/game/CuMJHandlers.h"

#include "pavilion/game/CuMJRequest.h"

#include "foundation/core/CzLog.h"
#include "pavilion/commands/MjPlayCommands.h"

namespace {
const NzFoundation::CzLogCategory kPlayLog{7, 6};
constexpr uint8_t kFollowVoice = 65;
}

void CuMJHandlers::ownTileOffers(const char* who)
{
    uint8_t concealed[4], added[4];
    uint8_t n = table().handFindAnGangCards(concealed);
    uint8_t m = table().handFindPengGangCards(added);
    if (n > 4 || m > 4)
        n = m = 0; // a hand that reports more than it holds offers nothing
    if (n || m) {
        table().setKongCandidates(concealed, n, added, m);
        NZ_TRACE(kPlayLog, "%s ->hidden[%u] pengGang[%u]\n", who, n ? concealed[0] : 255u, m ? added[0] : 255u);
    }
    bool win = table().handIsHuPai();
    if (win) {
        table().offerHu();
        NZ_TRACE(kPlayLog, "%s ->Can Success and RuleId[%u] \n", who, table().handFiredRule());
    }
    if (table().isNoneSuccess())
        m_context.request->noneSuccess();
}

bool CuMJHandlers::onDeliverOneCard(CmDeliverOneCard& c, const CgMjRunContext&)
{
    NZ_TRACE(kPlayLog, "CmDeliverOneCard -->m_card[%u], timeOut[%u] \n", c.m_card, c.m_timeOut);
    table().handAddToHand(c.m_card);
    table().wallTakeOne();
    table().hideClaimDialogs();
    if (m_context.takeOverActive)
        return true; // the server plays for the player
    m_context.myTurn = true;
    table().startTurnClock(c.m_timeOut, 3);
    ownTileOffers("CmDeliverOneCard");
    return true;
}

bool CuMJHandlers::onDeliverOneCardToUser(CmDeliverOneCardToUser& c, const CgMjRunContext&)
{
    NZ_TRACE(kPlayLog, "CmDeliverOneCardToUser -> m_userId[%u] \n", c.m_value);
    m_context.myTurn = false;
    table().clearClaimVisible();
    if (auto rival = m_context.rivalOf(c.m_value))
        table().rivalDeliverOne(*rival);
    table().wallTakeOne();
    return true;
}

bool CuMJHandlers::onPlayOneCardOp(CmPlayOneCardOp& c, const CgMjRunContext&)
{
    NZ_TRACE(kPlayLog, "CmPlayOneCardOp -> user:[%u] play: %u\n", c.m_userId, c.m_card);
    table().handRestorePending();
    if (c.m_userId == m_context.ownUserId) {
        table().handPlayed(c.m_card);
        table().setLastDiscarder(0);
    } else if (auto rival = m_context.rivalOf(c.m_userId)) {
        table().rivalPlayOut(*rival, c.m_card);
        table().setLastDiscarder(static_cast<uint8_t>(*rival));
    }
    m_context.lastDiscarderId = c.m_userId;
    table().hideClaimDialogs();
    table().stopTurnClock();
    m_context.myTurn = false;
    return true;
}

bool CuMJHandlers::onChooseRuleFired(CmChooseRuleFired& c, const CgMjRunContext&)
{
    if (c.m_ruleType == 2)
        table().offerPengGang();
    else if (c.m_ruleType == 1)
        table().offerPeng();
    table().startTurnClock(c.m_timeOut, 4);
    NZ_TRACE(kPlayLog, "CmChooseRuleFired::run card[%u], timeout[%u] rule[%u]\n", c.m_card, c.m_timeOut, c.m_ruleType);
    return true;
}

bool CuMJHandlers::onCardPengOp(CmCardPengOp& c, const CgMjRunContext&)
{
    NZ_TRACE(kPlayLog, "CmCardPengOp::run card[%u], timeout[%u] useId[%u]\n", c.m_card, c.m_timeOut, c.m_userId);
    if (c.m_userId == m_context.ownUserId) {
        table().handPeng(c.m_card);
        m_context.myTurn = true;
        table().startTurnClock(c.m_timeOut, 3);
    } else {
        m_context.myTurn = false;
    }
    if (auto rival = m_context.rivalOf(c.m_userId))
        table().rivalPeng(*rival, c.m_card);
    table().playPengEffect(c.m_userId);
    table().cutDownOneOfOut();
    return true;
}

bool CuMJHandlers::onHidenGangCmdOp(CmHidenGangCmdOp& c, const CgMjRunContext&)
{
    table().handGang(c.m_gangCard);
    table().handAddToHand(c.m_newCard);
    table().wallTakeOneForGang();
    table().startTurnClock(c.m_expireSec, 3);
    table().playGangEffect(m_context.ownUserId);
    if (!m_context.takeOverActive)
        ownTileOffers("CmHidenGangCmdOp");
    return true;
}

bool CuMJHandlers::onVisiblePengGangCmdOp(CmVisiblePengGangCmdOp& c, const CgMjRunContext&)
{
    table().handGang(c.m_gangCard);
    table().handAddToHand(c.m_newCard);
    table().wallTakeOneForGang();
    table().startTurnClock(c.m_expireSec, 3);
    table().playGangEffect(m_context.ownUserId);
    if (!m_context.takeOverActive)
        ownTileOffers("CmVisiblePengGangCmdOp");
    return true;
}

bool CuMJHandlers::onVisibleCardGangCmdOp(CmVisibleCardGangCmdOp& c, const CgMjRunContext&)
{
    table().handGang(c.m_gangCard);
    table().handAddToHand(c.m_newCard);
    table().wallTakeOneForGang();
    table().startTurnClock(c.m_expireSec, 3);
    table().cutDownOneOfOut();
    table().playGangEffect(m_context.ownUserId);
    if (!m_context.takeOverActive) {
        // Kongs and a win, but no drawn-game test after this kong.
        uint8_t concealed[4], added[4];
        uint8_t n = table().handFindAnGangCards(concealed), m = table().handFindPengGangCards(added);
        if ((n || m) && n <= 4 && m <= 4)
            table().setKongCandidates(concealed, n, added, m);
        if (table().handIsHuPai())
            table().offerHu();
    }
    m_context.myTurn = true;
    return true;
}

bool CuMJHandlers::onOneHidenGangCmd(CmOneHidenGangCmd& c, const CgMjRunContext&)
{
    NZ_TRACE(kPlayLog, "CmOneHidenGangCmd ->m_playerId[%u],m_cardValue[%u] \n", c.m_playerId, c.m_cardValue);
    if (auto rival = m_context.rivalOf(c.m_playerId)) {
        table().rivalAnGang(*rival, c.m_cardValue);
        table().rivalDeliverOne(*rival);
    }
    table().wallTakeOneForGang();
    table().playGangEffect(c.m_playerId);
    return true;
}

bool CuMJHandlers::onOneVisiblePengGangCmd(CmOneVisiblePengGangCmd& c, const CgMjRunContext&)
{
    NZ_TRACE(kPlayLog, "CmOneVisiblePengGangCmd ->m_playerId[%u],m_cardValue[%u] \n", c.m_playerId, c.m_cardValue);
    if (auto rival = m_context.rivalOf(c.m_playerId)) {
        table().rivalMingGang(*rival, c.m_cardValue);
        table().rivalDeliverOne(*rival);
    }
    table().wallTakeOneForGang();
    table().playGangEffect(c.m_playerId);
    return true;
}

bool CuMJHandlers::onOneVisibleCardGangCmd(CmOneVisibleCardGangCmd& c, const CgMjRunContext&)
{
    NZ_TRACE(kPlayLog, "CmOneVisibleCardGangCmd ->m_playerId[%u],m_gangCard[%u] \n", c.m_playerId, c.m_cardValue);
    if (auto rival = m_context.rivalOf(c.m_playerId)) {
        table().rivalMingGang(*rival, c.m_cardValue);
        table().rivalDeliverOne(*rival);
    }
    table().wallTakeOneForGang();
    table().cutDownOneOfOut();
    table().playGangEffect(c.m_playerId);
    return true;
}

bool CuMJHandlers::onHostFollow(CmHostFollow&, const CgMjRunContext&)
{
    NZ_TRACE(kPlayLog, "CmHostFollow -> \n");
    uint32_t who = m_context.lastDiscarderId;
    table().speakCard(kFollowVoice, m_context.playerMgr.isMale(who), m_context.seatIndexOf(who));
    return true;
}

bool CuMJHandlers::onFailToSuccessFlag(CmFailToSuccessFlag& c, const CgMjRunContext&)
{
    NZ_TRACE(kPlayLog, "CmFailToSuccessFlag::run() fail id [%u] \n", c.m_value);
    if (c.m_value == m_context.ownUserId) {
        table().handDisableWinCheck();
        table().barSetFailed(true);
    } else if (auto rival = m_context.rivalOf(c.m_value)) {
        table().rivalSetFailed(*rival);
    }
    table().playXiangGongEffect(c.m_value);
    return true;
}

// Play: draws, discards, claims and kongs.
#include "pavilion/game/CuMJHandlers.h"

#include "pavilion/game/CuMJRequest.h"

#include "foundation/core/CzLog.h"
#include "pavilion/commands/MjPlayCommands.h"
#include "foundation/core/LogModules.h"

namespace {
constexpr NzFoundation::CzLogCategory kPlayLog =
    NzFoundation::logCategory(NzFoundation::LogArea::Mahjong, NzFoundation::LogModule::PlayHandlers);
constexpr uint8_t kFollowVoice = 65;
}

// Looks through the player's hand after it has gained a tile and offers kongs and a win, which can
// both be open at once. The tile must already be in the hand when this is called.
void CuMJHandlers::ownTileOffers(const char* who, bool drawnGameTest)
{
    uint8_t concealed[4], added[4];
    uint8_t n = table().handFindAnGangCards(concealed);
    uint8_t m = table().handFindPengGangCards(added);
    if (n > 4 || m > 4)
        n = m = 0; // a hand that reports more than it holds offers nothing
    // Both lists go over in one call, so one of them may be empty; the log then prints 255 in
    // place of its first tile.
    if (n || m) {
        table().setKongCandidates(concealed, n, added, m);
        NZ_TRACE(kPlayLog, "%s ->hidden[%u] pengGang[%u]\n", who, n ? concealed[0] : 255u, m ? added[0] : 255u);
    }
    bool win = table().handIsHuPai();
    if (win) {
        table().offerHu();
        NZ_TRACE(kPlayLog, "%s ->Can Success and RuleId[%u] \n", who, table().handFiredRule());
    }
    // Reports a drawn game only if the caller asked for the test and the table agrees.
    if (drawnGameTest && table().isNoneSuccess())
        m_context.request->noneSuccess();
}

// The player's own draw. The hand and the wall are updated even under take-over; only the turn,
// the clock and the offers are left out then.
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
    // Runs after handAddToHand, so the drawn tile counts towards the offers.
    ownTileOffers("CmDeliverOneCard", true);
    return true;
}

// Another player's draw: the command names the player but no tile. The wall shrinks by one even if
// the id matches no rival.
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

// Applies a discard by anyone and closes the turn: claim dialogs go, the clock stops and myTurn
// drops.
bool CuMJHandlers::onPlayOneCardOp(CmPlayOneCardOp& c, const CgMjRunContext&)
{
    NZ_TRACE(kPlayLog, "CmPlayOneCardOp -> user:[%u] play: %u\n", c.m_userId, c.m_card);
    table().handRestorePending();
    if (c.m_userId == m_context.ownUserId) {
        table().handPlayed(c.m_card);
        // 0 stands for the player himself; a rival is stored under his own number.
        table().setLastDiscarder(0);
    } else if (auto rival = m_context.rivalOf(c.m_userId)) {
        table().rivalPlayOut(*rival, c.m_card);
        table().setLastDiscarder(static_cast<uint8_t>(*rival));
    }
    // Kept for onHostFollow, whose command is not read for a player.
    m_context.lastDiscarderId = c.m_userId;
    table().hideClaimDialogs();
    table().stopTurnClock();
    m_context.myTurn = false;
    return true;
}

// Rule 2 offers both peng and gang, rule 1 only peng. Any other value offers nothing, but the
// claim clock, type 4, still starts.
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

// A peng brings no new tile. For the player it opens his turn with the discard clock; for anyone
// else it ends his turn.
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
    // Called because a peng always uses a discard; kongs make this call only when they were
    // claimed.
    table().cutDownOneOfOut();
    return true;
}

// Shared by the player's three kinds of kong. The kong is laid down first, then the replacement
// tile joins the hand, so the offers at the end see the hand as it now is.
void CuMJHandlers::ownKong(const CmMjKongReplyLayout& c, bool claimed, const char* who)
{
    NZ_TRACE(kPlayLog, "%s ->m_gangCard[%u],m_expireSec[%u],m_newCard[%u] \n", who, c.m_gangCard, c.m_expireSec,
             c.m_newCard);
    table().handGang(c.m_gangCard);
    table().handAddToHand(c.m_newCard);
    table().wallTakeOneForGang();
    table().startTurnClock(c.m_expireSec, 3);
    if (claimed)
        table().cutDownOneOfOut();
    table().playGangEffect(m_context.ownUserId);
    // Under take-over the tiles and the clock are updated, but nothing is offered.
    if (m_context.takeOverActive)
        return;
    // A kong on a discard offers kongs and a win, but no drawn game.
    ownTileOffers(who, !claimed);
}

// A concealed kong uses no discard, so claimed is false and the drawn game test is made.
bool CuMJHandlers::onHidenGangCmdOp(CmHidenGangCmdOp& c, const CgMjRunContext&)
{
    ownKong(c, false, "CmHidenGangCmdOp");
    return true;
}

bool CuMJHandlers::onVisiblePengGangCmdOp(CmVisiblePengGangCmdOp& c, const CgMjRunContext&)
{
    ownKong(c, false, "CmVisiblePengGangCmdOp");
    return true;
}

// A claim comes outside the player's own turn, so myTurn has to be raised here; the other two
// kongs do not set it.
bool CuMJHandlers::onVisibleCardGangCmdOp(CmVisibleCardGangCmdOp& c, const CgMjRunContext&)
{
    ownKong(c, true, "CmVisibleCardGangCmdOp");
    m_context.myTurn = true;
    return true;
}

// The counterpart of ownKong for the other players. The rival's kong is shown as concealed or
// open, then he draws a replacement whose tile is not known here. The wall and the effect follow
// even if the id matches no rival.
void CuMJHandlers::otherKong(uint32_t playerId, uint8_t tile, bool concealed, bool claimed)
{
    if (auto rival = m_context.rivalOf(playerId)) {
        if (concealed)
            table().rivalAnGang(*rival, tile);
        else
            table().rivalMingGang(*rival, tile);
        table().rivalDeliverOne(*rival);
    }
    table().wallTakeOneForGang();
    if (claimed)
        table().cutDownOneOfOut();
    table().playGangEffect(playerId);
}

// Concealed and not claimed: shown through rivalAnGang, and no discard is taken away.
bool CuMJHandlers::onOneHidenGangCmd(CmOneHidenGangCmd& c, const CgMjRunContext&)
{
    NZ_TRACE(kPlayLog, "CmOneHidenGangCmd ->m_playerId[%u],m_cardValue[%u] \n", c.m_playerId, c.m_cardValue);
    otherKong(c.m_playerId, c.m_cardValue, true, false);
    return true;
}

bool CuMJHandlers::onOneVisiblePengGangCmd(CmOneVisiblePengGangCmd& c, const CgMjRunContext&)
{
    NZ_TRACE(kPlayLog, "CmOneVisiblePengGangCmd ->m_playerId[%u],m_cardValue[%u] \n", c.m_playerId, c.m_cardValue);
    otherKong(c.m_playerId, c.m_cardValue, false, false);
    return true;
}

// The only one of the three that passes claimed as true, so a discard is taken away as well.
bool CuMJHandlers::onOneVisibleCardGangCmd(CmOneVisibleCardGangCmd& c, const CgMjRunContext&)
{
    NZ_TRACE(kPlayLog, "CmOneVisibleCardGangCmd ->m_playerId[%u],m_gangCard[%u] \n", c.m_playerId, c.m_cardValue);
    otherKong(c.m_playerId, c.m_cardValue, false, true);
    return true;
}

// Speaks for whoever discarded last, with that player's voice and seat, so it relies on
// onPlayOneCardOp having stored the id.
bool CuMJHandlers::onHostFollow(CmHostFollow&, const CgMjRunContext&)
{
    NZ_TRACE(kPlayLog, "CmHostFollow -> \n");
    uint32_t who = m_context.lastDiscarderId;
    table().speakCard(kFollowVoice, m_context.playerMgr.isMale(who), m_context.seatIndexOf(who));
    return true;
}

// Marks a player as failed. For the player himself the win check of his hand is switched off too;
// a rival is only marked. The effect plays for the given id in either case.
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

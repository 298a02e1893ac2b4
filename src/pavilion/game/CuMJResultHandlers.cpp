// A hand's results, automatic play and the table's extras.
#include "pavilion/game/CuMJHandlers.h"

#include "pavilion/game/CuMJRequest.h"

#include "foundation/core/CzLog.h"
#include "pavilion/commands/MjResultCommands.h"
#include "foundation/core/LogModules.h"

namespace {
constexpr NzFoundation::CzLogCategory kResultLog =
    NzFoundation::logCategory(NzFoundation::LogArea::Mahjong, NzFoundation::LogModule::ResultHandlers);
// The hand's start asks with mask 5, which includes this bit.
constexpr uint32_t kWealthMask = 4;
}

// Ends the hand locally before showing the win: the clock stops and the turn is withdrawn, then
// the tiles are laid open. The turn is decided anew in onMJDoubleWeightEnd.
bool CuMJHandlers::onMJGameSuccessOp(CmMJGameSuccessOp& c, const CgMjRunContext&)
{
    NZ_TRACE(kResultLog, "CmMJGameSuccessOp ->m_winerId[%u],m_ruleId[%u],m_appendFlag[%u] \n", c.m_winerId,
             c.m_ruleId, c.m_appendFlag);
    table().stopTurnClock();
    m_context.myTurn = false;
    table().handShowAllCard();
    // A seat id of 0 is an empty chair and is skipped. The requests carry no callback and their
    // results are ignored, so a failed one does not hold up the effects below.
    for (uint32_t id : m_context.seatUserIds)
        if (id != 0)
            m_context.request->getUserInfo(id, kWealthMask);
    table().playHuEffect(c.m_winerId);
    table().handSpeakWin(c.m_winerId, c.m_ruleId, c.m_appendFlag);
    return true;
}

// The ending without a winner: the same closing steps as a win, but no winner's voice.
bool CuMJHandlers::onNoneSuccessOp(CmNoneSuccessOp&, const CgMjRunContext&)
{
    NZ_TRACE(kResultLog, "CmNoneSuccessOp -> \n");
    table().playLiuJuEffect();
    table().stopTurnClock();
    m_context.myTurn = false;
    table().handShowAllCard();
    for (uint32_t id : m_context.seatUserIds)
        if (id != 0)
            m_context.request->getUserInfo(id, kWealthMask);
    return true;
}

// Entries are matched by user id, not by their order, so the sender may list the rivals in any
// sequence. An id that fits no rival's seat is passed over.
bool CuMJHandlers::onMJShowOthersCards(CmMJShowOthersCards& c, const CgMjRunContext&)
{
    for (int i = 0; i < 3; ++i) {
        uint32_t id = c.m_userIds[i];
        // Each entry owns 14 consecutive tiles: entry 0 starts at 0, entry 1 at 14 and entry 2 at
        // 28, so m_cards must hold 42.
        const uint8_t* tiles = c.m_cards + 14 * i;
        // Separate tests: two empty seats (both 0) show the entry at both.
        if (id == m_context.leftUserId())
            table().rivalShowCards(MjRival::Left, tiles, 14);
        if (id == m_context.frontUserId())
            table().rivalShowCards(MjRival::Front, tiles, 14);
        if (id == m_context.rightUserId())
            table().rivalShowCards(MjRival::Right, tiles, 14);
    }
    table().hideClaimDialogs();
    return true;
}

bool CuMJHandlers::onGameRecordList(CmGameRecordList& c, const CgMjRunContext&)
{
    table().setRecordList(c);
    return true;
}

// Changes the table's display and the context's flag together; the three take-over handlers below
// all go through here.
void CuMJHandlers::takeOver(bool on)
{
    table().setTakeOver(on, false);
    m_context.takeOverActive = on;
}

// A refusal is not a no-op: 1 switches automatic play off, whatever it was before, while 2 leaves
// it alone.
bool CuMJHandlers::onRequestTakeOverOp(CmRequestTakeOverOp& c, const CgMjRunContext&)
{
    // 0 granted, 1 refused; other results change nothing.
    if (c.m_result <= 1)
        takeOver(c.m_result == 0);
    return true;
}

// Result 3 switches automatic play on again, even if the client held it to be off.
bool CuMJHandlers::onReleaseTakeOverOp(CmReleaseTakeOverOp& c, const CgMjRunContext&)
{
    // 2 released, 3 still taken over; other results change nothing.
    if (c.m_result == 2 || c.m_result == 3)
        takeOver(c.m_result == 3);
    return true;
}

bool CuMJHandlers::onObligateTakeOver(CmObligateTakeOver&, const CgMjRunContext&)
{
    // There is no result to weigh here: the message's arrival alone switches automatic play on.
    takeOver(true);
    return true;
}

bool CuMJHandlers::onRetrieveHistoryRecordListOp(CmRetrieveHistoryRecordListOp& c, const CgMjRunContext&)
{
    NZ_TRACE(kResultLog, "[debug]CmRetrieveHistoryRecordListOp::m_row[%d], m_col[%d], m_setNum[%d]\n", c.rowCount(),
             c.playerCount(), c.rowCount());
    table().setHistory(c);
    return true;
}

bool CuMJHandlers::onSlangMsgCmdOp(CmSlangMsgCmdOp& c, const CgMjRunContext&)
{
    // A rival's phrase is handed over with its text and index. For a sender who is no rival, such
    // as the player, only the voice is played and the text is unused; isMale gives false for an
    // unknown id, so that voice is female.
    if (auto rival = m_context.rivalOf(c.m_userId)) {
        table().rivalSlang(*rival, c.m_text.text(), c.m_index);
        return true;
    }
    table().playSlang(m_context.playerMgr.isMale(c.m_userId), m_context.seatIndexOf(c.m_userId), c.m_index);
    return true;
}

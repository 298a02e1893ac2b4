/*
 * Joins the tiles of the base table to the dialogs: an event goes to the base first and then to
 * m_dialogs, so the dialogs follow a table that is already updated. The context from attachContext
 * supplies the own user, the turn flag and the request, and code that needs it tests for null.
 * discardSlot sends the player's discard and keeps the hand and the turn flag in step with the
 * outcome.
 */
#include "pavilion/ui/CuMJDialogTable.h"

#include "pavilion/game/CuMJGameContext.h"
#include "pavilion/game/CuMJRequest.h"

#include "pavilion/commands/MjTableStateCommands.h"

#include "foundation/core/CzLog.h"
#include "foundation/core/LogModules.h"

namespace {
constexpr NzFoundation::CzLogCategory kTableLog =
    NzFoundation::logCategory(NzFoundation::LogArea::Mahjong, NzFoundation::LogModule::TableView);
}

CuMJDialogTable::CuMJDialogTable(platform::window::Window* frame)
{
    m_dialogs.setFrame(frame);
    if (frame)
        attachWindows(*frame);
    // 退出 before a hand: the windows' owner hides the table until the next seat.
    m_dialogs.setLeaveHook([this] { hideFrame(); });
    // The control bar's chat buttons show and hide the side table's chat
    // pane, and follow what the windows' owner wants of it (a close from the
    // window manager is a hide too); the owner has the pane up with the table.
    m_dialogs.setChatPaneHook([this](bool show) { showChatWindow(show); },
                              [this] { return windows().paneWanted(CuMJTableWindows::Pane::Chat); });
    // The hook reads m_context when it is called, so it can be set before a context is attached;
    // without one nothing is spoken.
    m_dialogs.setVoiceHook([this](uint8_t voice) {
        if (m_context)
            speakCard(voice, m_context->playerMgr.isMale(m_context->ownUserId), m_context->ownSeatIndex());
    });
}

bool CuMJDialogTable::preTranslateMessage(platform::window::Message& message)
{
    // The base sees each message first, the right button too; its answer is then overridden to
    // true for the right button unless input is blocked.
    const bool taken = Base::preTranslateMessage(message);
    const bool rightButton =
        message.id == platform::window::MsgRButtonDown || message.id == platform::window::MsgRButtonUp;
    return (rightButton && !m_dialogs.inputBlocked()) || taken;
}

void CuMJDialogTable::attachContext(CuMJGameContext* context)
{
    m_context = context;
    setContext(context);
    m_dialogs.setContext(context);
}

void CuMJDialogTable::reset()
{
    Base::reset();
    m_dialogs.reset();
}

void CuMJDialogTable::resetWhenOneQuit()
{
    Base::resetWhenOneQuit();
    m_dialogs.resetWhenOneQuit();
    // The hand number and the take-over flag live in the context, so resetting the views does not
    // clear them.
    if (m_context) {
        m_context->handNumber = 0;
        m_context->takeOverActive = false;
    }
}

void CuMJDialogTable::setIdAndLoopNum(uint32_t dealer, const uint32_t* seats, uint16_t wind, uint16_t hand)
{
    // Clears tiles and dialogs before the new seats are set. The call is virtual, so a derived
    // table's reset runs here as well.
    reset();
    Base::setIdAndLoopNum(dealer, seats, wind, hand);
    // Stays 0 when the own user is in no seat. With seats {7, 9, 4, 2} and own id 4 it becomes 2.
    uint8_t ownSeat = 0;
    if (m_context)
        for (uint8_t i = 0; i < 4; ++i)
            if (seats[i] == m_context->ownUserId)
                ownSeat = i;
    m_dialogs.setIdAndLoopNum(wind, ownSeat);
}

void CuMJDialogTable::setSeatWinds(uint16_t wind, uint8_t ownSeat)
{
    Base::setSeatWinds(wind, ownSeat);
    m_dialogs.setSeatWinds(wind, ownSeat);
}

void CuMJDialogTable::startTurnClock(uint16_t seconds, uint8_t type)
{
    Base::startTurnClock(seconds, type);
    m_dialogs.startTurnClock(seconds, type);
    flashTaskbar();
}

void CuMJDialogTable::format()
{
    Base::format();
    // The dealer has the first turn, so myTurn is set only for him; without a context this is
    // false.
    const bool ownDealer = m_context && m_context->dealerUserId == m_context->ownUserId;
    if (m_context)
        m_context->myTurn = ownDealer;
    m_dialogs.afterFormat(ownDealer);
}

void CuMJDialogTable::setDiceWildWhenDoubleWeight(const uint8_t* dice, uint8_t throw3, uint8_t w1, uint8_t w2)
{
    Base::setDiceWildWhenDoubleWeight(dice, throw3, w1, w2);
    m_dialogs.showWildcards(w1, w2);
    m_dialogs.reconnectNotice().SetVisible(false);
}

void CuMJDialogTable::setDiceWildAndCardRemoveOnTable(const uint8_t* dice, uint8_t throw3, uint8_t w1, uint8_t w2,
                                                      uint8_t fromStart, uint8_t fromEnd)
{
    Base::setDiceWildAndCardRemoveOnTable(dice, throw3, w1, w2, fromStart, fromEnd);
    m_dialogs.showWildcards(w1, w2);
    m_dialogs.wildcardPanel().SetVisible(true);
}

void CuMJDialogTable::setAllCardsAndSigh(const CmRetrieveCurrMJSetInfoOp& snapshot)
{
    Base::setAllCardsAndSigh(snapshot);
    // Back on the table in the middle of his own turn: the player discards at once.
    if (m_context && tableState() == 2 && snapshot.m_currentPlayerId == m_context->ownUserId)
        discardSlot(hand().lastPlainIndex(), "CuMJGameTableView::setAllCardsAndSigh()->PlayingCard fail,playingBack.  \n");
    m_dialogs.reconnectNotice().SetVisible(false);
    NZ_TRACE(kTableLog, "CuMJGameTableView::setAllCardsAndSigh()-> End \n");
}

bool CuMJDialogTable::discardSlot(uint8_t slot, const char* failLog)
{
    // The slot limit also guards the read of cards() below.
    if (!m_context || !m_context->myTurn || slot >= CuMJCardsInHand::kSlots)
        return false;
    // Read before playOut changes the hand; the request needs the tile, not the slot.
    const uint8_t tile = hand().cards()[slot];
    // Cleared before sending, so a second discard is refused while the first waits for its echo.
    m_context->myTurn = false;
    hand().playOut(slot);
    // The server's echo of the discard confirms it.
    if (!m_context->request || !m_context->request->playOneCardOut(tile, nullptr, 4)) {
        // Undoes both steps, the turn and the pending tile, so the player can try again.
        m_context->myTurn = true;
        hand().takeBackPending();
        NZ_TRACE(kTableLog, "%s", failLog);
        return false;
    }
    return true;
}

void CuMJDialogTable::setTakeOver(bool on, bool forced)
{
    Base::setTakeOver(on, forced);
    m_dialogs.setTakeOver(on, forced);
    // A forced take-over counts even when on is false.
    if (m_context)
        m_context->takeOverActive = on || forced;
}

void CuMJDialogTable::showStartButton(bool show)
{
    Base::showStartButton(show);
    // Passing show twice means true brings up the button, not the OK mark, and false hides the
    // dialog.
    m_dialogs.startDialog().setBtnVisible(show, show);
}

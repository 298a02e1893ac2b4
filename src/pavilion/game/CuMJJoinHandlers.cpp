// Joining, verifying, reconnecting and leaving the table.
#include "pavilion/game/CuMJHandlers.h"

#include "pavilion/game/CuMJRequest.h"

#include "foundation/commands/CmUserInfoOp.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/core/CzLog.h"
#include "pavilion/commands/MjStartCommands.h"
#include "pavilion/commands/MjTableStateCommands.h"
#include "foundation/core/LogModules.h"

#include <utility>

namespace {
constexpr NzFoundation::CzLogCategory kJoinLog =
    NzFoundation::logCategory(NzFoundation::LogArea::Mahjong, NzFoundation::LogModule::JoinHandlers);
// Handed to joinGame together with the callback. When a join times out, cmdCallBack returns at
// once, so nothing in this class sends the join again for that reason.
constexpr uint32_t kJoinTimeoutSeconds = 127;
// The server asked to join again (3016): a moment later.
constexpr uint32_t kJoinRetryMs = 2000;
// Fills both text arguments of the 2008 notices that go to the lobby from here.
const NzFoundation::CzString kEmpty;
}

// The hooks may be left empty, since each is tested before it is called. Without the pause hook a
// join retry goes out at once instead of after the wait.
CuMJHandlers::CuMJHandlers(CuMJGameContext& context, Hooks hooks) : m_context(context), m_hooks(std::move(hooks)) {}

// Clock types other than 2, 3 and 4 keep the full time: 15 seconds give 9 on type 2, 13 on type 3,
// 14 on type 4 and 15 on type 1.
uint16_t CuMJHandlers::clockSeconds(uint16_t timeout, uint8_t clockType)
{
    // The doubling clock shows six seconds less, the discard clock two, the
    // claim clock one; a shorter time-out leaves the clock nothing, not a wrap.
    uint16_t less = clockType == 2 ? 6 : clockType == 3 ? 2 : clockType == 4 ? 1 : 0;
    // Equality also yields 0: with type 2 a time-out of 6 gives 0 and 7 gives 1. Without the test,
    // 3 less 6 would be cast to 65533.
    return timeout > less ? static_cast<uint16_t>(timeout - less) : 0;
}

// Tries the command types one after another and returns true once one has taken the command, false
// if the caller must look further. The comma expressions run a void handler and then yield true.
// fromPipe matters only for the quit and the leave-server order, which pass through untaken when
// they come from elsewhere.
bool CuMJHandlers::handleShared(NzMessaging::CzCommand& command, uint32_t headerUserId, bool fromPipe)
{
    if (auto* c = dynamic_cast<CmSrvInfo*>(&command))
        return srvInfo(*c), true;
    if (auto* c = dynamic_cast<CmJoinGameCmd*>(&command))
        return joinOrder(*c, headerUserId), true;
    if (auto* c = dynamic_cast<CmJoinGameCmdOp*>(&command)) {
        // A seat list that answers nobody's join: someone else's seat change.
        NZ_TRACE(kJoinLog, "CmJoinGameCmdOp ->Host[%u], South[%u], West[%u], North[%u] \n", c->m_seats[0],
                 c->m_seats[1], c->m_seats[2], c->m_seats[3]);
        if (c->m_userId == m_context.ownUserId)
            table().showStartButton(true);
        m_context.updataPlayersArrayInfo(c->m_seats);
        m_context.waitingVerify = true;
        return true;
    }
    if (auto* c = dynamic_cast<CmUserInfoOp*>(&command))
        return userInfo(*c), true;
    if (auto* c = dynamic_cast<CmUserLeaveThisTable*>(&command))
        return userLeft(*c), true;
    // Arriving here it answers no join, so only the two ids are stored. The reconnect request
    // itself goes out from needReconnect, which handles the same command as a join reply.
    if (auto* c = dynamic_cast<CmNeedReconnect*>(&command)) {
        m_context.chatRoomId = c->value2;
        m_context.locationId = c->value1;
        return true;
    }
    if (auto* c = dynamic_cast<CmThrownMsg*>(&command))
        return thrownMsg(*c), true;
    if (dynamic_cast<CmQuitGame*>(&command) && fromPipe) {
        // Before a hand the server's notice of the player's leave, which
        // answers the quit, takes the table off the screen.
        if (!m_context.gameInProgress) {
            // Only the request goes out here. The seat is given up and the frame hidden later,
            // when userLeft receives the notice and calls leaveOwnSeat.
            m_context.request->QuitGame();
        } else {
            // During a hand no quit is sent to the server: the lobby gets a 2008 and the frame is
            // closed.
            m_context.request->toAtrium_thrownMsg(2008, kEmpty, kEmpty);
            table().closeFrame();
        }
        return true;
    }
    if (dynamic_cast<CmUserLeaveGameServer*>(&command) && fromPipe) {
        // A table the player has seen comes forward for its end; one never
        // shown (the order came before the server's first start request)
        // ends unseen.
        if (m_context.frameShown)
            table().showFrame(true);
        if (m_context.gameInProgress)
            m_context.request->toAtrium_thrownMsg(2008, kEmpty, kEmpty);
        table().closeFrame();
        return true;
    }
    // The answer to leaveGameSever. It has an effect only while a switch begun in srvInfo is
    // pending; otherwise it is taken and dropped.
    if (dynamic_cast<CmUserLeaveGameServerOp*>(&command)) {
        if (!m_context.serverSwitchPending)
            return true;
        // The next connection must start as if no join had been made. With joinSent down,
        // joinOrder only stores a seat, and with joinAnswered down (below), onConnected is free to
        // send the join.
        m_context.joinSent = false;
        m_context.reconnectDialogEnabled = false;
        if (m_hooks.closeChannelQuietly)
            m_hooks.closeChannelQuietly();
        NZ_TRACE(kJoinLog, "CmUserLeaveGameServerOp::run()->ChannelToMJGame has be clozed. \n");
        m_context.joinAnswered = false;
        // Ends the switch. While the flag was up, joinOrder only stored its seat and userLeft
        // ignored the player's own leave notices.
        m_context.serverSwitchPending = false;
        return true;
    }
    return false;
}

// Takes a new game server address. During a hand it is refused with a 2008; before any join the
// address is simply replaced; after a join the old server has to be left first, and the
// CmUserLeaveGameServerOp branch of handleShared completes the switch.
void CuMJHandlers::srvInfo(CmSrvInfo& c)
{
    NZ_TRACE(kJoinLog, "CmSrvInfo::run()-->start \n");
    if (m_context.gameInProgress) {
        m_context.request->toAtrium_thrownMsg(2008, kEmpty, kEmpty);
        return;
    }
    // The same address and port again must not disturb a running join or seat, so this returns
    // before any flag changes.
    if (c.m_srvAddress == m_context.serverAddress && c.srvPort == m_context.serverPort)
        return;
    if (!m_context.joinSent) {
        m_context.serverAddress = c.m_srvAddress;
        m_context.serverPort = c.srvPort;
        m_context.reconnectDialogEnabled = false;
        m_context.joinSent = false;
        m_context.joinAnswered = false;
    } else {
        // Raised before the requests go out, because the answer to the leave is acted on only
        // while this flag is set.
        m_context.serverSwitchPending = true;
        m_context.serverAddress = c.m_srvAddress;
        m_context.serverPort = c.srvPort;
        // A held seat is quit before the server is left; a locationId of 0 means there is none to
        // quit.
        if (m_context.locationId != 0)
            m_context.request->QuitGame();
        m_context.request->leaveGameSever();
    }
    // Reached by both branches. In a switch the hook gets the new address right after the leave
    // request, not after its answer.
    if (m_hooks.setServer)
        m_hooks.setServer(m_context.serverAddress, m_context.serverPort);
    NZ_TRACE(kJoinLog, "CmSrvInfo::run()-->end\n");
}

// Reads the seat, index and check string from the context at the moment of sending, so a delayed
// retry asks for whatever seat is stored by then. The request is given the address of a member, so
// this object must outlive a join that still waits for its reply.
void CuMJHandlers::sendJoin()
{
    m_context.request->joinGame(m_context.ownUserId, m_context.locationId, m_context.joinIndex,
                                m_context.joinCheckString, &m_joinCallback, kJoinTimeoutSeconds);
}

// Sends the stored join on a new connection. An already answered join is not repeated; srvInfo,
// joinOrder and the end of a server switch clear joinAnswered when a new one is due.
void CuMJHandlers::onConnected()
{
    // Without a seat the old ticket would only be refused again and again.
    if (!m_context.joinAnswered && holdsOrSeeksSeat()) {
        sendJoin();
        m_context.reconnectDialogEnabled = true;
    }
}

// Handles the lobby's order to sit at a chair. Depending on the state it is refused (hand in
// progress), only stored (no join sent yet or a switch pending), ignored (same chair), or carried
// out at once, after quitting the old chair if there was one.
void CuMJHandlers::joinOrder(CmJoinGameCmd& c, uint32_t headerUserId)
{
    // The check string is the seat ticket: it is never logged.
    NZ_TRACE(kJoinLog, "CmJoinGameCmd::m_nChairId[%u], m_index[%u]\n", c.m_nChairId, c.m_index);
    // Kept aside because store() overwrites locationId, and the old value decides below whether a
    // seat must be quit.
    uint32_t oldLocation = m_context.locationId;
    // Integer division drops the last four digits: chair 120034 gives 12.
    m_context.roomLocationId = c.m_nChairId / 10000;
    if (m_context.gameInProgress) {
        m_context.request->toAtrium_thrownMsg(2008, kEmpty, kEmpty);
        return;
    }
    // Copies the order into the fields sendJoin reads. Only the low byte of the index is kept, so
    // 300 would become 44.
    auto store = [&] {
        m_context.ownUserId = headerUserId;
        m_context.joinIndex = c.m_index & 0xFF;
        m_context.joinCheckString = c.m_checkString;
        m_context.locationId = c.m_nChairId;
    };
    // No join is sent on this path; onConnected sends the stored seat once the channel is up.
    if (m_context.serverSwitchPending || !m_context.joinSent) {
        store();
        return;
    }
    // A repeated order for the chair already held or asked for changes nothing, and its index and
    // check string are not stored either.
    if (oldLocation == c.m_nChairId)
        return;
    // The old chair is quit before the new one is asked for. Clearing joinAnswered lets
    // onConnected send the new join again if the channel has to be connected anew before the
    // answer.
    if (oldLocation != 0) {
        m_context.request->QuitGame();
        m_context.joinAnswered = false;
    }
    // Must come before sendJoin, which takes its arguments from the context.
    store();
    sendJoin();
}

// Sorts the reply to the join by its type. Other reply types are ignored, and the result is true
// on every path.
bool CuMJHandlers::JoinCallback::cmdCallBack(uint32_t, NzMessaging::CzCommand* command, uint32_t,
                                             NzMessaging::CzMsgChannel*, bool timedOut)
{
    // Time-outs arrive on the timer thread and change nothing.
    if (timedOut || !command)
        return true;
    if (auto* c = dynamic_cast<CmJoinGameCmdOp*>(command))
        m_owner.joinReply(*c);
    else if (auto* c = dynamic_cast<CmNeedReconnect*>(command))
        m_owner.needReconnect(*c);
    else if (auto* c = dynamic_cast<CmThrownMsg*>(command))
        m_owner.joinRefused(*c);
    return true;
}

// Stores the room and brings the chat in line with it. Room 0 means no chat: the chat is disabled
// and no connection is made.
void CuMJHandlers::setChat(uint32_t room)
{
    m_context.chatRoomId = room;
    table().setChatEnabled(room != 0);
    if (room != 0)
        table().connectChat(room);
}

// Handles a seat list that answers the join. When it names the player himself, the remains of an
// earlier hand are cleared first, the lobby is told and the chair is stored; in every case the
// seats, chat and player list are refreshed and verification is awaited.
void CuMJHandlers::joinReply(CmJoinGameCmdOp& c)
{
    // frameShown goes up with the first CmWaitVerifyRequest; until then the frame stays minimised,
    // except in match rooms, where the next step brings it up.
    if (!m_context.frameShown)
        table().minimiseFrame();
    if (m_context.inMatchRoom())
        table().showFrameNormal();
    NZ_TRACE(kJoinLog, "CuCallBackJoinGame::cmdCallBack()::CmJoinGameCmdOp-> Host[%u], South[%u], West[%u], North[%u] \n",
             c.m_seats[0], c.m_seats[1], c.m_seats[2], c.m_seats[3]);
    m_context.chatRoomId = c.m_chatRoomId;
    bool own = c.m_userId == m_context.ownUserId;
    if (own) {
        // A fresh seat (also a server that lost the table): the hand the
        // player was in is over for him.
        clearLostHand();
        // Arms the single leave notice again: leaveOwnSeat sets this flag when it tells the lobby.
        m_context.lobbyToldLeft = false;
        table().tableSeated();
        table().showStartButton(true);
        m_context.request->toAtrium_joinGameOp(c.m_userId, c.m_chairId, c.m_chatRoomId, c.m_seats);
    }
    // Has to follow clearLostHand, which zeroes the seat ids and would otherwise wipe out the new
    // list.
    m_context.updataPlayersArrayInfo(c.m_seats);
    // The chair as the server confirmed it. userLeft compares later leave notices with this value.
    if (own)
        m_context.locationId = c.m_chairId;
    setChat(c.m_chatRoomId);
    table().startPlayerList();
    m_context.waitingVerify = true;
}

// The join was answered with a hand to return to. Unlike joinReply this does not clear the table;
// it asks to reconnect, and the outcome arrives in onReconnectOp.
void CuMJHandlers::needReconnect(CmNeedReconnect& c)
{
    setChat(c.value2);
    m_context.request->reconnect();
    m_context.request->toAtrium_needReconnect(c.value1);
    m_context.locationId = c.value1;
    table().startPlayerList();
}

// Sorts refusals into three kinds: 3016 is tried again, the listed codes give up the seat and
// reach the lobby as 3001, and the rest end with a quit to the lobby.
void CuMJHandlers::joinRefused(CmThrownMsg& c)
{
    NZ_TRACE(kJoinLog, "CuCallBackJoinGame::cmdCallBack()::CmThrownMsg->MsgId[%u]\n", c.m_msgId);
    switch (c.m_msgId) {
    case 3016:
        // The lambda holds this object's address, so the object must still exist when the pause
        // ends.
        if (m_hooks.pause)
            m_hooks.pause(kJoinRetryMs, [this] { sendJoin(); });
        else
            sendJoin();
        return;
    case 3005: case 3006: case 3011: case 2005: case 3018: case 3019:
        // With no seat stored, a later server change or join order sends no quit for a chair that
        // was never granted.
        m_context.locationId = 0;
        // The lobby gets 3001 whichever of the six codes came in, along with the server's two
        // texts.
        m_context.request->toAtrium_thrownMsg(3001, c.text1, c.text2);
        // The frame is brought up so that the dialog can be seen, then minimised again. 3011, 3018
        // and 3019 reach the lobby without a dialog.
        if (c.m_msgId == 3005 || c.m_msgId == 3006) {
            table().showFrameNormal();
            if (m_context.inMatchRoom())
                table().openMatchDialog(1, u"", m_context.matchQuery.text(), u"");
            else
                table().messageBox(u"财富不足,无法加入游戏!", u"");
            table().minimiseFrame();
        } else if (c.m_msgId == 2005) {
            table().showFrameNormal();
            table().messageBox(u"该位置已经有人了,请选择其它座椅!", u"");
            table().minimiseFrame();
        }
        return;
    default:
        // Only 3022, 3023 and 3027 clear the stored chair here; any other code leaves locationId
        // as it was. The lobby gets the quit in each case.
        if (c.m_msgId == 3022) {
            table().showFrameNormal();
            table().messageBox(u"当前不在比赛时间段。", u"提示");
            table().minimiseFrame();
            m_context.locationId = 0;
        } else if (c.m_msgId == 3023 || c.m_msgId == 3027) {
            table().showFrameNormal();
            // 3023 shows the text that came with the refusal, 3027 the match query kept in the
            // context.
            table().openMatchDialog(2, u"", c.m_msgId == 3023 ? c.text1.text() : m_context.matchQuery.text(), u"");
            table().minimiseFrame();
            m_context.locationId = 0;
        }
        m_context.request->toAtrium_quit();
        return;
    }
}

// Handles server messages that answer no join. 3017 empties the table and stops there; 3020 and
// 3021 open a match dialog and then still take the lobby test at the end.
void CuMJHandlers::thrownMsg(CmThrownMsg& c)
{
    NZ_TRACE(kJoinLog, "CmThrownMsg ->m_msgId[%u] \n", c.m_msgId);
    if (c.m_msgId == 3017) {
        // The table is dissolved.
        table().reset();
        clearTable();
        m_context.playerMgr.removeUser(m_context.ownUserId);
        m_context.playerMgr.clear();
        m_context.gameInProgress = false;
        // The table is back in the state before a hand, where orders such as a new server address
        // are accepted again.
        m_context.waitingVerify = true;
        table().resetWhenOneQuit();
        return;
    }
    if (c.m_msgId == 3020)
        table().openMatchDialog(3, c.text2.text(), m_context.matchQuery.text(), c.text1.text());
    else if (c.m_msgId == 3021)
        table().openMatchDialog(4, u"", m_context.matchQuery.text(), c.text1.text());
    // Only the codes the lobby acts on go on to it (a refused move's 3090 does not).
    if (CuMJRequest::lobbyActsOn(c.m_msgId))
        m_context.request->toAtrium_thrownMsg(c.m_msgId, c.text1, c.text2);
}

// Removes everything of the previous hand from the table, the context and the player records. The
// player's own record stays.
void CuMJHandlers::clearLostHand()
{
    table().reset();
    table().resetWhenOneQuit();
    table().hideDoubleWeight();
    table().showReconnectNotice(false);
    table().setTableState(0);
    // A new table's first hand is no continuation of the lost one's wind.
    m_viewWindCode = kNoWindCode;
    m_context.gameInProgress = false;
    m_context.myTurn = false;
    // Its players too: the new seat list brings whoever sits now.
    for (uint32_t id : m_context.seatUserIds)
        if (id != 0 && id != m_context.ownUserId)
            m_context.playerMgr.removeUser(id);
    // Comes last because the loop above still needs the seat ids that clearTable zeroes.
    clearTable();
}

void CuMJHandlers::clearTable()
{
    for (uint32_t id : m_context.seatUserIds) {
        table().setSeatPanelVisible(id, false);
        table().clearSeatLabels(id);
    }
    // The panels and labels are addressed by user id, so the ids may be zeroed only after the
    // loop.
    m_context.seatUserIds.fill(0);
}

// Merges an update into the stored record of a player at this table; updates for unknown ids are
// dropped.
void CuMJHandlers::userInfo(CmUserInfoOp& c)
{
    // Filled from the stored record first, so the parts whose mask bit is not set keep their old
    // values. With only the Wealth bit set, the nickname stays and goldCredit changes.
    CgUserData record;
    if (!m_context.playerMgr.getUserInfo(c.m_userId, record))
        return; // not at this table
    auto readBase = [&] {
        record.nickname = c.m_nikeName;
        record.sex = static_cast<char16_t>(c.m_sex);
        record.empiricalValue = c.m_empiricalValue;
        record.modelId = c.m_modelId;
        record.clothesId = c.m_clothesId;
    };
    if (c.m_mask & CmUserInfoOp::Base)
        readBase();
    if (c.m_mask & CmUserInfoOp::Wealth)
        record.goldCredit = static_cast<int64_t>(c.m_goldCredit);
    if (c.m_mask & CmUserInfoOp::Verify)
        m_context.playerMgr.setVerified(c.m_userId, c.m_verifyFlag != 0);
    // Comes before the match room test, so the player's own record and name are kept and shown in
    // match rooms too.
    if (c.m_userId == m_context.ownUserId) {
        m_context.playerMgr.setUserInfo(c.m_userId, record);
        table().barLabels(record.nickname.text(), record.goldCredit, record.empiricalValue);
        table().setChatNickname(record.nickname.text());
        return;
    }
    auto rival = m_context.rivalOf(c.m_userId);
    if (m_context.inMatchRoom()) {
        // Other players stay anonymous in match rooms; their records are not kept.
        if (rival)
            table().rivalLabels(*rival, u"", 0, 0, -1);
        return;
    }
    m_context.playerMgr.setUserInfo(c.m_userId, record);
    if (rival)
        table().rivalLabels(*rival, record.nickname.text(), record.goldCredit, record.empiricalValue,
                            static_cast<int32_t>(record.modelId));
}

// Someone else's leave frees his seat and puts the table back to waiting for verification. The
// player's own leave counts only for the chair he holds now.
void CuMJHandlers::userLeft(CmUserLeaveThisTable& c)
{
    NZ_TRACE(kJoinLog, "CmUserLeaveThisTable ->m_userId[%u],m_chairId[%u],m_leaveReason[%u] \n", c.m_userId,
             c.m_chairId, c.m_leaveReason);
    if (c.m_userId != m_context.ownUserId) {
        table().showStartButton(true);
        table().setSeatPanelVisible(c.m_userId, false);
        table().clearSeatLabels(c.m_userId);
        // An id without a seat gives an index outside 0 to 3; the test keeps it from being used on
        // the seat array.
        uint8_t s = m_context.seatIndexOf(c.m_userId);
        if (s < 4)
            m_context.seatUserIds[s] = 0;
        m_context.gameInProgress = false;
        m_context.waitingVerify = true;
        table().resetWhenOneQuit();
        return;
    }
    // The leave of a chair the player sits on no more changes nothing: one he
    // left himself, or before the lobby seated him elsewhere on this server
    // (its notice comes after the new join), or on the server he leaves.
    if (c.m_chairId != m_context.locationId || m_context.locationId == 0 || m_context.serverSwitchPending)
        return;
    // Reached only for the chair still held: with locationId 30045, a late notice for chair 30021
    // has already returned above.
    leaveOwnSeat(c.m_leaveReason);
}

// Ends the player's own seat: empties the table, explains the reason if there is a text for it,
// hides the frame and tells the lobby. The lobbyToldLeft flag is set in the same step that tests
// it, so a second leave without a new seat in between sends no second quit.
void CuMJHandlers::leaveOwnSeat(uint8_t reason)
{
    table().showStartButton(false);
    clearTable();
    // Zeroed before the message box opens, so another notice for the same chair fails the test in
    // userLeft.
    m_context.locationId = 0;
    m_context.playerMgr.clear();
    table().setChatRoom(0);
    table().clearPlayerList();
    const char16_t* text = reason == 1 || reason == 3 ? u"在牌局结束时，您处于托管状态，所以您已经离开该桌!"
                           : reason == 2              ? u"您的游戏币余额不足，牌局结束。"
                           : reason == 5              ? u"财富更新失败，您已离开该桌!"
                                                      : nullptr;
    // Reasons other than 1, 2, 3 and 5 have no text and end the seat silently.
    if (text) {
        table().showFrameNormal();
        table().messageBox(text, u"");
    }
    // Nothing of the table stays on the screen; the program waits for the lobby's next seat.
    table().hideFrame();
    // However the leave came, the lobby hears of it once.
    if (!std::exchange(m_context.lobbyToldLeft, true))
        m_context.request->toAtrium_quit();
    table().reset();
    m_context.gameInProgress = false;
    m_context.waitingVerify = true;
    table().resetWhenOneQuit();
}

// Applies a new seating and redraws the labels from the stored records. A list the context rejects
// is only logged, and the labels are still refreshed.
bool CuMJHandlers::onArrangeInfoOp(CmArrangeInfoOp& c, const CgMjRunContext&)
{
    if (!m_context.updataPlayersArrayInfo(c.m_seatUserIds))
        NZ_TRACE(kJoinLog, " CmArrangeInfoOp::run()-> updataPlayersArrayInfo failed! \n");
    for (uint32_t id : c.m_seatUserIds) {
        if (id == 0)
            continue;
        CgUserData record;
        bool known = m_context.playerMgr.getUserInfo(id, record);
        if (id == m_context.ownUserId) {
            if (known)
                table().barLabels(record.nickname.text(), record.goldCredit, record.empiricalValue);
        } else if (auto rival = m_context.rivalOf(id)) {
            // A rival without a record gets his panel at once; his labels follow when userInfo
            // brings the data.
            table().setSeatPanelVisible(id, true);
            if (known)
                table().rivalLabels(*rival, record.nickname.text(), record.goldCredit, record.empiricalValue,
                                    static_cast<int32_t>(record.modelId));
        }
    }
    return true;
}

// Opens the wait before a hand: the table comes forward, clock type 1 runs for the given seconds
// and the start button appears.
bool CuMJHandlers::onWaitVerifyRequest(CmWaitVerifyRequest& c, const CgMjRunContext&)
{
    NZ_TRACE(kJoinLog, "expire time:[%d] \n", c.m_expireSec);
    table().showFrame(true);
    // From here on a leave-server order brings the table forward before closing it, and joinReply
    // no longer minimises it.
    m_context.frameShown = true;
    table().showReconnectNotice(false);
    table().startTurnClock(c.m_expireSec, 1);
    table().flashTaskbar();
    table().showStartButton(true);
    m_context.gameInProgress = false;
    m_context.waitingVerify = true;
    return true;
}

// Records that a player is ready. The player's own id also removes his start button; a rival's id
// marks that rival on the table.
bool CuMJHandlers::onVerifyInfo(CmVerifyInfo& c, const CgMjRunContext&)
{
    m_context.playerMgr.setVerified(c.m_value, true);
    NZ_TRACE(kJoinLog, "user:[%u] verified\n", c.m_value);
    if (c.m_value == m_context.ownUserId) {
        m_context.verified = true;
        table().showStartButton(false);
    } else if (auto rival = m_context.rivalOf(c.m_value)) {
        table().rivalVerified(*rival);
    }
    return true;
}

// Marks the start of the hand. From now on server changes and join orders are refused with a 2008.
bool CuMJHandlers::onBeginGameProcess(CmBeginGameProcess&, const CgMjRunContext&)
{
    NZ_TRACE(kJoinLog, "CmBeginGameProcess::run \n");
    table().stopTurnClock();
    table().showStartButton(false);
    m_context.gameInProgress = true;
    m_context.waitingVerify = false;
    table().showReconnectNotice(false);
    return true;
}

// Removes a player whose quit was confirmed, except in the case explained below.
bool CuMJHandlers::onQuitGameOp(CmQuitGameOp& c, const CgMjRunContext&)
{
    NZ_TRACE(kJoinLog, "CmQuitGameOp ->you leave that game. \n");
    // The player's own seat between hands is ended by the server's notice of
    // the leave that follows: it names the chair, which tells a leave of the
    // seat he holds from one he has moved from.
    if (c.m_value == m_context.ownUserId && m_context.locationId != 0 && !m_context.gameInProgress)
        return true;
    m_context.removePlayer(c.m_value);
    table().clearPlayerList();
    return true;
}

// Acts on three separate values in turn: the result of the reconnect, who is playing the hand, and
// the state of the table. The last two are applied whatever the result was.
bool CuMJHandlers::onReconnectOp(CmReconnectOp& c, const CgMjRunContext&)
{
    NZ_TRACE(kJoinLog, "CmReconnectOp::run()->m_reconnectResult[%u],m_takeOverState[%u],m_currentState[%u] \n",
             c.m_reconnectResult, c.m_takeOverState, c.m_currentState);
    if (c.m_reconnectResult == 0) {
        setChat(m_context.chatRoomId);
    } else if (c.m_reconnectResult == 1) {
        // Result 1 gives up the old seat and asks for the stored one afresh; the quit must go out
        // before the join.
        m_context.request->QuitGame();
        sendJoin();
    } else if (c.m_reconnectResult == 2) {
        m_context.request->QuitGame();
        table().showFrameNormal();
        table().messageBox(u"您刚才的牌局已经结束!您处于无座状态!", u"");
    }
    // 0 switches take-over off, 1 and 2 switch it on, and larger values leave it as it is.
    if (c.m_takeOverState == 0)
        table().setTakeOver(false, false);
    else if (c.m_takeOverState <= 2)
        table().setTakeOver(true, false);
    table().setTableState(c.m_currentState);
    // States 1 to 3 are the numbers the three retrieve handlers below pass to restoreHeader. Only
    // state 1 also shows the reconnect notice, which onBeginGameProcess takes down.
    if (c.m_currentState == 1) {
        m_context.request->resetMJInfo();
        table().showReconnectNotice(true);
    } else if (c.m_currentState == 2 || c.m_currentState == 3) {
        m_context.request->resetMJInfo();
    }
    return true;
}

// Restores what the three retrieve answers have in common: table state, dealer, wind, hand number
// and seats.
void CuMJHandlers::restoreHeader(const CgMjSetHeader& h, uint8_t tableState)
{
    table().setTableState(tableState);
    table().setIdAndLoopNum(h.m_hostId, h.m_seatUserIds, h.m_windCode, h.m_handNumber);
    m_viewWindCode = h.m_windCode; // the next hand's dealer keeps the deal if the code stays
    m_context.dealerUserId = h.m_hostId;
    m_context.handNumber = h.m_handNumber;
    m_context.updataPlayersArrayInfo(h.m_seatUserIds);
    // States 1 and 2 are inside a hand. State 3 shows a result, so both flags stay as they are.
    if (tableState != 3) {
        m_context.gameInProgress = true;
        m_context.waitingVerify = false;
    }
}

bool CuMJHandlers::onRetrieveMJSetInfoWhenDoubleWeightOp(CmRetrieveMJSetInfoWhenDoubleWeightOp& c,
                                                         const CgMjRunContext&)
{
    restoreHeader(c.m_header, 1);
    table().setDiceWildWhenDoubleWeight(c.m_dice.m_dice, c.m_dice.m_dice3, c.m_dice.m_wildCard1, c.m_dice.m_wildCard2);
    bool dealer = c.m_header.m_hostId == m_context.ownUserId;
    // The dealer holds one tile more than the others, 14 against 13, and is the only one to get a
    // clock here.
    table().handAppendDeal(c.m_cards, dealer ? 14 : 13);
    if (dealer)
        table().setTurnClock(c.m_timeOutSec, 3);
    return true;
}

// Rebuilds a hand in the middle of play: header first, then dice, wild cards and wall, and the
// tiles last.
bool CuMJHandlers::onRetrieveCurrMJSetInfoOp(CmRetrieveCurrMJSetInfoOp& c, const CgMjRunContext&)
{
    NZ_TRACE(kJoinLog, "CmRetrieveCurrMJSetInfoOp::run()->m_failToSuccessFlags[%u] \n", c.m_failToSuccessFlags);
    restoreHeader(c.m_header, 2);
    table().setDiceWildAndCardRemoveOnTable(c.m_dice.m_dice, c.m_dice.m_dice3, c.m_dice.m_wildCard1,
                                            c.m_dice.m_wildCard2, c.m_takenFromStart, c.m_takenFromEnd);
    // The player on turn with nothing discarded yet; the table may discard for him at once.
    m_context.myTurn = c.m_currentPlayerId == m_context.ownUserId && c.m_lastCard == 255;
    table().setAllCardsAndSigh(c);
    return true;
}

// Only the header is restored; the tiles and the hand flags are not touched.
bool CuMJHandlers::onRetrieveShowResultMJSetInfoOp(CmRetrieveShowResultMJSetInfoOp& c, const CgMjRunContext&)
{
    restoreHeader(c.m_header, 3);
    return true;
}

#pragma once
// What the mahjong client does with each command from the lobby and the game
// server: joining, verifying, reconnecting and leaving; the hand's start with
// dealer doubling, dice, wildcards and the deal; draws, discards, claims and
// kongs; results, automatic play and the table's extras. The handlers act on
// the game context and the table's operations, and run on the UI thread.

#include "pavilion/commands/IgMjCommandHandler.h"
#include "pavilion/game/CuMJGameContext.h"

#include "foundation/messaging/CzRequestTable.h"

#include <functional>

class CmSrvInfo;
class CmJoinGameCmd;
class CmJoinGameCmdOp;
class CmThrownMsg;
class CmUserInfoOp;
class CmUserLeaveThisTable;
class CmNeedReconnect;
class CmMjKongReplyLayout;
struct CgMjSetHeader;

class CuMJHandlers : public IgMjCommandHandler {
public:
    // What the handlers ask of the program around them.
    struct Hooks {
        // Sets the game server the network thread connects to.
        std::function<void(uint32_t, uint16_t)> setServer;
        // Closes the game channel without a close notice.
        std::function<void()> closeChannelQuietly;
        // Runs then() ms later: before a join is sent again (3016, 2 s) and
        // between the lobby hearing that the player quits the broken link and
        // the frame's close (300 ms). The table goes on drawing and answering
        // meanwhile; what arrives after waits for then(), as it would behind
        // a handler still running. Without it, then() runs at once.
        std::function<void(uint32_t ms, std::function<void()> then)> pause;
    };

    CuMJHandlers(CuMJGameContext& context, Hooks hooks);
    const Hooks& hooks() const { return m_hooks; }

    // The shared commands (the lobby's orders and the server's table notices);
    // false for a command that is not one of them.
    bool handleShared(NzMessaging::CzCommand& command, uint32_t headerUserId, bool fromPipe);
    // The reply callback of the join.
    NzMessaging::IzCmdCallBack& joinCallback() { return m_joinCallback; }
    // The frame's connect listener: the join goes out on a new channel.
    void onConnected();
    // Whether the player sits at a table here or a join is on its way: false
    // once the server unseated him or refused the join, until the lobby's
    // next seat.
    bool holdsOrSeeksSeat() const { return !m_context.joinSent || m_context.locationId != 0; }

    // Part of the hand's start.
    bool onWaitVerifyRequest(CmWaitVerifyRequest&, const CgMjRunContext&) override;
    bool onVerifyInfo(CmVerifyInfo&, const CgMjRunContext&) override;
    bool onBeginGameProcess(CmBeginGameProcess&, const CgMjRunContext&) override;
    bool onArrangeInfoOp(CmArrangeInfoOp&, const CgMjRunContext&) override;
    bool onMjWinRuleLimit(CmMjWinRuleLimit&, const CgMjRunContext&) override;
    bool onMJDoubleWeightBegin(CmMJDoubleWeightBegin&, const CgMjRunContext&) override;
    bool onMJDoubleWeightOp(CmMJDoubleWeightOp&, const CgMjRunContext&) override;
    bool onMJDoubleWeightEnd(CmMJDoubleWeightEnd&, const CgMjRunContext&) override;
    bool onShootDiceOp(CmShootDiceOp&, const CgMjRunContext&) override;
    bool onWildCardOp(CmWildCardOp&, const CgMjRunContext&) override;
    bool onDeliverCardsOp(CmDeliverCardsOp&, const CgMjRunContext&) override;

    // Play.
    bool onDeliverOneCard(CmDeliverOneCard&, const CgMjRunContext&) override;
    bool onDeliverOneCardToUser(CmDeliverOneCardToUser&, const CgMjRunContext&) override;
    bool onPlayOneCardOp(CmPlayOneCardOp&, const CgMjRunContext&) override;
    bool onChooseRuleFired(CmChooseRuleFired&, const CgMjRunContext&) override;
    bool onCardPengOp(CmCardPengOp&, const CgMjRunContext&) override;
    bool onHidenGangCmdOp(CmHidenGangCmdOp&, const CgMjRunContext&) override;
    bool onVisibleCardGangCmdOp(CmVisibleCardGangCmdOp&, const CgMjRunContext&) override;
    bool onVisiblePengGangCmdOp(CmVisiblePengGangCmdOp&, const CgMjRunContext&) override;
    bool onOneHidenGangCmd(CmOneHidenGangCmd&, const CgMjRunContext&) override;
    bool onOneVisibleCardGangCmd(CmOneVisibleCardGangCmd&, const CgMjRunContext&) override;
    bool onOneVisiblePengGangCmd(CmOneVisiblePengGangCmd&, const CgMjRunContext&) override;
    bool onHostFollow(CmHostFollow&, const CgMjRunContext&) override;
    bool onFailToSuccessFlag(CmFailToSuccessFlag&, const CgMjRunContext&) override;

    // Results and extras.
    bool onMJGameSuccessOp(CmMJGameSuccessOp&, const CgMjRunContext&) override;
    bool onNoneSuccessOp(CmNoneSuccessOp&, const CgMjRunContext&) override;
    bool onMJShowOthersCards(CmMJShowOthersCards&, const CgMjRunContext&) override;
    bool onGameRecordList(CmGameRecordList&, const CgMjRunContext&) override;
    bool onRequestTakeOverOp(CmRequestTakeOverOp&, const CgMjRunContext&) override;
    bool onReleaseTakeOverOp(CmReleaseTakeOverOp&, const CgMjRunContext&) override;
    bool onObligateTakeOver(CmObligateTakeOver&, const CgMjRunContext&) override;
    bool onRetrieveHistoryRecordListOp(CmRetrieveHistoryRecordListOp&, const CgMjRunContext&) override;
    bool onSlangMsgCmdOp(CmSlangMsgCmdOp&, const CgMjRunContext&) override;

    // Table state and snapshots.
    bool onQuitGameOp(CmQuitGameOp&, const CgMjRunContext&) override;
    bool onReconnectOp(CmReconnectOp&, const CgMjRunContext&) override;
    bool onRetrieveMJSetInfoWhenDoubleWeightOp(CmRetrieveMJSetInfoWhenDoubleWeightOp&, const CgMjRunContext&) override;
    bool onRetrieveCurrMJSetInfoOp(CmRetrieveCurrMJSetInfoOp&, const CgMjRunContext&) override;
    bool onRetrieveShowResultMJSetInfoOp(CmRetrieveShowResultMJSetInfoOp&, const CgMjRunContext&) override;

    // The seconds a clock of a type runs for a time-out, never below zero: the
    // doubling clock (2) six less, the discard clock (3) two, the claim clock (4) one.
    static uint16_t clockSeconds(uint16_t timeout, uint8_t clockType);

private:
    class JoinCallback : public NzMessaging::IzCmdCallBack {
    public:
        explicit JoinCallback(CuMJHandlers& owner) : m_owner(owner) {}
        bool cmdCallBack(uint32_t sourceId, NzMessaging::CzCommand* command, uint32_t userId,
                         NzMessaging::CzMsgChannel* channel, bool timedOut) override;

    private:
        CuMJHandlers& m_owner;
    };

    // Joining and leaving.
    void srvInfo(CmSrvInfo& c);
    void joinOrder(CmJoinGameCmd& c, uint32_t headerUserId);
    void joinReply(CmJoinGameCmdOp& c);
    void joinRefused(CmThrownMsg& c);
    void needReconnect(CmNeedReconnect& c);
    void thrownMsg(CmThrownMsg& c);
    void userInfo(CmUserInfoOp& c);
    void userLeft(CmUserLeaveThisTable& c);
    // The player is off his seat: the table is cleared and hidden, waiting for the next seat.
    void leaveOwnSeat(uint8_t reason);
    void sendJoin();
    void setChat(uint32_t room);
    void clearTable();
    // Tiles, discards, markers, dialogs and the clock of a hand the player
    // will not finish, and the wind stored with it.
    void clearLostHand();

    // Play.
    // Kongs, a win and (when asked) the drawn game, on a new own tile.
    void ownTileOffers(const char* who, bool drawnGameTest);
    void ownKong(const CmMjKongReplyLayout& c, bool claimed, const char* who);
    void otherKong(uint32_t playerId, uint8_t tile, bool concealed, bool claimed);
    void takeOver(bool on);
    void restoreHeader(const CgMjSetHeader& header, uint8_t tableState);
    IuMJTable& table() { return *m_context.table; }

    CuMJGameContext& m_context;
    Hooks m_hooks;
    JoinCallback m_joinCallback{*this};
    uint8_t m_backStyleToggle = 0;
    // The wind code of the last hand begun or restored; none before the first,
    // so the first hand's dealer is always offered the sit.
    static constexpr uint32_t kNoWindCode = 0xFFFFFFFF;
    uint32_t m_viewWindCode = kNoWindCode;
};

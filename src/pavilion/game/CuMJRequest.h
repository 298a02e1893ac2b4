#pragma once
// The one sender of everything the mahjong client says: the game requests to
// the game server and the notices to the lobby over the pipe. Each request
// carries the player's user id in its header and a number from the process
// counter; a reply callback, when given, waits in the pending-request table
// under that number. Used on the UI thread only.

#include "foundation/core/CzString.h"
#include "foundation/messaging/CzMsgChannel.h"
#include "foundation/messaging/CzPipeChannel.h"
#include "foundation/messaging/CzRequestTable.h"
#include "foundation/messaging/CzTimerTable.h"

#include <cstdint>
#include <initializer_list>

namespace NzMessaging {
class CzCommand;
}
class CuMJGameContext;

class CuMJRequest {
public:
    using Callback = NzMessaging::IzCmdCallBack;

    explicit CuMJRequest(CuMJGameContext& context);
    ~CuMJRequest();

    // The game server's channel once connected; an invalid one after a close.
    void setGameChannel(NzMessaging::CzMsgChannel channel) { m_game = channel; m_hasGame = true; }
    NzMessaging::CzMsgChannel gameChannel() const { return m_game; }
    void setLobbyPipe(NzMessaging::CzPipeChannel pipe) { m_lobby = pipe; }
    NzMessaging::CzRequestTable& pending() { return m_pending; }

    // Game server.
    bool joinGame(uint32_t userId, uint32_t chairId, uint32_t index, const NzFoundation::CzString& ticket,
                  Callback* callback, uint32_t timeoutSeconds);
    bool confirmVerifyGame(Callback* callback, uint32_t timeoutSeconds);
    bool playOneCardOut(uint8_t tile, Callback* callback, uint32_t timeoutSeconds);
    bool pengCard();
    bool visibleCardGang();
    bool hiddenGane(uint8_t tile);
    bool visiblePengGang(uint8_t tile);
    bool gameSuccess(uint16_t ruleWord);
    bool pass();
    bool noneSuccess();
    bool doubleWeight();
    bool giveUpDoubleWeight();
    bool takeOver();
    bool releaseTakeOver();
    bool RetrieveHistoryRecordList();
    bool QuitGame();
    bool leaveGameSever();
    bool getUserInfo(uint32_t userId, uint32_t mask);
    bool reconnect();
    bool resetMJInfo();
    bool slangMsgInfo(uint8_t group, uint8_t index, const NzFoundation::CzString& text);

    // Lobby notices.
    bool toAtrium_needReconnect(uint32_t chairId);
    // Once per seat: leaving the table and then closing the program is one
    // leave for the lobby. The next join seats the player anew.
    bool toAtrium_quit();
    bool toAtrium_joinGameOp(uint32_t userId, uint32_t chairId, uint32_t chatRoomId, const uint32_t* seats);
    bool toAtrium_thrownMsg(uint32_t msgId, const NzFoundation::CzString& text1, const NzFoundation::CzString& text2);
    // The codes the lobby acts on; the server's other codes are not forwarded.
    static bool lobbyActsOn(uint32_t msgId);

private:
    bool sendGame(NzMessaging::CzCommand& command, const char* name, Callback* callback, uint32_t timeoutSeconds,
                  uint32_t headerUserId = 0);
    bool sendLobby(NzMessaging::CzCommand& command, const char* name);

    CuMJGameContext& m_context;
    NzMessaging::CzMsgChannel m_game;
    bool m_hasGame = false;
    NzMessaging::CzPipeChannel m_lobby;
    bool m_quitTold = false;
    NzFoundation::CzTimerService m_timers;
    NzMessaging::CzRequestTable m_pending{m_timers};
};

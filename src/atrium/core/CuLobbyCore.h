#pragma once
// The lobby's headless core assembled: hall context, requester, message
// thread, the hall's handlers and the UI thread's work queue. The atrium
// program owns one and adds its windows; tests and whole-system runs drive
// it directly (see CuScriptedLobby).
//
// Threads: the message thread reads the server and the game client's pipe
// and posts; everything else runs on the thread that calls pump() (the UI
// thread), where every handler, request callback and time-out runs.

#include "atrium/core/CuHallCommandHandlers.h"
#include "atrium/core/CuHallContext.h"
#include "atrium/core/CuMsgThread.h"
#include "atrium/core/CuRequest.h"
#include "atrium/core/CuUiQueue.h"
#include "atrium/core/GameProcessInfo.h"

#include <functional>
#include <memory>
#include <string>

class CuLobbyCore : public IuMsgThreadListener {
public:
    explicit CuLobbyCore(const NzFoundation::AtriumConfig& config);
    ~CuLobbyCore() override;
    CuLobbyCore(const CuLobbyCore&) = delete;
    CuLobbyCore& operator=(const CuLobbyCore&) = delete;

    // Registers the lobby's commands and its seat form; once per process is enough.
    static void registerCommands();

    // The location tree, game list and recent rooms of a run folder
    // ("LocationCfg/locations.xml" and its room files; recentPath for "lastGames.xml").
    void loadLocations(const std::string& runFolder, const std::string& recentPath);

    // Starts the message thread (it connects and keeps reading).
    bool start();
    // Stops and joins the message thread; the queued work is dropped.
    void stop();
    // Has the message thread drop the server connection and connect again
    // (after a failed login send: the channel is never closed under the thread that reads it).
    void reconnect();
    // UI thread: runs the work posted so far.
    size_t pump() { return m_ui.runPending(); }

    // Starts the game client for a seat and hands it the game server and the
    // seat (CmSrvInfo, then CmJoinGameCmd with the seat ticket). A client this
    // core started for the same program is reused while it runs; one of
    // another game is ended first (endGame), and the right program started.
    bool launchGame(const std::string& programPath, const std::string& parameter, uint32_t serverAddress,
                    uint16_t port, uint32_t chairId, uint8_t seatIndex, const NzFoundation::CzString& ticket);
    const GameProcessInfo& game() const { return m_game; }
    // The program the running game client was started from (empty: none).
    const std::string& gameProgram() const { return m_gameProgram; }
    // Ends the game client this core started: told that the player leaves,
    // then asked to end, each given half of waitMs; one that ignores both is killed.
    void endGame(int waitMs);
    // The player leaves the room: the running game client quits its table
    // (CmQuitGame); one not seated yet is told that the player leaves, and ends.
    bool quitGame();
    // Tells the game client this core started that the player leaves the
    // lobby: it quits (asking its player first during a hand, who may refuse
    // with report 2104). False when none runs or the pipe takes nothing.
    bool sendLeaveToGameClient();

    // Writes the recent rooms where loadLocations read them; false when none was named or it fails.
    bool saveRecentRooms() const;

    bool isConnected() const { return m_connected; }
    bool connectionLost() const { return m_lost; }

    CuHallContext& hall() { return m_hall; }
    CuRequest& request() { return m_request; }
    CuUiQueue& ui() { return m_ui; }
    CuHallCommandHandlers& handlers() { return m_handlers; }

    // Observers, called on the UI thread after the core's own handling.
    std::function<void(NzMessaging::CzMsgChannel)> onConnectedHook;
    std::function<void()> onClosedHook;
    std::function<void(NzMessaging::CzCommand&, bool fromPipe)> onCommandHook;

    // IuMsgThreadListener (UI thread).
    void onConnected(NzMessaging::CzMsgChannel channel) override;
    void onClosed() override;
    void onServerCommand(NzMessaging::CzCommand& command, uint32_t userId) override;
    void onPipeCommand(NzMessaging::CzCommand& command, uint32_t userId, NzMessaging::CzPipeChannel& pipe) override;
    void onGameExited(pid_t child) override;

private:
    CuUiQueue m_ui;
    CuHallContext m_hall;
    CuRequest m_request{m_ui};
    CuHallCommandHandlers m_handlers{m_hall, m_request};
    std::unique_ptr<CuMsgThread> m_thread;
    GameProcessInfo m_game;
    std::string m_gameProgram;
    std::string m_recentPath;
    NzMessaging::CzPipeChannel m_gamePipe;
    bool m_connected = false;
    bool m_lost = false;
    // The chair last handed to the game client while it has not reported
    // sitting there (0: none under way).
    uint32_t m_pendingChair = 0;
};

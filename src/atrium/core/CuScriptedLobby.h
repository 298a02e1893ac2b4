#pragma once
// A lobby driven by a script instead of a player, for whole-system runs:
// connect, log in, move to a location (a room, a chair), quick-join, launch
// the game client for the seat and watch what it reports over the pipe. Each
// step runs the core's UI work on the calling thread until its answer comes
// or its time runs out.

#include "atrium/core/CuLobbyCore.h"
#include "foundation/messaging/CzRequestTable.h"

#include <cstdint>
#include <string>
#include <vector>

class CuScriptedLobby : private NzMessaging::IzCmdCallBack {
public:
    // What a move or a quick join came to.
    struct Answer {
        enum Kind { None, Moved, Seated, Refused, TimedOut, NotSent } kind = None;
        uint32_t code = 0;            // the refusal's code
        uint32_t newLocationId = 0;   // Moved
        uint32_t serverAddress = 0;   // Seated: the game server (network byte order)
        uint16_t serverPort = 0;
        uint32_t chairId = 0;
        NzFoundation::CzString ticket;
    };

    // runFolder: where "LocationCfg" lies (may be empty).
    CuScriptedLobby(const NzFoundation::AtriumConfig& config, const std::string& runFolder);
    ~CuScriptedLobby() override;

    bool waitConnected(int timeoutMs);
    // True on the login reply; a refusal leaves its code in lastAnswer().
    bool login(const std::string& name, const std::string& password, uint16_t domain, int timeoutMs);
    Answer moveTo(uint32_t locationId, int timeoutMs);
    Answer quickJoin(uint32_t roomId, uint32_t chairCount, int timeoutMs);
    // The seat's index at its table in the location tree (0 when unknown).
    uint8_t seatIndexOf(uint32_t chairId) const;
    // Starts the game client for the last seat: its parameter is the login
    // name and launchParameter; it receives CmSrvInfo and CmJoinGameCmd with the ticket.
    bool launchGame(const std::string& programPath, const std::string& launchParameter);
    // Waits until count commands of that class have come from the game client's pipe.
    bool waitForPipeCommand(const char* className, int timeoutMs, size_t count = 1);
    // Runs the core's UI work for a while (pushes, user information...).
    void pumpFor(int ms);

    const Answer& lastAnswer() const { return m_answer; }
    uint32_t ownUserId() { return m_core.hall().ownUserId; }
    CuLobbyCore& core() { return m_core; }
    const std::vector<std::string>& pipeCommands() const { return m_pipeCommands; }

private:
    bool cmdCallBack(uint32_t sourceId, NzMessaging::CzCommand* command, uint32_t userId,
                     NzMessaging::CzMsgChannel* channel, bool timedOut) override;
    // Pumps until the answer came or the time ran out.
    Answer await(int timeoutMs);

    CuLobbyCore m_core;
    std::string m_loginName;
    Answer m_answer;
    bool m_waiting = false;
    bool m_loggedIn = false;
    Answer m_seat;
    std::vector<std::string> m_pipeCommands;
};

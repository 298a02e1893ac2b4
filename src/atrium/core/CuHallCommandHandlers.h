#pragma once
// What the lobby does with each command that no pending request took: server
// pushes and replies nobody waits for, and the game clients' reports over the
// pipe. Runs on the UI thread, so it may touch the views directly.

#include <cstdint>
#include <functional>

class CmLoginOp;
class CuHallContext;
class IuRequest;
namespace NzMessaging {
class CzCommand;
}

class CuHallCommandHandlers {
public:
    // Codes of CmThrownMsg that the lobby acts on.
    enum Code : uint32_t {
        ServerUnreachable = 1002,
        ClientClosed = 2008,
        QuitRefused = 2104,
        SeatTaken = 3001,
        ItemsChanged = 3020,
        ItemsChangedToo = 3021,
        GameFinishedA = 3028,
        GameFinishedB = 3029,
        PlayStarted = 3030,
        PlayEnded = 3031,
    };

    // tickMs: a millisecond clock (the system's tick count by default).
    CuHallCommandHandlers(CuHallContext& hall, IuRequest& request, std::function<uint64_t()> tickMs = {});

    // False only for user information about a user the table does not hold.
    bool handle(NzMessaging::CzCommand& command, uint32_t userId, bool fromPipe);

    // The login reply: the player's id (also for the requester's frames) and
    // own user record, placed at the reply's location.
    void applyLoginReply(const CmLoginOp& reply);

    // The length of the last game in seconds (from the 3030 and 3031 reports).
    uint32_t lastPlaySeconds() const { return m_lastPlaySeconds; }

private:
    void turnRoomToChair(uint32_t chairId, bool moveCamera);
    void onLocationChange(NzMessaging::CzCommand& command);
    bool onUserInfo(NzMessaging::CzCommand& command);
    void onThrown(NzMessaging::CzCommand& command, bool fromPipe);
    void onJoinResult(NzMessaging::CzCommand& command);
    void onListReply(NzMessaging::CzCommand& command);
    uint32_t nowSeconds() const;

    CuHallContext& m_hall;
    IuRequest& m_request;
    std::function<uint64_t()> m_tickMs;
    uint32_t m_lastPlaySeconds = 0;
};

#pragma once
// Quick join: the server is asked for a free chair of the room; its answer
// (the game server and the chair) sits the player there through the room's
// own sit path, which starts the table's game client. The quick-join button
// goes off at once and comes back on the second tick of a 5 s timer (10 s
// later), whatever the answer; a confirmed join may bring it back earlier
// (enable()). A room without configuration sends nothing but still waits.
//
// The owner drives the timer (kTimerId, kTimerMs) and says how to sit.
// UI thread only (answers arrive through the lobby core's UI queue).

#include "foundation/messaging/CzRequestTable.h"

#include <cstdint>
#include <functional>

class CuRequest;

class CuQuickJoin : private NzMessaging::IzCmdCallBack {
public:
    static constexpr uint32_t kTimerId = 20;
    static constexpr uint32_t kTimerMs = 5000;
    static constexpr uint32_t kTimeoutSeconds = 10;

    struct Hooks {
        std::function<void(uint32_t timerId, uint32_t ms)> setTimer;
        std::function<void(uint32_t timerId)> killTimer;
        std::function<bool(uint32_t chairId)> sit;
        // A refusal (a full room, a place the player is not in).
        std::function<void(NzMessaging::CzCommand& refusal)> refused;
    };

    CuQuickJoin(CuRequest& request, Hooks hooks) : m_request(request), m_hooks(std::move(hooks)) {}
    ~CuQuickJoin() override;

    // chairCount 0: the room has no configuration. False when the button is off.
    bool start(uint32_t roomId, uint32_t chairCount);
    void onTimer();
    bool isEnabled() const { return m_enabled; }
    void enable();
    // Whether an answer is awaited.
    bool isAsking() const { return m_asking; }

private:
    bool cmdCallBack(uint32_t sourceId, NzMessaging::CzCommand* command, uint32_t userId,
                     NzMessaging::CzMsgChannel* channel, bool timedOut) override;

    CuRequest& m_request;
    Hooks m_hooks;
    bool m_enabled = true;
    bool m_armed = false;
    bool m_asking = false;
};

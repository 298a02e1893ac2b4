#pragma once
// Asks the community web service, every interval, how many short messages
// wait for the player. The first question buys a page token with the login
// name and password and gets a page session back; later ones post that
// session (nothing secret ever goes into an address), and a refused session
// is replaced by a new token. The questions run on a thread of their own, so
// a slow service never stalls the lobby; each answer is handed to the UI
// thread through the lobby's work queue.

#include "atrium/core/CuCommunityForms.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class CuUiQueue;

class CuShortMsgCounter {
public:
    static constexpr const char* kPath = "/ZURuvuRudore/servlet/shortMsgCount.zr";

    struct Answer {
        uint32_t count = 0;
        std::string session;
    };
    // The service's answer: the count on the first line, the session on the
    // second. None for anything else.
    static std::optional<Answer> parseAnswer(const std::string& body);

    CuShortMsgCounter(CuUiQueue& ui, CuCommunityServer server);
    ~CuShortMsgCounter();

    // Starts (or restarts) asking every intervalMs, the first time at once or
    // after the first interval; onCount runs on the UI thread.
    void start(const NzFoundation::CzString& loginName, const NzFoundation::CzString& password, uint32_t intervalMs,
               std::function<void(uint32_t)> onCount, bool askAtOnce = true);
    // Changes the pace (the lobby asks less often in the background).
    void setInterval(uint32_t intervalMs);
    void stop();

private:
    void run();
    std::optional<uint32_t> askOnce();

    CuUiQueue& m_ui;
    CuCommunityForms m_forms;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::thread m_thread;
    NzFoundation::CzString m_name, m_password;
    std::string m_session;
    uint32_t m_intervalMs = 10000;
    bool m_stop = false;
    bool m_askAtOnce = true;
    std::function<void(uint32_t)> m_onCount;
    // Alive while the counter is; a posted answer checks it before it runs.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

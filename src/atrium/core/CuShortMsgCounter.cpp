/*
 * A worker thread loops through asking, posting and waiting: run() calls askOnce(), queues the
 * count for the UI thread, then sleeps on m_wake until the interval passes or stop() wakes it. The
 * worker uses the name, password and session without m_lock, which holds because start() joins the
 * old thread before changing them. parseAnswer() decides whether a reply counts as an answer.
 */
#include "atrium/core/CuShortMsgCounter.h"

#include "atrium/core/CuUiQueue.h"

#include <chrono>

std::optional<CuShortMsgCounter::Answer> CuShortMsgCounter::parseAnswer(const std::string& body)
{
    // At most nine digits are taken, so the count stays within 999999999 and cannot overflow 32
    // bits. "12\nab3\n" gives count 12 and session "ab3"; a missing second line gives an empty
    // session, which makes the next question use a token.
    const size_t end = body.find('\n');
    if (end == std::string::npos || end == 0 || end > 9)
        return std::nullopt;
    Answer answer;
    for (size_t i = 0; i < end; ++i) {
        if (body[i] < '0' || body[i] > '9')
            return std::nullopt;
        answer.count = answer.count * 10 + static_cast<uint32_t>(body[i] - '0');
    }
    const size_t sessionEnd = body.find('\n', end + 1);
    answer.session = body.substr(end + 1, sessionEnd == std::string::npos ? std::string::npos : sessionEnd - end - 1);
    // A session is letters and digits only; anything else is not kept.
    for (char c : answer.session)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return std::nullopt;
    if (answer.session.size() > 128)
        return std::nullopt;
    return answer;
}

CuShortMsgCounter::CuShortMsgCounter(CuUiQueue& ui, CuCommunityServer server) : m_ui(ui), m_forms(std::move(server)) {}

CuShortMsgCounter::~CuShortMsgCounter()
{
    *m_alive = false;
    stop();
}

void CuShortMsgCounter::start(const NzFoundation::CzString& loginName, const NzFoundation::CzString& password,
                              uint32_t intervalMs, std::function<void(uint32_t)> onCount, bool askAtOnce)
{
    // Called before m_lock is taken, since stop() locks it too and the old worker needs it to
    // finish.
    stop();
    std::lock_guard<std::mutex> guard(m_lock);
    m_name = loginName;
    m_password = password;
    m_intervalMs = intervalMs;
    m_onCount = std::move(onCount);
    m_session.clear();
    m_stop = false;
    m_askAtOnce = askAtOnce;
    m_thread = std::thread([this] { run(); });
}

void CuShortMsgCounter::setInterval(uint32_t intervalMs)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // A wait already running keeps its old length; the new interval counts from the next one.
    m_intervalMs = intervalMs;
}

void CuShortMsgCounter::stop()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    // The lock is released by now, as the worker must retake it to see m_stop. A question under
    // way is not cut short, so the join lasts until it returns.
    if (m_thread.joinable())
        m_thread.join();
}

std::optional<uint32_t> CuShortMsgCounter::askOnce()
{
    CzParamMap form;
    if (!m_session.empty()) {
        form.set(u"session", NzFoundation::CzString(m_session.c_str()));
        if (auto answer = parseAnswer(m_forms.post(kPath, form))) {
            m_session = answer->session;
            return answer->count;
        }
        m_session.clear(); // run out: a new token below
    }
    std::string token = m_forms.pageToken(m_name, m_password);
    if (token.empty())
        return std::nullopt;
    CzParamMap byToken;
    byToken.set(u"token", NzFoundation::CzString(token.c_str()));
    auto answer = parseAnswer(m_forms.post(kPath, byToken));
    if (!answer)
        return std::nullopt;
    m_session = answer->session;
    return answer->count;
}

void CuShortMsgCounter::run()
{
    std::unique_lock<std::mutex> guard(m_lock);
    if (!m_askAtOnce)
        m_wake.wait_for(guard, std::chrono::milliseconds(m_intervalMs), [this] { return m_stop; });
    while (!m_stop) {
        // Unlocked during the request so that stop() and setInterval() need not wait for the
        // network.
        guard.unlock();
        std::optional<uint32_t> count = askOnce();
        guard.lock();
        if (count && m_onCount) {
            // The task owns copies of the callback and count and only a weak hold on the flag, so
            // it touches no member of a counter that is gone.
            std::weak_ptr<bool> alive = m_alive;
            auto onCount = m_onCount;
            const uint32_t n = *count;
            m_ui.post([alive, onCount, n] {
                if (auto a = alive.lock(); a && *a)
                    onCount(n);
            });
        }
        m_wake.wait_for(guard, std::chrono::milliseconds(m_intervalMs), [this] { return m_stop; });
    }
}

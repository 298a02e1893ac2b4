#pragma once
// Short-lived proofs of identity for web pages, so that no password ever
// travels in a page address. A page token is issued for a user (after the
// password was checked in a form post), is good for one page opening within
// two minutes, and turns into a page session there: the session id travels
// only inside that page's forms (a hidden field of a POST body), for half an
// hour. Thread-safe: the web service's workers share one instance.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace lobbyd {

class PageTokens {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kTokenLife{120};
    static constexpr std::chrono::minutes kSessionLife{30};

    std::string issueToken(uint32_t userId);
    // The user of a token that is valid now; the token is used up.
    std::optional<uint32_t> redeemToken(const std::string& token);
    std::string openSession(uint32_t userId);
    std::optional<uint32_t> session(const std::string& id);

    // For tests: the clock the expiry checks use.
    void setNow(std::optional<Clock::time_point> now) { m_fixedNow = now; }

private:
    struct Entry {
        uint32_t userId;
        Clock::time_point expiry;
    };
    Clock::time_point now() const { return m_fixedNow ? *m_fixedNow : Clock::now(); }
    static std::string randomId();
    void sweep(Clock::time_point t);

    std::mutex m_lock;
    std::unordered_map<std::string, Entry> m_tokens;
    std::unordered_map<std::string, Entry> m_sessions;
    std::optional<Clock::time_point> m_fixedNow;
    size_t m_issuedSinceSweep = 0;
};

}

#pragma once
// Slows down password guessing on both doors that check a password (the
// lobby port and the web service's token form): after a few wrong passwords
// for one account, or from one address, the next check must wait, twice as
// long after each further failure up to a ceiling. Nothing is locked for
// good: the wait never exceeds the ceiling, the count is forgotten after a
// quiet spell, and an address the account's owner logged in from lately is
// held only to its own count, not to the account's.
// Thread-safe: the lobby's loop and the web workers share one instance.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace lobbyd {

class GuessLimiter {
public:
    using Clock = std::chrono::steady_clock;
    using Ms = std::chrono::milliseconds;

    struct Policy {
        uint32_t freeGuesses = 3;                 // wrong passwords without a wait
        Ms firstWait{1000};                       // after the first one over
        Ms maxWait{60000};
        std::chrono::minutes forgetAfter{15};     // since the last wrong password
    };
    struct Policies {
        Policy account;
        // Players behind one address (a café) share it: a little more slack.
        Policy address{10, Ms{1000}, Ms{60000}, std::chrono::minutes{15}};
        size_t maxEntries = 100000;               // a bound on memory, whatever names are tried
    };

    GuessLimiter() : GuessLimiter(Policies{}) {}
    explicit GuessLimiter(Policies policies) : m_policies(policies) {}

    // How long a password check for the account from the address must still
    // wait; zero when it may run now.
    Ms waitFor(const std::string& account, const std::string& address);
    void failed(const std::string& account, const std::string& address);
    void succeeded(const std::string& account, const std::string& address);

    // For tests: the clock the waits are measured on.
    void setNow(std::optional<Clock::time_point> now);

private:
    struct Entry {
        uint32_t failures = 0;
        Clock::time_point last{};
        Clock::time_point notBefore{};
    };
    struct Account {
        Entry entry;
        std::vector<std::string> trusted; // addresses of the owner's latest logins
    };
    Clock::time_point now() const { return m_fixedNow ? *m_fixedNow : Clock::now(); }
    static std::string key(const std::string& account);
    static void fail(Entry& e, const Policy& policy, Clock::time_point t);
    Ms left(const Entry& e, const Policy& policy, Clock::time_point t) const;
    void sweep(Clock::time_point t);

    Policies m_policies;
    std::mutex m_lock;
    std::unordered_map<std::string, Account> m_accounts;
    std::unordered_map<std::string, Entry> m_addresses;
    std::optional<Clock::time_point> m_fixedNow;
};

}

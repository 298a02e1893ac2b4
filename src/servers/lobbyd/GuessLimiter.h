#pragma once
// Slows down password guessing on both doors that check a password (the
// lobby port and the web service's token form). A guess counts as wrong from
// the moment it is let through to a check, so guesses sent at once cannot
// all pass before the first of them is found wrong; one whose check never ran
// (refused as busy, or given up before its turn) is taken back, as no
// password was tried. A good login clears the count of the address it came
// from, and takes its own guess back from the account's count, but not what
// others built up there.
//
// Each address gets a few free guesses, then waits, twice as long after each
// further guess up to a ceiling. Each account likewise, but its wait stays
// short, and the addresses its owner logged in from lately (the caller tells)
// are held only to their own count: guesses from elsewhere never shut the
// owner out. Counts are forgotten after a quiet spell.
// Thread-safe: the lobby's loop and the web workers share one instance.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace lobbyd {

class GuessLimiter {
public:
    using Clock = std::chrono::steady_clock;
    using Ms = std::chrono::milliseconds;

    struct Policy {
        uint32_t freeGuesses = 3;                 // guesses before the first wait
        Ms firstWait{1000};
        Ms maxWait{5000};
        std::chrono::minutes forgetAfter{15};     // since the last guess
    };
    struct Policies {
        Policy account;
        // Players behind one address (a café) share it: a little more slack,
        // and a guesser's own address is what pays for long.
        Policy address{10, Ms{1000}, Ms{60000}, std::chrono::minutes{15}};
        size_t maxEntries = 100000;               // a bound on memory, whatever names are tried
    };

    GuessLimiter() : GuessLimiter(Policies{}) {}
    explicit GuessLimiter(Policies policies) : m_policies(policies) {}

    // Lets a password check for the account from the address through and
    // counts it as a wrong guess (zero), or tells how long it must still wait.
    // ownersAddress: the account's owner logged in from there lately.
    Ms admit(const std::string& account, const std::string& address, bool ownersAddress);
    // The admitted check found the password good.
    void succeeded(const std::string& account, const std::string& address);
    // The admitted check never ran: it was no guess.
    void unchecked(const std::string& account, const std::string& address);

    // For tests: the clock the waits are measured on.
    void setNow(std::optional<Clock::time_point> now);

private:
    struct Entry {
        uint32_t guesses = 0;
        Clock::time_point last{};
    };
    Clock::time_point now() const { return m_fixedNow ? *m_fixedNow : Clock::now(); }
    static std::string key(const std::string& account);
    // What is left of the wait before the entry's next guess.
    static Ms left(const Entry& e, const Policy& policy, Clock::time_point t);
    static void count(Entry& e, const Policy& policy, Clock::time_point t);
    void sweep(Clock::time_point t);

    Policies m_policies;
    std::mutex m_lock;
    std::unordered_map<std::string, Entry> m_accounts;
    std::unordered_map<std::string, Entry> m_addresses;
    std::optional<Clock::time_point> m_fixedNow;
};

}

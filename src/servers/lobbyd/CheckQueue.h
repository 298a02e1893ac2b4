#pragma once
// The order in which waiting password checks run, and which may wait at all.
// LoginWorkers keeps the jobs and the threads; this keeps their turns, with
// the time given by the caller, so that it is tested as a plain value.
//
// Two lines share the hashing: the known checks, for an account from an
// address its owner logged in from before, and the others (logins from
// elsewhere, names without an account, new accounts' hashes). While both
// have checks waiting they take turns, one check each (the line that ran the
// last check waits); a line alone gets every turn. So however many checks a
// crowd keeps waiting in one line, the first of the other runs within a turn
// or two.
//
// The known checks take turns by account, not by address: an account has
// one such check waiting at most. They go by the account's standing at the
// address first, the most standing first. Standing is what an attacker
// cannot make in a hurry: the days the owner logged in there successfully,
// but no more than the whole days since the first of them (AccountStore::
// standingAt). Accounts made and logged in for a crowd, however many and
// however often, have none until a day has passed, and gain at most one a
// day; the owner who first logged in from his address long ago, and came
// back since, has more. So a crowd of accounts of no standing holds him back
// only by the checks under way and a turn of the other line.
//
// Among equal standing the account that asked for the fewest such checks
// lately goes first (queued or refused; each counts for half as much after
// every kRecentHalfLife), the earliest come on a tie: an account that logs in
// again and again waits behind one that seldom does. When the queue is full,
// a known check takes the place of the known check ranked last (the newest
// standing, then the most asked lately), if it ranks before it.
//
// The other checks take the addresses in turn, so one address that sends many
// waits behind its own, not everyone else's. An address may have only a few
// checks waiting, those of both kinds together.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <unordered_map>

namespace lobbyd {

class CheckQueue {
public:
    using Clock = std::chrono::steady_clock;
    struct Entry {
        uint64_t id = 0;      // the caller's, one per waiting check
        uint32_t address = 0;
        uint32_t account = 0; // 0 only for a check that is not known
        bool known = false;
        uint32_t standing = 0; // of a known check: the account's standing at the address
    };
    enum class Added { Queued, Full, AddressFull, AccountWaiting };
    static constexpr std::chrono::minutes kRecentHalfLife{10};

    CheckQueue(size_t maxWaiting, size_t maxPerAddress);

    // Queues the entry, or tells why not. displaced: the id of the known
    // check that gave up its place to it, which no longer waits.
    Added add(const Entry& entry, Clock::time_point now, std::optional<uint64_t>& displaced);
    // Takes out the check to run next.
    std::optional<Entry> take();
    // Takes out a waiting check; false when it is not waiting.
    bool remove(uint64_t id);
    size_t size() const { return m_size; }
    // How many of the checks waiting now may run before another check than a
    // known one queued now: the others ahead of it, and the known checks that
    // take turns with them.
    size_t aheadOfOther() const;
    // The known checks asked for the account lately, as they count now.
    double recentChecks(uint32_t account, Clock::time_point now) const;

private:
    struct Recent {
        double checks = 0;
        Clock::time_point at{};
    };
    // A known check's place in its line, first the one to run next. The
    // checks asked lately are ranked by a value that keeps their order as
    // they fade, so a place holds until its account asks again.
    struct Rank {
        uint32_t standing = 0;
        double recent = 0; // log2 of the checks asked lately, as they counted at the clock's start
        uint64_t came = 0;
        bool operator<(const Rank& other) const
        {
            if (standing != other.standing)
                return standing > other.standing;
            if (recent != other.recent)
                return recent < other.recent;
            return came < other.came;
        }
    };
    double recentRank(uint32_t account) const;
    // Counts an entry that leaves the queue out of the tallies.
    void forget(const Entry& entry);
    void countAsked(uint32_t account, Clock::time_point now);
    void sweep(Clock::time_point now);

    const size_t m_maxWaiting;
    const size_t m_maxPerAddress;
    size_t m_size = 0;
    std::map<Rank, Entry> m_known;
    std::unordered_map<uint32_t, Rank> m_knownPlace; // by account: where its check waits
    std::unordered_map<uint64_t, uint32_t> m_knownIds; // the waiting known checks' accounts, by id
    uint64_t m_came = 0;
    bool m_knownsTurn = true; // which line runs next while both wait
    std::unordered_map<uint32_t, std::deque<Entry>> m_strangers; // by address
    std::deque<uint32_t> m_turns;                                // addresses with strangers waiting
    std::unordered_map<uint32_t, size_t> m_perAddress;
    std::unordered_map<uint32_t, Recent> m_recent; // by account
    size_t m_sweepAt = 4096;
};

}

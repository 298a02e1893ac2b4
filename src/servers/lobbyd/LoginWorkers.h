#pragma once
// Every Argon2id hash of the server, on a few threads of their own: the
// password checks of both doors (the lobby port and the web service's token
// form) and the hashes of new accounts. A hash takes tens of milliseconds and
// 64 MiB on purpose, so the threads bound the memory and CPU that hashes take
// however many arrive. The lobby's loop submits a job and collects finished
// ones with takeDone(); the web service submits one with a finished callback
// and answers from there, so no web worker waits on a hash.
//
// The queue is bounded in all and per address; CheckQueue says which job
// runs next. Logins from an address their account logged in from before
// (Job::known) and the other jobs take turns, so that neither kind waits
// long behind a crowd of the other: among the known, the accounts of the
// most standing at their address go first (Job::standing), then those with
// the fewest such logins lately; the rest take the addresses in turn.
// A waiting job may be cancelled when nobody waits for it any more.
//
// A good password whose stored hash was made at another cost is hashed again
// at the workers' cost while it is at hand (Job::newHash).

#include "servers/lobbyd/CheckQueue.h"
#include "servers/lobbyd/PasswordHash.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace lobbyd {

class LoginWorkers {
public:
    using Clock = std::chrono::steady_clock;
    struct Job {
        uint64_t ticket = 0;  // the caller's own number for the job
        uint32_t address = 0; // whose turn it is: jobs of one address queue behind each other
        uint32_t account = 0; // the account checked; 0 for a new account's hash
        bool known = false;   // the account's owner logged in from the address before: its own line
        uint32_t standing = 0; // of a known job: AccountStore::standingAt, its rank in that line
        std::string hash;     // the stored hash
        std::string password; // wiped once checked
        bool ok = false;
        // Given back unchecked: a known job took its place in the full queue,
        // or the workers stopped. No password was tried.
        bool refused = false;
        std::string newHash;  // the password hashed at the workers' cost, when the stored hash was not
        std::function<void(Job&)> finished; // instead of takeDone(); called on a worker thread
        // A new account: the password is hashed with this (into newHash, ok
        // when it could be) instead of checked against hash.
        std::function<std::string(const std::string& password, HashCost cost)> make;
    };
    // AccountWaiting: a known job of the account waits already.
    enum class Submitted { Queued, Full, AddressFull, AccountWaiting };
    static constexpr size_t kMaxQueued = 4096;
    // Players behind one address log in one by one anyway.
    static constexpr size_t kMaxQueuedPerAddress = 8;
    // A job that would wait longer than this behind those queued is refused
    // at once (Full), unless it is known (its account's first waits a turn or
    // two): a caller that waits that long has given up (the lobby's pages
    // after 5 s), and its connection would be held for nothing meanwhile.
    static constexpr std::chrono::milliseconds kMaxWait{5000};

    LoginWorkers(unsigned threads, HashCost cost, size_t maxQueued = kMaxQueued,
                 size_t maxQueuedPerAddress = kMaxQueuedPerAddress, std::chrono::milliseconds maxWait = kMaxWait);
    ~LoginWorkers();
    LoginWorkers(const LoginWorkers&) = delete;
    LoginWorkers& operator=(const LoginWorkers&) = delete;

    Submitted submit(Job job);
    // Submits and waits for the answer; nothing when the queue refused it.
    // Not for a thread that serves others meanwhile (a web worker).
    std::optional<Job> check(Job job);
    // Drops the job if it is still waiting; a job being checked finishes and
    // comes back from takeDone() as usual. Jobs with a finished callback
    // cannot be cancelled.
    bool cancel(uint64_t ticket);
    std::vector<Job> takeDone();
    size_t outstanding() const;
    // Jobs waiting (not yet being checked).
    size_t queued() const;
    HashCost cost() const { return m_cost; }
    // Password checks run so far.
    uint64_t checksRun() const;
    // How long the hash of a check takes lately, the wait in the queue left out.
    std::chrono::milliseconds typicalCheck() const;
    // A hash at the workers' cost of a password nobody knows: a name without
    // an account is checked against it, in the same queue as any other, so
    // that neither its wait nor its answer tells the name is free.
    const std::string& standInHash() const { return m_standIn; }

private:
    void work();
    bool takeNext(Job& job);
    // Runs the job; the time its check took (none for a new account's hash).
    std::optional<double> run(Job& job);
    static void wipe(Job& job);

    const HashCost m_cost;
    std::string m_standIn;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    // Waiting jobs by the queue's own number for them, and their turns.
    std::unordered_map<uint64_t, Job> m_waiting;
    CheckQueue m_turns;
    uint64_t m_nextId = 1;
    std::vector<Job> m_done;
    size_t m_running = 0;
    double m_maxWaitMs;
    double m_typicalMs = 0;
    uint64_t m_checksRun = 0;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

}

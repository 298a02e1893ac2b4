#pragma once
// How often one key (an address, an account) may do something: a bucket of
// burst turns that refills one turn per interval. Keys whose bucket is full
// again are forgotten, so the table stays small; when it is full of busy keys
// new keys wait (fail closed) instead of growing it without end.

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace lobbyd {

struct AllowanceRule {
    double burst = 1;
    std::chrono::milliseconds interval{1000}; // one turn comes back per interval
};

class WebServiceAllowance {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr size_t kMaxKeys = 20000;

    explicit WebServiceAllowance(AllowanceRule rule) : m_rule(rule) {}
    // Takes one turn for the key; false when none is left.
    bool take(const std::string& key, Clock::time_point now);
    // Whether take() would succeed, taking nothing (to ask two allowances
    // before spending a turn of either).
    bool has(const std::string& key, Clock::time_point now);

private:
    struct Bucket {
        double turns;
        Clock::time_point at;
    };
    double refilled(const Bucket& b, Clock::time_point now) const;

    AllowanceRule m_rule;
    std::mutex m_lock;
    std::unordered_map<std::string, Bucket> m_buckets;
};

}

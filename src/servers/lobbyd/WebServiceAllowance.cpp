/*
 * Keeps a bucket per key and refills it lazily: no timer runs, calls work out the turns gained
 * since the last take().
 */
#include "servers/lobbyd/WebServiceAllowance.h"

#include <algorithm>

namespace lobbyd {

double WebServiceAllowance::refilled(const Bucket& b, Clock::time_point now) const
{
    double elapsed = std::chrono::duration<double, std::milli>(now - b.at).count();
    // At one turn per ten minutes, fifteen minutes gain 1.5 turns; a zero interval refills the
    // bucket at once.
    double gained = m_rule.interval.count() > 0 ? elapsed / static_cast<double>(m_rule.interval.count()) : m_rule.burst;
    return std::min(m_rule.burst, b.turns + std::max(0.0, gained));
}

bool WebServiceAllowance::has(const std::string& key, Clock::time_point now)
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_buckets.find(key);
    return it == m_buckets.end() ? m_rule.burst >= 1 : refilled(it->second, now) >= 1;
}

bool WebServiceAllowance::take(const std::string& key, Clock::time_point now)
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_buckets.find(key);
    if (it == m_buckets.end()) {
        if (m_buckets.size() >= kMaxKeys) {
            // Full buckets can go, since a new one starts just as full.
            for (auto b = m_buckets.begin(); b != m_buckets.end();)
                b = refilled(b->second, now) >= m_rule.burst ? m_buckets.erase(b) : std::next(b);
            if (m_buckets.size() >= kMaxKeys)
                return false;
        }
        it = m_buckets.emplace(key, Bucket{m_rule.burst, now}).first;
    }
    Bucket& b = it->second;
    // Stored even when refused, so fractions of a turn add up across attempts.
    b.turns = refilled(b, now);
    b.at = now;
    if (b.turns < 1)
        return false;
    b.turns -= 1;
    return true;
}

}

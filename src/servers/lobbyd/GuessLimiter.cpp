#include "servers/lobbyd/GuessLimiter.h"

#include <algorithm>
#include <cctype>

namespace lobbyd {

std::string GuessLimiter::key(const std::string& account)
{
    // Names are matched without regard to case.
    std::string k = account;
    for (char& c : k)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return k;
}

GuessLimiter::Ms GuessLimiter::left(const Entry& e, const Policy& policy, Clock::time_point t)
{
    if (e.guesses < policy.freeGuesses || t - e.last >= policy.forgetAfter)
        return Ms{0};
    uint32_t doublings = std::min<uint32_t>(e.guesses - policy.freeGuesses, 20);
    Clock::time_point notBefore = e.last + std::min<Ms>(policy.firstWait * (int64_t(1) << doublings), policy.maxWait);
    return notBefore <= t ? Ms{0} : std::chrono::ceil<Ms>(notBefore - t);
}

void GuessLimiter::count(Entry& e, const Policy& policy, Clock::time_point t)
{
    if (t - e.last >= policy.forgetAfter)
        e.guesses = 0;
    ++e.guesses;
    e.last = t;
}

GuessLimiter::Ms GuessLimiter::admit(const std::string& account, const std::string& address, bool ownersAddress)
{
    std::lock_guard<std::mutex> guard(m_lock);
    Clock::time_point t = now();
    const std::string name = key(account);
    Ms wait{0};
    if (auto a = m_addresses.find(address); a != m_addresses.end())
        wait = left(a->second, m_policies.address, t);
    if (!ownersAddress)
        if (auto it = m_accounts.find(name); it != m_accounts.end())
            wait = std::max(wait, left(it->second, m_policies.account, t));
    if (wait.count() > 0)
        return wait;
    if (m_accounts.size() + m_addresses.size() >= m_policies.maxEntries)
        sweep(t);
    count(m_accounts[name], m_policies.account, t);
    count(m_addresses[address], m_policies.address, t);
    return Ms{0};
}

void GuessLimiter::succeeded(const std::string& account, const std::string& address)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // The owner is in: the wrong passwords from where he is are his own and
    // forgiven. What others built up at his account stays, less this login,
    // which was counted when it was let through: else every login of his
    // would hand a guesser elsewhere a new round of free guesses.
    m_addresses.erase(address);
    if (auto a = m_accounts.find(key(account)); a != m_accounts.end() && a->second.guesses > 0)
        --a->second.guesses;
}

void GuessLimiter::unchecked(const std::string& account, const std::string& address)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // The time of the last guess stays: what is left waits from the later time.
    if (auto a = m_addresses.find(address); a != m_addresses.end() && a->second.guesses > 0)
        --a->second.guesses;
    if (auto a = m_accounts.find(key(account)); a != m_accounts.end() && a->second.guesses > 0)
        --a->second.guesses;
}

void GuessLimiter::sweep(Clock::time_point t)
{
    std::erase_if(m_addresses, [&](const auto& kv) { return t - kv.second.last >= m_policies.address.forgetAfter; });
    std::erase_if(m_accounts, [&](const auto& kv) { return t - kv.second.last >= m_policies.account.forgetAfter; });
    if (m_accounts.size() + m_addresses.size() < m_policies.maxEntries)
        return;
    // Still full of fresh names: keep only those that must wait now.
    std::erase_if(m_addresses, [&](const auto& kv) { return left(kv.second, m_policies.address, t).count() == 0; });
    std::erase_if(m_accounts, [&](const auto& kv) { return left(kv.second, m_policies.account, t).count() == 0; });
}

void GuessLimiter::setNow(std::optional<Clock::time_point> now)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_fixedNow = now;
}

}

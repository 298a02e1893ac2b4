#include "servers/lobbyd/GuessLimiter.h"

#include <algorithm>
#include <cctype>

namespace lobbyd {

namespace {
constexpr size_t kTrustedPerAccount = 4;
}

std::string GuessLimiter::key(const std::string& account)
{
    // Names are matched without regard to case.
    std::string k = account;
    for (char& c : k)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return k;
}

void GuessLimiter::fail(Entry& e, const Policy& policy, Clock::time_point t)
{
    ++e.failures;
    e.last = t;
    if (e.failures <= policy.freeGuesses)
        return;
    uint32_t doublings = std::min<uint32_t>(e.failures - policy.freeGuesses - 1, 20);
    Ms wait = policy.firstWait * (int64_t(1) << doublings);
    e.notBefore = t + std::min(wait, policy.maxWait);
}

GuessLimiter::Ms GuessLimiter::left(const Entry& e, const Policy& policy, Clock::time_point t) const
{
    if (t - e.last >= policy.forgetAfter || e.notBefore <= t)
        return Ms{0};
    return std::chrono::ceil<Ms>(e.notBefore - t);
}

GuessLimiter::Ms GuessLimiter::waitFor(const std::string& account, const std::string& address)
{
    std::lock_guard<std::mutex> guard(m_lock);
    Clock::time_point t = now();
    Ms wait{0};
    if (auto a = m_addresses.find(address); a != m_addresses.end())
        wait = left(a->second, m_policies.address, t);
    if (auto it = m_accounts.find(key(account)); it != m_accounts.end()) {
        const auto& trusted = it->second.trusted;
        if (std::find(trusted.begin(), trusted.end(), address) == trusted.end())
            wait = std::max(wait, left(it->second.entry, m_policies.account, t));
    }
    return wait;
}

void GuessLimiter::failed(const std::string& account, const std::string& address)
{
    std::lock_guard<std::mutex> guard(m_lock);
    Clock::time_point t = now();
    if (m_accounts.size() + m_addresses.size() >= m_policies.maxEntries)
        sweep(t);
    Account& a = m_accounts[key(account)];
    if (t - a.entry.last >= m_policies.account.forgetAfter)
        a.entry = Entry{};
    fail(a.entry, m_policies.account, t);
    Entry& e = m_addresses[address];
    if (t - e.last >= m_policies.address.forgetAfter)
        e = Entry{};
    fail(e, m_policies.address, t);
}

void GuessLimiter::succeeded(const std::string& account, const std::string& address)
{
    std::lock_guard<std::mutex> guard(m_lock);
    Account& a = m_accounts[key(account)];
    a.entry = Entry{};
    auto& trusted = a.trusted;
    trusted.erase(std::remove(trusted.begin(), trusted.end(), address), trusted.end());
    trusted.insert(trusted.begin(), address);
    if (trusted.size() > kTrustedPerAccount)
        trusted.resize(kTrustedPerAccount);
}

void GuessLimiter::sweep(Clock::time_point t)
{
    std::erase_if(m_addresses, [&](const auto& kv) { return t - kv.second.last >= m_policies.address.forgetAfter; });
    std::erase_if(m_accounts, [&](const auto& kv) {
        return kv.second.trusted.empty() && t - kv.second.entry.last >= m_policies.account.forgetAfter;
    });
    if (m_accounts.size() + m_addresses.size() < m_policies.maxEntries)
        return;
    // Still full of fresh names: keep only those that must wait now.
    std::erase_if(m_addresses, [&](const auto& kv) { return kv.second.notBefore <= t; });
    std::erase_if(m_accounts, [&](const auto& kv) { return kv.second.trusted.empty() && kv.second.entry.notBefore <= t; });
}

void GuessLimiter::setNow(std::optional<Clock::time_point> now)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_fixedNow = now;
}

}

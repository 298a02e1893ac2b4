/*
 * Issues random ids that stand for a user and resolves them until they expire. Tokens and sessions
 * live in separate maps under one lock, so an id of one kind is not accepted as the other.
 */
#include "servers/lobbyd/PageTokens.h"

#include <sodium.h>

namespace lobbyd {

std::string PageTokens::randomId()
{
    unsigned char bytes[24];
    if (sodium_init() < 0)
        return {};
    randombytes_buf(bytes, sizeof bytes);
    // 24 bytes become 48 hex digits, plus the terminator.
    char hex[sizeof bytes * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    return hex;
}

// The caller holds m_lock. Every 256th issue, tokens and sessions counted together, clears both
// maps; expired entries may linger until then, so lookups check the expiry themselves.
void PageTokens::sweep(Clock::time_point t)
{
    if (++m_issuedSinceSweep < 256)
        return;
    m_issuedSinceSweep = 0;
    for (auto* map : {&m_tokens, &m_sessions})
        for (auto it = map->begin(); it != map->end();)
            it = it->second.expiry < t ? map->erase(it) : std::next(it);
}

std::string PageTokens::issueToken(uint32_t userId)
{
    std::string id = randomId();
    std::lock_guard<std::mutex> guard(m_lock);
    Clock::time_point t = now();
    sweep(t);
    m_tokens[id] = Entry{userId, t + kTokenLife};
    return id;
}

std::optional<uint32_t> PageTokens::redeemToken(const std::string& token)
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_tokens.find(token);
    if (it == m_tokens.end())
        return std::nullopt;
    Entry e = it->second;
    // Erased before the expiry check, so a token is spent by its first use even when it comes too
    // late.
    m_tokens.erase(it);
    if (e.expiry < now())
        return std::nullopt;
    return e.userId;
}

std::string PageTokens::openSession(uint32_t userId)
{
    std::string id = randomId();
    std::lock_guard<std::mutex> guard(m_lock);
    Clock::time_point t = now();
    sweep(t);
    m_sessions[id] = Entry{userId, t + kSessionLife};
    return id;
}

std::optional<uint32_t> PageTokens::session(const std::string& id)
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_sessions.find(id);
    if (it == m_sessions.end() || it->second.expiry < now())
        return std::nullopt;
    return it->second.userId;
}

}

/*
 * Files a waiting check either in a map sorted by rank (known) or in its address's deque (others),
 * and hands the two lines out alternately. The containers, the indexes by account and id, and the
 * tallies must change together: add() fills them, while take(), remove() and a displacement pull
 * the entry from its line and then call forget(). Ask counts in m_recent outlive the entries and
 * feed the ranks. Nothing here locks, so callers on several threads must serialize their calls.
 */
#include "servers/lobbyd/CheckQueue.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

namespace lobbyd {

namespace {

double halfLives(CheckQueue::Clock::duration d)
{
    return std::chrono::duration<double>(d).count()
        / std::chrono::duration<double>(CheckQueue::kRecentHalfLife).count();
}

}

CheckQueue::CheckQueue(size_t maxWaiting, size_t maxPerAddress)
    : m_maxWaiting(maxWaiting), m_maxPerAddress(std::max<size_t>(1, maxPerAddress))
{
}

double CheckQueue::recentChecks(uint32_t account, Clock::time_point now) const
{
    auto it = m_recent.find(account);
    if (it == m_recent.end())
        return 0;
    // Four checks counted 20 minutes ago are worth 1 now. The clamp keeps an earlier now from
    // inflating the count.
    return it->second.checks * std::exp2(-std::max(0.0, halfLives(now - it->second.at)));
}

double CheckQueue::recentRank(uint32_t account) const
{
    // checks * 2^-(now - at)/halfLife compared between accounts at any one
    // time compares log2(checks) + at/halfLife, which no later time changes.
    auto it = m_recent.find(account);
    if (it == m_recent.end() || it->second.checks <= 0)
        return -std::numeric_limits<double>::infinity();
    // Two checks at the clock's start rank 1 + 0, one check ten minutes later 0 + 1: equal, as the
    // two have faded to one by then.
    return std::log2(it->second.checks) + halfLives(it->second.at.time_since_epoch());
}

CheckQueue::Added CheckQueue::add(const Entry& entry, Clock::time_point now, std::optional<uint64_t>& displaced)
{
    assert((!entry.known || entry.account != 0) && "a known check names its account");
    displaced.reset();
    // Counted before any refusal, so refused attempts also push the account back.
    if (entry.known)
        countAsked(entry.account, now);
    if (entry.known && m_knownPlace.count(entry.account))
        return Added::AccountWaiting;
    // Tested before displacement, so a high rank doesn't get round the address limit.
    if (auto it = m_perAddress.find(entry.address); it != m_perAddress.end() && it->second >= m_maxPerAddress)
        return Added::AddressFull;
    const Rank rank{entry.standing, recentRank(entry.account), ++m_came};
    if (m_size >= m_maxWaiting) {
        if (!entry.known || m_known.empty())
            return Added::Full;
        auto last = std::prev(m_known.end());
        // On equal standing and recent count the newcomer has the larger came, so the waiting
        // check keeps its place.
        if (!(rank < last->first))
            return Added::Full;
        const Entry gone = last->second;
        m_known.erase(last);
        forget(gone);
        displaced = gone.id;
    }
    ++m_size;
    ++m_perAddress[entry.address];
    if (entry.known) {
        m_known.emplace(rank, entry);
        m_knownPlace.emplace(entry.account, rank);
        m_knownIds.emplace(entry.id, entry.account);
    } else {
        std::deque<Entry>& line = m_strangers[entry.address];
        // An address enters the turns just when its line starts, so it stands there once however
        // many checks it has.
        if (line.empty())
            m_turns.push_back(entry.address);
        line.push_back(entry);
    }
    return Added::Queued;
}

size_t CheckQueue::aheadOfOther() const
{
    const size_t others = m_size - m_known.size();
    // With 3 others and 10 known waiting, up to 4 known checks fit around the 3, giving 7.
    return others + std::min(m_known.size(), others + 1);
}

std::optional<CheckQueue::Entry> CheckQueue::take()
{
    const bool known = !m_known.empty() && (m_knownsTurn || m_turns.empty());
    if (!known && m_turns.empty())
        return std::nullopt;
    // Set even when a line ran alone, so a newcomer to the other line goes next.
    m_knownsTurn = !known;
    if (known) {
        const Entry entry = m_known.begin()->second;
        m_known.erase(m_known.begin());
        forget(entry);
        return entry;
    }
    // The next address in turn gives its oldest check, and goes to the back
    // of the turns while it has more.
    const uint32_t address = m_turns.front();
    m_turns.pop_front();
    auto line = m_strangers.find(address);
    const Entry entry = line->second.front();
    line->second.pop_front();
    if (line->second.empty())
        m_strangers.erase(line);
    else
        m_turns.push_back(address);
    forget(entry);
    return entry;
}

bool CheckQueue::remove(uint64_t id)
{
    if (auto account = m_knownIds.find(id); account != m_knownIds.end()) {
        auto known = m_known.find(m_knownPlace.at(account->second));
        const Entry entry = known->second;
        m_known.erase(known);
        forget(entry);
        return true;
    }
    for (auto line = m_strangers.begin(); line != m_strangers.end(); ++line) {
        std::deque<Entry>& entries = line->second;
        auto it = std::find_if(entries.begin(), entries.end(), [id](const Entry& e) { return e.id == id; });
        if (it == entries.end())
            continue;
        const Entry entry = *it;
        entries.erase(it);
        if (entries.empty()) {
            // A leftover turn would make take() look up a line that is gone.
            m_turns.erase(std::find(m_turns.begin(), m_turns.end(), line->first));
            m_strangers.erase(line);
        }
        forget(entry);
        return true;
    }
    return false;
}

// Expects a copy already taken out of its line, once per entry.
void CheckQueue::forget(const Entry& entry)
{
    --m_size;
    if (auto it = m_perAddress.find(entry.address); it != m_perAddress.end() && --it->second == 0)
        m_perAddress.erase(it);
    if (entry.known) {
        m_knownPlace.erase(entry.account);
        m_knownIds.erase(entry.id);
    }
}

void CheckQueue::countAsked(uint32_t account, Clock::time_point now)
{
    m_recent[account] = Recent{recentChecks(account, now) + 1, now};
    // A check of the account that waits moves back by as much.
    if (auto place = m_knownPlace.find(account); place != m_knownPlace.end()) {
        // Map keys can't be edited in place; m_knownPlace must match the key exactly, since
        // remove() finds the check by it.
        auto node = m_known.extract(place->second);
        place->second.recent = recentRank(account);
        node.key() = place->second;
        m_known.insert(std::move(node));
    }
    if (m_recent.size() >= m_sweepAt)
        sweep(now);
}

void CheckQueue::sweep(Clock::time_point now)
{
    // Six half-lives on, a check counts for less than 1/64: as good as none.
    // Accounts with a check waiting keep theirs, which its place was ranked by.
    std::erase_if(m_recent, [&](const auto& kv) {
        return recentChecks(kv.first, now) < 1.0 / 64 && !m_knownPlace.count(kv.first);
    });
    // If 5000 remain, the next sweep comes at 10000, so fresh accounts aren't rescanned on each
    // add.
    m_sweepAt = std::max<size_t>(4096, 2 * m_recent.size());
}

}

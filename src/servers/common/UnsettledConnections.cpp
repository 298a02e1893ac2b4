/*
 * Keeps a set of ids for each address and one sorted rank for each address in step, so the victim
 * is read off the front.
 */
#include "servers/common/UnsettledConnections.h"

namespace servers {

void UnsettledConnections::add(uint64_t id, uint32_t address)
{
    std::set<uint64_t>& ids = m_byAddress[address];
    // The rank is looked up by its count and oldest id, so it must go before the set changes.
    if (!ids.empty())
        m_ranks.erase(rankOf(address, ids));
    if (ids.insert(id).second)
        ++m_size;
    m_ranks.insert(rankOf(address, ids));
}

void UnsettledConnections::remove(uint64_t id, uint32_t address)
{
    auto it = m_byAddress.find(address);
    if (it == m_byAddress.end() || !it->second.count(id))
        return;
    m_ranks.erase(rankOf(address, it->second));
    it->second.erase(id);
    --m_size;
    // rankOf reads the first id, so an emptied address gets no rank.
    if (it->second.empty())
        m_byAddress.erase(it);
    else
        m_ranks.insert(rankOf(address, it->second));
}

uint32_t UnsettledConnections::countFrom(uint32_t address) const
{
    auto it = m_byAddress.find(address);
    return it == m_byAddress.end() ? 0 : static_cast<uint32_t>(it->second.size());
}

uint64_t UnsettledConnections::victim() const
{
    return m_ranks.empty() ? 0 : m_ranks.begin()->oldest;
}

}

/*
 * Keeps one tree node's links, users and counters in step with its neighbours. Attaching or
 * detaching a child passes its capacity up through the grouping nodes, and adding or removing a
 * user changes the count in every ancestor. isFull then needs only the node's own numbers and no
 * walk through the subtree. Nodes refer to each other by plain pointers and do not own their
 * children.
 */
#include "atrium/locations/CgLiveLocation.h"

#include <algorithm>

using NzFoundation::CzScopedLock;

bool CgLiveLocation::isBelow(const CgLiveLocation* ancestor) const
{
    for (const CgLiveLocation* p = m_parent; p; p = p->m_parent)
        if (p == ancestor)
            return true;
    return false;
}

// The walk stops at the first node with a capacity of its own, since that node reports its own
// figure upwards, not the sum of its children. Subtraction is capped at the current sum, so the
// unsigned value cannot wrap below 0.
void CgLiveLocation::changeAggregate(uint32_t amount, bool add)
{
    // Up from this node while the nodes only group others: each sums its children.
    for (CgLiveLocation* p = this; p && p->capacity == 0; p = p->m_parent) {
        if (add)
            p->m_aggCapacity += amount;
        else
            p->m_aggCapacity -= std::min(amount, p->m_aggCapacity.load());
    }
}

bool CgLiveLocation::addChild(CgLiveLocation* child)
{
    // Refusing an ancestor as child keeps the tree free of cycles, which the upward loops need in
    // order to end.
    if (!child || child == this || child->m_parent == this || isBelow(child))
        return false;
    // Leaving the old parent first also takes the child's capacity out of the old ancestors' sums.
    if (child->m_parent)
        child->m_parent->detach(child);
    {
        CzScopedLock lock(m_lock);
        m_children.push_back(child);
        child->m_parent = this;
    }
    changeAggregate(child->contribution(), true);
    return true;
}

bool CgLiveLocation::detach(CgLiveLocation* child)
{
    if (!child || child->m_parent != this)
        return false;
    {
        CzScopedLock lock(m_lock);
        m_children.erase(std::remove(m_children.begin(), m_children.end(), child), m_children.end());
        child->m_parent = nullptr;
    }
    changeAggregate(child->contribution(), false);
    return true;
}

bool CgLiveLocation::isFull()
{
    CzScopedLock lock(m_lock);
    int32_t below = m_usersBelow.load();
    if (below < 0) {
        m_usersBelow = 0;
        below = 0;
    }
    // Summed in 64 bits, so the comparison with the unsigned limits cannot overflow.
    const uint64_t u = uint64_t(below) + (m_users ? m_users->size() : 0);
    const uint32_t agg = m_aggCapacity.load();
    // A grouping node fills at the sum of its children, a node without such a sum at its own
    // capacity, and both at limit. A chair of capacity 1 is free at 0 users and full at 1; a group
    // with no capacity below it is full even when empty.
    return (capacity == 0 && u >= agg) || u >= limit || (agg == 0 && u >= capacity);
}

void CgLiveLocation::addToAncestors(int32_t delta)
{
    for (CgLiveLocation* p = m_parent; p; p = p->m_parent)
        p->m_usersBelow += delta;
}

bool CgLiveLocation::addUser(uint32_t userId)
{
    CzScopedLock lock(m_lock);
    if (!m_users)
        m_users = std::make_unique<std::set<uint32_t>>();
    // isFull takes the same lock again, so the lock must allow re-entry by its holder.
    if (isFull())
        return false;
    // Only a real insertion is counted; a repeated user would otherwise raise the ancestors'
    // counts twice and be removed once.
    if (m_users->insert(userId).second)
        addToAncestors(1);
    return true;
}

bool CgLiveLocation::removeUser(uint32_t userId)
{
    CzScopedLock lock(m_lock);
    if (!m_users || m_users->erase(userId) == 0)
        return false;
    addToAncestors(-1);
    if (m_usersBelow.load() < 0)
        m_usersBelow = 0;
    return true;
}

std::vector<uint32_t> CgLiveLocation::childIds(size_t max)
{
    CzScopedLock lock(m_lock);
    std::vector<uint32_t> ids;
    for (size_t i = 0; i < m_children.size() && i < max; ++i)
        ids.push_back(m_children[i]->id);
    return ids;
}

int CgLiveLocation::childCount()
{
    CzScopedLock lock(m_lock);
    return static_cast<int>(m_children.size());
}

int64_t CgLiveLocation::childIdAt(size_t index)
{
    CzScopedLock lock(m_lock);
    return index < m_children.size() ? int64_t(m_children[index]->id) : -1;
}

int CgLiveLocation::userIds(uint32_t* out, size_t max)
{
    CzScopedLock lock(m_lock);
    if (!m_users)
        return -1;
    size_t n = 0;
    for (auto it = m_users->begin(); it != m_users->end() && n < max; ++it)
        out[n++] = *it;
    return static_cast<int>(n);
}

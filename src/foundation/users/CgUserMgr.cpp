/*
 * Holds a table from user id to user object that owns its objects, with each table operation run
 * under one lock. getUser and getUserInfo copy data out, while findUser returns the stored
 * pointer, which is valid only until that user is removed. Record copies go through
 * CgUserData::assign, so the target's word1 survives them.
 */
#include "foundation/users/CgUserMgr.h"

using NzFoundation::CzScopedLock;

void CgUserData::assign(const CgUserData& other)
{
    if (this == &other)
        return;
    // The member-wise assignment below overwrites word1 too, so the target's own value is set
    // aside and put back.
    uint32_t keep = word1;
    *this = other;
    word1 = keep;
}

CgUser& CgUser::operator=(const CgUser& other)
{
    state = other.state;
    seat = other.seat;
    data.assign(other.data);
    return *this;
}

CgUserMgr::~CgUserMgr()
{
    // Derived tables that override destroyUser clear themselves first.
    CzScopedLock lock(m_lock);
    // A virtual call from this destructor would reach only the base destroyUser, so the objects
    // are deleted directly.
    for (auto& [id, user] : m_users)
        delete user;
    m_users.clear();
}

bool CgUserMgr::addUser(uint32_t userId, CgUser* user)
{
    CzScopedLock lock(m_lock);
    return m_users.emplace(userId, user).second;
}

void CgUserMgr::removeUser(uint32_t userId)
{
    CzScopedLock lock(m_lock);
    auto it = m_users.find(userId);
    if (it == m_users.end())
        return;
    CgUser* user = it->second;
    // The entry leaves the map before the object is destroyed, so the table keeps no pointer to a
    // dead user.
    m_users.erase(it);
    destroyUser(user);
}

void CgUserMgr::clear()
{
    CzScopedLock lock(m_lock);
    for (auto& [id, user] : m_users)
        destroyUser(user);
    m_users.clear();
}

bool CgUserMgr::getUser(uint32_t userId, CgUser& out)
{
    CzScopedLock lock(m_lock);
    auto it = m_users.find(userId);
    if (it == m_users.end())
        return false;
    // The base getInfo copies only data; out then keeps its own state and seat.
    it->second->getInfo(out);
    return true;
}

bool CgUserMgr::setUserInfo(uint32_t userId, const CgUserData& record)
{
    CzScopedLock lock(m_lock);
    auto it = m_users.find(userId);
    if (it == m_users.end())
        return false;
    it->second->data.assign(record);
    return true;
}

bool CgUserMgr::getUserInfo(uint32_t userId, CgUserData& out)
{
    CzScopedLock lock(m_lock);
    auto it = m_users.find(userId);
    if (it == m_users.end())
        return false;
    out.assign(it->second->data);
    return true;
}

CgUser* CgUserMgr::findUser(uint32_t userId)
{
    CzScopedLock lock(m_lock);
    auto it = m_users.find(userId);
    return it == m_users.end() ? nullptr : it->second;
}

size_t CgUserMgr::size()
{
    CzScopedLock lock(m_lock);
    return m_users.size();
}

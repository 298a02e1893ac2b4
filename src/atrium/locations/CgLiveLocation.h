#pragma once
// One node of the location tree: its fields, its place in the tree, the users
// the lobby has seen there and the counts that say whether it is full. The
// node's lock guards its children and user set; the counters are atomic,
// because a change at a chair updates every ancestor under the chair's lock only.

#include "atrium/locations/CgLocationInfo.h"
#include "foundation/core/CzCriticalSection.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

class CgLiveLocation : public CgLocationInfo {
public:
    explicit CgLiveLocation(const CgLocationInfo& info) : CgLocationInfo(info) {}
    CgLiveLocation(const CgLiveLocation&) = delete;
    CgLiveLocation& operator=(const CgLiveLocation&) = delete;

    // False for a null child, a child already here, or one that lies above
    // this node. Detaches the child from its old parent first.
    bool addChild(CgLiveLocation* child);
    bool detach(CgLiveLocation* child);

    bool isFull();
    // False when the node is full; true otherwise, also when the user was already here.
    bool addUser(uint32_t userId);
    bool removeUser(uint32_t userId);

    CgLiveLocation* parent() const { return m_parent; }
    bool isBelow(const CgLiveLocation* ancestor) const;
    std::vector<uint32_t> childIds(size_t max);
    int childCount();
    int64_t childIdAt(size_t index);
    // -1 when the node has no user set yet, else the number written.
    int userIds(uint32_t* out, size_t max);
    uint32_t aggCapacity() const { return m_aggCapacity.load(); }
    int32_t usersBelow() const { return m_usersBelow.load(); }

private:
    uint32_t contribution() const { return capacity != 0 ? capacity : m_aggCapacity.load(); }
    void addToAncestors(int32_t delta);
    void changeAggregate(uint32_t amount, bool add);

    CgLiveLocation* m_parent = nullptr;
    std::vector<CgLiveLocation*> m_children;
    std::unique_ptr<std::set<uint32_t>> m_users;
    std::atomic<uint32_t> m_aggCapacity{0};
    std::atomic<int32_t> m_usersBelow{0};
    NzFoundation::CzCriticalSection m_lock{true};
};

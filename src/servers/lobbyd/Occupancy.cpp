/*
 * Keeps the count of users over a tree of locations that it only reads. node() caches a location's
 * kind, parent and room, and place() and remove() climb those parents to update three maps: who is
 * exactly at a location, how many are at or below it, and who belongs to each room. A move is a
 * remove() from the old location and a place() at the new one, with the same ids as before, or the
 * counts drift. Entries that reach zero are erased, so a missing entry means nobody.
 */
#include "servers/lobbyd/Occupancy.h"

#include "atrium/locations/CgLocationMgr.h"

#include <algorithm>
#include <set>

namespace lobbyd {

// Cached nodes are not refreshed, so a later change in the tree goes unseen for an id already
// looked up. Ids the tree does not know are not cached and are asked for again.
const Occupancy::Node* Occupancy::node(uint32_t id) const
{
    auto it = m_nodes.find(id);
    if (it != m_nodes.end())
        return &it->second;
    CgLocationInfo info;
    if (id == 0 || !m_tree.getInfo(id, info))
        return nullptr;
    Node n;
    if (info.isKind(u"chair"))
        n.kind = Kind::Chair;
    else if (info.isKind(u"table"))
        n.kind = Kind::Table;
    else if (info.isKind(u"room"))
        n.kind = Kind::Room;
    else
        n.kind = Kind::Group;
    n.capacity = info.capacity;
    n.limit = info.limit;
    m_tree.getParentId(id, n.parent);
    if (n.kind == Kind::Room) {
        n.room = id;
    } else if (n.parent != 0) {
        // The recursion climbs until it meets a room, whose id every location below it inherits,
        // or runs out of parents, which leaves 0.
        const Node* parent = node(n.parent);
        n.room = parent ? parent->room : 0;
    }
    if (n.kind == Kind::Chair) {
        // The seat is the index among the parent's children of every kind: a chair that is the
        // third child gets seat 2.
        int children = m_tree.getChildCount(n.parent);
        for (int i = 0; i < children; ++i)
            if (m_tree.getChildIdAt(n.parent, static_cast<size_t>(i)) == static_cast<int64_t>(id))
                n.seat = i;
    }
    // Callers keep this pointer while looking up other nodes; that works because an unordered_map
    // does not move its elements when it grows.
    return &m_nodes.emplace(id, n).first->second;
}

Occupancy::Kind Occupancy::kindOf(uint32_t id) const
{
    const Node* n = node(id);
    return n ? n->kind : Kind::Unknown;
}

uint32_t Occupancy::roomOf(uint32_t id) const
{
    const Node* n = node(id);
    return n ? n->room : 0;
}

uint32_t Occupancy::tableOf(uint32_t chairId) const
{
    const Node* n = node(chairId);
    return n && n->kind == Kind::Chair ? n->parent : 0;
}

int Occupancy::seatIndex(uint32_t chairId) const
{
    const Node* n = node(chairId);
    return n && n->kind == Kind::Chair ? n->seat : -1;
}

std::vector<std::vector<uint32_t>> Occupancy::tablesOf(uint32_t roomId) const
{
    std::vector<std::vector<uint32_t>> tables;
    if (kindOf(roomId) != Kind::Room)
        return tables;
    // Tables may hang below groups inside a room file; walk the room's subtree.
    std::vector<uint32_t> stack{roomId};
    while (!stack.empty()) {
        uint32_t id = stack.back();
        stack.pop_back();
        int n = m_tree.getChildCount(id);
        std::vector<uint32_t> children;
        for (int i = 0; i < n; ++i) {
            int64_t child = m_tree.getChildIdAt(id, static_cast<size_t>(i));
            if (child >= 0)
                children.push_back(static_cast<uint32_t>(child));
        }
        if (kindOf(id) == Kind::Table) {
            std::vector<uint32_t> chairs;
            for (uint32_t c : children)
                if (kindOf(c) == Kind::Chair)
                    chairs.push_back(c);
            tables.push_back(std::move(chairs));
            // Nothing below a table is searched for further tables.
            continue;
        }
        // Pushed in reverse so that the first child is popped first and the tables come out in
        // tree order.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(*it);
    }
    return tables;
}

// An unknown location counts as full. A chair holds at least one user, even with capacity 0;
// elsewhere capacity 0 sets no bound on those directly there. The limit counts everybody below
// too: a room with limit 60 is full with 10 users in it and 50 on its chairs.
bool Occupancy::full(uint32_t id) const
{
    const Node* n = node(id);
    if (!n)
        return true;
    auto at = m_at.find(id);
    size_t here = at == m_at.end() ? 0 : at->second.size();
    if (n->kind == Kind::Chair)
        return here >= std::max<uint32_t>(1, n->capacity);
    if (n->capacity != 0 && here >= n->capacity)
        return true;
    return count(id) >= n->limit;
}

// Checks neither full() nor whether the user is placed already; a second call would count the user
// twice. A user on a chair adds one to the chair, its table, the room and each group above.
void Occupancy::place(uint32_t userId, uint32_t id)
{
    const Node* n = node(id);
    if (!n)
        return;
    m_at[id].push_back(userId);
    for (uint32_t up = id; up != 0;) {
        ++m_below[up];
        const Node* u = node(up);
        up = u ? u->parent : 0;
    }
    if (n->room != 0)
        m_members[n->room].insert(userId);
}

// Does nothing unless the user is at exactly this location, so a repeated call cannot lower the
// counts twice.
void Occupancy::remove(uint32_t userId, uint32_t id)
{
    auto at = m_at.find(id);
    if (at == m_at.end())
        return;
    auto& users = at->second;
    auto it = std::find(users.begin(), users.end(), userId);
    if (it == users.end())
        return;
    users.erase(it);
    if (users.empty())
        m_at.erase(at);
    for (uint32_t up = id; up != 0;) {
        auto below = m_below.find(up);
        if (below != m_below.end() && --below->second == 0)
            m_below.erase(below);
        const Node* u = node(up);
        up = u ? u->parent : 0;
    }
    const Node* n = node(id);
    if (n && n->room != 0) {
        auto members = m_members.find(n->room);
        if (members != m_members.end()) {
            members->second.erase(userId);
            if (members->second.empty())
                m_members.erase(members);
        }
    }
}

uint32_t Occupancy::count(uint32_t id) const
{
    auto it = m_below.find(id);
    return it == m_below.end() ? 0 : it->second;
}

uint32_t Occupancy::oneUser(uint32_t id) const
{
    auto it = m_at.find(id);
    return it == m_at.end() || it->second.empty() ? 0 : it->second.front();
}

std::vector<uint32_t> Occupancy::roomPage(uint32_t roomId, uint32_t page, uint32_t max) const
{
    std::vector<uint32_t> out;
    const auto* all = members(roomId);
    if (!all || max == 0)
        return out;
    // Sorted by user id, as the unordered set has no dependable order to cut pages from. Pages
    // count from 0: page 2 with max 10 skips 20 users and returns the 21st to the 30th.
    std::set<uint32_t> sorted(all->begin(), all->end());
    uint64_t skip = static_cast<uint64_t>(page) * max;
    for (uint32_t user : sorted) {
        if (skip > 0) {
            --skip;
            continue;
        }
        if (out.size() >= max)
            break;
        out.push_back(user);
    }
    return out;
}

// The pointer is good only until the room's last member leaves, which erases the set.
const std::unordered_set<uint32_t>* Occupancy::members(uint32_t roomId) const
{
    auto it = m_members.find(roomId);
    return it == m_members.end() ? nullptr : &it->second;
}

}

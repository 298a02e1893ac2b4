#pragma once
// Who is where, as the lobby server decides it: the users at each location,
// the number at or below each location, and the members of each room (the
// users in the room or on one of its chairs), whom presence changes reach.
// The location tree gives the structure; this adds the people. Loop thread only.

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CgLocationMgr;

namespace lobbyd {

class Occupancy {
public:
    enum class Kind { Unknown, Group, Room, Table, Chair };

    explicit Occupancy(const CgLocationMgr& tree) : m_tree(tree) {}

    Kind kindOf(uint32_t id) const;
    // The room a location lies in (itself when it is a room); 0 for none.
    uint32_t roomOf(uint32_t id) const;
    // The chair's place among its table's chairs; -1 when id is not a chair.
    int seatIndex(uint32_t chairId) const;
    // The table a chair stands at; 0 when id is not a chair.
    uint32_t tableOf(uint32_t chairId) const;
    // The chairs of each table of a room, in table order.
    std::vector<std::vector<uint32_t>> tablesOf(uint32_t roomId) const;

    bool full(uint32_t id) const;
    void place(uint32_t userId, uint32_t id);
    void remove(uint32_t userId, uint32_t id);

    uint32_t count(uint32_t id) const;
    // One user at the location (the sitter of a chair); 0 when none.
    uint32_t oneUser(uint32_t id) const;
    // Users at or below a room: at most max, from the page'th block of max.
    std::vector<uint32_t> roomPage(uint32_t roomId, uint32_t page, uint32_t max) const;
    const std::unordered_set<uint32_t>* members(uint32_t roomId) const;

private:
    struct Node {
        Kind kind = Kind::Unknown;
        uint32_t parent = 0;
        uint32_t room = 0;
        uint32_t capacity = 0;
        uint32_t limit = 0xFFFFFFFFu;
        int seat = -1;
    };
    const Node* node(uint32_t id) const;

    const CgLocationMgr& m_tree;
    mutable std::unordered_map<uint32_t, Node> m_nodes; // filled from the tree on first use
    std::unordered_map<uint32_t, std::vector<uint32_t>> m_at;
    std::unordered_map<uint32_t, uint32_t> m_below;
    std::unordered_map<uint32_t, std::unordered_set<uint32_t>> m_members;
};

}

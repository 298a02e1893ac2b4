#pragma once
// The connections that have not logged in or joined yet, by the address they
// came from. When one of them must give up its place, it is taken from the
// address that holds the most: a flood from one address or a few makes room
// out of its own connections, and a lone player waiting at the login screen
// keeps his.

#include <cstddef>
#include <cstdint>
#include <set>
#include <unordered_map>

namespace servers {

class UnsettledConnections {
public:
    // Ids grow with the order of arrival; 0 is no connection.
    void add(uint64_t id, uint32_t address);
    // Nothing happens when the connection is not held.
    void remove(uint64_t id, uint32_t address);
    size_t size() const { return m_size; }
    uint32_t countFrom(uint32_t address) const;
    // The oldest connection of the address that holds the most (of two
    // addresses holding as many, the one whose oldest came first); 0 when
    // there is none.
    uint64_t victim() const;

private:
    // Busiest address first; among equals the one with the oldest connection.
    struct Rank {
        size_t count;
        uint64_t oldest;
        uint32_t address;
        bool operator<(const Rank& o) const
        {
            if (count != o.count)
                return count > o.count;
            if (oldest != o.oldest)
                return oldest < o.oldest;
            return address < o.address;
        }
    };
    Rank rankOf(uint32_t address, const std::set<uint64_t>& ids) const { return {ids.size(), *ids.begin(), address}; }

    std::unordered_map<uint32_t, std::set<uint64_t>> m_byAddress;
    std::set<Rank> m_ranks;
    size_t m_size = 0;
};

}

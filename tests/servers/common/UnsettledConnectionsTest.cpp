// Which connection without a login gives up its place: the oldest of the
// address that holds the most of them.
#include "servers/common/UnsettledConnections.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using servers::UnsettledConnections;

TEST(UnsettledConnections, TheBusiestAddressGivesUpItsOldest)
{
    constexpr uint32_t kLone = 1, kFlood = 2, kOther = 3;
    struct Row {
        const char* name;
        std::vector<std::pair<uint64_t, uint32_t>> arrivals; // id, address, in order
        std::vector<std::pair<uint64_t, uint32_t>> gone;     // logged in or closed
        // The id expected to give up its place after all arrivals and removals; 0 when nobody is
        // held, so no row uses 0 as an id.
        uint64_t victim;
    };
    // The count per address decides first and age only second: with 1 from kLone and 2 and 3 from
    // kFlood, the victim is 2 although 1 is older. On a tie the oldest id among the tied addresses
    // goes, as 2 does when kOther holds 2 and 4 and kFlood 3 and 5.
    const std::vector<Row> rows = {
        {"nobody", {}, {}, 0},
        {"a lone player before a flood", {{1, kLone}, {2, kFlood}, {3, kFlood}}, {}, 2},
        {"the flood's oldest gone", {{1, kLone}, {2, kFlood}, {3, kFlood}, {4, kFlood}}, {{2, kFlood}}, 3},
        {"the busier of two floods", {{1, kLone}, {2, kOther}, {3, kFlood}, {4, kFlood}}, {}, 3},
        {"as many: the one that came first", {{1, kLone}, {2, kOther}, {3, kFlood}, {4, kOther}, {5, kFlood}}, {}, 2},
        {"one each: the oldest", {{1, kLone}, {2, kFlood}}, {}, 1},
        {"the flood logged in", {{1, kLone}, {2, kFlood}, {3, kFlood}}, {{2, kFlood}, {3, kFlood}}, 1},
        {"gone twice, or never there", {{1, kLone}, {2, kFlood}}, {{2, kFlood}, {2, kFlood}, {9, kOther}}, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        UnsettledConnections held;
        for (auto [id, address] : r.arrivals)
            held.add(id, address);
        for (auto [id, address] : r.gone)
            held.remove(id, address);
        EXPECT_EQ(held.victim(), r.victim);
        // The rows use just these three addresses, so their counts must add up to the size. A
        // repeated or unknown removal that lowered one number but not the other would show here.
        size_t count = 0;
        for (uint32_t address : {kLone, kFlood, kOther})
            count += held.countFrom(address);
        EXPECT_EQ(held.size(), count);
    }
}

}

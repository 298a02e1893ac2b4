#pragma once
// Which table and seat a chair id names, for the game server (whose tables
// they are) and the chat server (which admits a table's chat by the seat
// ticket's chair). With the location tree of the lobby (the same
// "LocationCfg/locations.xml" and room files), a chair is a location whose
// parent is its table and whose place among the table's chairs is its seat.
// Without one, a chair id is table id x 10000 + seat.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class CgLocationMgr;

namespace servers {

class ChairLayout {
public:
    struct Place {
        uint32_t table = 0;
        uint32_t seat = 0;
    };

    ChairLayout();
    ~ChairLayout();
    // False when the file does not load (the layout stays arithmetic).
    bool load(const std::string& locationsPath);
    std::optional<Place> placeOf(uint32_t chairId) const;
    // The chair id of a table's seat (the inverse of placeOf).
    uint32_t chairOf(uint32_t table, uint32_t seat) const;

private:
    std::unique_ptr<CgLocationMgr> m_tree;
};

}

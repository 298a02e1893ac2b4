#pragma once
// The fields of one location: what the location file says about it and the
// id it was given. Callers of the location tree receive copies of these.

#include "foundation/core/CzString.h"

#include <cstdint>

class CgLocationInfo {
public:
    virtual ~CgLocationInfo() = default;

    NzFoundation::CzString name;
    // "MJ", "POKER", "Dice" (game families), "zone", "room", "table", "chair".
    NzFoundation::CzString kind;
    NzFoundation::CzString comments;
    uint32_t id = 0;
    // Users this location holds itself; 0 for one that only groups others.
    uint32_t capacity = 0;
    // Users at and below this location; compared unsigned, so the default never binds.
    uint32_t limit = 0xFFFFFFFFu;
    uint32_t reserved = 0;
    // Above 0: a game service runs this location.
    int32_t serviceType = 0;

    bool isKind(const char16_t* k) const { return kind.text() == k; }
};

#pragma once
// What the lobby shows for a user's numbers and places: amounts of chips,
// the names from the top of the location tree down to a location, and the
// zone of a table. The level of an experience value is calcUserLevel
// (foundation/users/UserLevel.h), shared with the game clients.

#include "foundation/core/CzString.h"

#include <cstdint>
#include <string>

class CgLocationMgr;

// A minus sign for a negative amount, then its decimal digits.
std::string int64ToText(int64_t amount);
std::u16string u16Number(int64_t amount);
// digitsOnly: the digits. abbreviate and at least 10000: hundreds of 万
// (12.34万) below nine characters, millions of 亿 (12.34亿) from nine on,
// trailing zeros of the fraction dropped. Otherwise grouped by thousands.
NzFoundation::CzString formatWealthText(int64_t amount, bool abbreviate, bool digitsOnly);
// "zone > room > table": the named levels above and at the location, the root left out.
NzFoundation::CzString locationPathText(const CgLocationMgr& tree, uint32_t id);
// " > N区" for the zone of a table's room (1 to 6); empty for 0 or a location without a parent.
NzFoundation::CzString zoneText(const CgLocationMgr& tree, uint32_t id);

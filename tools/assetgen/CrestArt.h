#pragma once
// The Crest table's art: its background (a wine-red felt, so a picture tells
// the table from the landlord's), the call, cast-off and kick buttons, their
// bars, the call images of the seat panels, and the effect movies of its
// calls, kicks, subsidy and results. The cards and the shared buttons are the
// card tables' (TableArt.h).

#include "platform/storage/CompoundFile.h"

#include <cstdint>

namespace assetgen {

// The felt colour at the middle of the Crest table's background.
inline constexpr uint32_t kCrestFelt = 0xFF7A1E2C;

void addCrestTableArt(platform::storage::CompoundWriter& package);

}

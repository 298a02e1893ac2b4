#pragma once
// Log categories of the 3D room's parts.

#include "foundation/core/CzLog.h"

namespace roomlog {
inline const NzFoundation::CzLogCategory kModels{5, 111};
inline const NzFoundation::CzLogCategory kTableSet{5, 112};
inline const NzFoundation::CzLogCategory kInput{5, 115};
inline const NzFoundation::CzLogCategory kMiniMap{5, 116};
inline const NzFoundation::CzLogCategory kRoom{5, 117};
inline const NzFoundation::CzLogCategory kOccupancy{5, 118};
}

#pragma once
// Log categories of the toolkit's modules.

#include "foundation/core/CzLog.h"

namespace toolkitlog {

inline constexpr NzFoundation::CzLogCategory kLoop{2, 101};
inline constexpr NzFoundation::CzLogCategory kDevice{2, 102};
inline constexpr NzFoundation::CzLogCategory kPackage{2, 103};
inline constexpr NzFoundation::CzLogCategory kResStore{2, 104};
inline constexpr NzFoundation::CzLogCategory kCamera{2, 105};

}

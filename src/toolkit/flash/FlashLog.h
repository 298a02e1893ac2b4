#pragma once
// Log categories of the Flash views.

#include "foundation/core/CzLog.h"

namespace flashlog {

inline constexpr NzFoundation::CzLogCategory kView{2, 114};
inline constexpr NzFoundation::CzLogCategory kPopup{2, 117};

}

#pragma once
// Log categories of the dialog toolkit.

#include "foundation/core/CzLog.h"

namespace uilog {

inline constexpr NzFoundation::CzLogCategory kResources{2, 106};
inline constexpr NzFoundation::CzLogCategory kDialog{2, 108};
inline constexpr NzFoundation::CzLogCategory kBitmapDlg{2, 110};

}

/*
 * Defines the compile-time log categories that tag the dialog toolkit's messages; they share the
 * Toolkit area and differ in their module, so output can be told apart by its source.
 */
#pragma once
// Log categories of the dialog toolkit.

#include "foundation/core/CzLog.h"
#include "foundation/core/LogModules.h"

namespace uilog {

inline constexpr NzFoundation::CzLogCategory kResources =
    NzFoundation::logCategory(NzFoundation::LogArea::Toolkit, NzFoundation::LogModule::DialogResources);
inline constexpr NzFoundation::CzLogCategory kDialog =
    NzFoundation::logCategory(NzFoundation::LogArea::Toolkit, NzFoundation::LogModule::Dialogs);
inline constexpr NzFoundation::CzLogCategory kBitmapDlg =
    NzFoundation::logCategory(NzFoundation::LogArea::Toolkit, NzFoundation::LogModule::BitmapDialogs);

}

/*
 * Defines two log categories in the toolkit area, one for movie views and one for popups, where
 * CuRecordPopup reports a failed create().
 */
#pragma once
// Log categories of the Flash views.

#include "foundation/core/CzLog.h"
#include "foundation/core/LogModules.h"

namespace flashlog {

inline constexpr NzFoundation::CzLogCategory kView =
    NzFoundation::logCategory(NzFoundation::LogArea::Toolkit, NzFoundation::LogModule::MovieView);
inline constexpr NzFoundation::CzLogCategory kPopup =
    NzFoundation::logCategory(NzFoundation::LogArea::Toolkit, NzFoundation::LogModule::MoviePopups);

}

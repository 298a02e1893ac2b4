/*
 * Compile-time constants that pair the Toolkit area with one module each, so a log call names its
 * source by passing a constant. As inline constexpr variables they are one object across the
 * source files that include the header and need no definition elsewhere.
 */
#pragma once
// Log categories of the toolkit's modules.

#include "foundation/core/CzLog.h"
#include "foundation/core/LogModules.h"

namespace toolkitlog {

inline constexpr NzFoundation::CzLogCategory kLoop =
    NzFoundation::logCategory(NzFoundation::LogArea::Toolkit, NzFoundation::LogModule::FrameLoop);
inline constexpr NzFoundation::CzLogCategory kDevice =
    NzFoundation::logCategory(NzFoundation::LogArea::Toolkit, NzFoundation::LogModule::Device);
inline constexpr NzFoundation::CzLogCategory kPackage =
    NzFoundation::logCategory(NzFoundation::LogArea::Toolkit, NzFoundation::LogModule::Packages);
inline constexpr NzFoundation::CzLogCategory kResStore =
    NzFoundation::logCategory(NzFoundation::LogArea::Toolkit, NzFoundation::LogModule::TextureStore);
inline constexpr NzFoundation::CzLogCategory kCamera =
    NzFoundation::logCategory(NzFoundation::LogArea::Toolkit, NzFoundation::LogModule::Camera);

}

/*
 * Builds the room's log categories at compile time, all in the LobbyRoom area and told apart only
 * by their module.
 */
#pragma once
// Log categories of the 3D room's parts.

#include "foundation/core/CzLog.h"
#include "foundation/core/LogModules.h"

namespace roomlog {
// Inline, so that every source file including this header shares one object; a plain constexpr
// would give each file its own copy. The same holds for the categories below.
inline constexpr NzFoundation::CzLogCategory kModels =
    NzFoundation::logCategory(NzFoundation::LogArea::LobbyRoom, NzFoundation::LogModule::RoomModels);
inline constexpr NzFoundation::CzLogCategory kTableSet =
    NzFoundation::logCategory(NzFoundation::LogArea::LobbyRoom, NzFoundation::LogModule::TableSets);
inline constexpr NzFoundation::CzLogCategory kInput =
    NzFoundation::logCategory(NzFoundation::LogArea::LobbyRoom, NzFoundation::LogModule::RoomInput);
inline constexpr NzFoundation::CzLogCategory kMiniMap =
    NzFoundation::logCategory(NzFoundation::LogArea::LobbyRoom, NzFoundation::LogModule::MiniMap);
inline constexpr NzFoundation::CzLogCategory kRoom =
    NzFoundation::logCategory(NzFoundation::LogArea::LobbyRoom, NzFoundation::LogModule::RoomView);
inline constexpr NzFoundation::CzLogCategory kOccupancy =
    NzFoundation::logCategory(NzFoundation::LogArea::LobbyRoom, NzFoundation::LogModule::Occupancy);
}

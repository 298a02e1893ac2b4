#pragma once
// The lobby's login window: its background and outline, and the strips of
// its five image buttons (normal, hover, pressed, disabled side by side).

#include "platform/storage/CompoundFile.h"

#include <cstdint>

namespace assetgen {

// The login window is this size; its outline is white where it is cut away.
inline constexpr int32_t kLoginWidth = 606;
inline constexpr int32_t kLoginHeight = 407;
// The background's colours where the page and the form sit; tests look for them.
inline constexpr uint32_t kLoginBandTop = 0xFF1E5A96;
inline constexpr uint32_t kLoginFormFace = 0xFFE6EEF8;

void addLoginArt(platform::storage::CompoundWriter& package);

}

#pragma once
// The icon a message box's style names, drawn here (no outside art): the
// error's red disc with a white cross, the question's blue disc with a white
// question mark, the warning's yellow triangle with a black exclamation mark
// and the information's blue disc with a white "i". Antialiased, on a
// transparent ground.

#include "platform/controls/ControlImage.h"

#include <cstdint>

namespace platform::controls {

constexpr int32_t kMessageBoxIconSize = 32;

// The icon of type's icon bits (MessageBoxType), empty when it names none.
ControlImage messageBoxIcon(uint32_t type);

}

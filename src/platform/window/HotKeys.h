#pragma once
// Hot keys: a key combination that, pressed while any window of the program
// has the keyboard, is not delivered as a key but posted to the window that
// registered it as MsgHotKey (wParam: the hot key's id). Combinations are
// taken first come, first served within the program. The desktop keeps its
// own shortcuts: a hot key does not reach a program that lacks the keyboard.
// Any thread.

#include "platform/window/WindowMessages.h"

#include <cstdint>

namespace platform::window {

class Window;

inline constexpr uint32_t MsgHotKey = 0x0312;
enum HotKeyModifier : uint32_t { HotKeyAlt = 0x1, HotKeyControl = 0x2, HotKeyShift = 0x4 };

// False when the combination is already registered (by any window) or the
// window does not exist.
bool registerHotKey(Window& window, uint32_t id, uint32_t modifiers, uint32_t key);
// False when the window had no hot key of that id.
bool unregisterHotKey(Window& window, uint32_t id);
// A press of key with exactly these modifiers held: true when it is a hot
// key, whose message is then posted. The input layer calls it; tests may too.
bool postHotKey(uint32_t modifiers, uint32_t key);

}

#pragma once
// Which key messages the short-message window takes while it is the active
// window: its page wants Tab to move between fields and the editing short-cuts
// Ctrl+A, C, V, X and Z, and nothing else of the keyboard (the table keeps its
// own keys). Every message that is not a key press, release or character
// passes. The filter tracks Ctrl itself from the presses and releases it sees.

#include <cstdint>

namespace cardgame {

class ShortMsgKeyFilter {
public:
    // True when the message goes to the short-message window.
    bool accept(uint32_t msg, uintptr_t key);
    bool ctrlHeld() const { return m_ctrlHeld; }

private:
    bool m_ctrlHeld = false;
    uintptr_t m_lastKey = 0;
};

}

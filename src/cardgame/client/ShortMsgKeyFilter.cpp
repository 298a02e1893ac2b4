/*
 * Decides message by message which keyboard input the window receives, remembering Ctrl between
 * calls. It must therefore be shown releases as well as presses: a Ctrl release is refused like
 * the others, but it clears the flag.
 */
#include "cardgame/client/ShortMsgKeyFilter.h"

#include "platform/window/WindowMessages.h"

using namespace platform::window;

namespace cardgame {

namespace {
// Ctrl+A, C, V, X, Z, as capitals and as small letters.
bool isEditingShortCut(uintptr_t key)
{
    switch (key) {
    case 'A': case 'C': case 'V': case 'X': case 'Z':
    case 'a': case 'c': case 'v': case 'x': case 'z':
        return true;
    default:
        return false;
    }
}
}

bool ShortMsgKeyFilter::accept(uint32_t msg, uintptr_t key)
{
    if (msg == MsgKeyUp) {
        if (key == KeyControl)
            m_ctrlHeld = false;
        return false;
    }
    if (msg == MsgChar)
        return false;
    if (msg != MsgKeyDown)
        return true;
    if (key == KeyTab)
        return true;
    if (key == KeyControl) {
        if (m_lastKey != KeyControl)
            m_ctrlHeld = true;
        m_lastKey = key;
        return false;
    }
    m_lastKey = key;
    // After Ctrl goes down, a press of V is accepted; V without Ctrl, or Ctrl with B, is refused.
    return m_ctrlHeld && isEditingShortCut(key);
}

}

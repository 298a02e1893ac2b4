#pragma once
// Messages and notification codes of the native controls, in the classic
// numbering the calling code was written for:
// - MsgCommand goes to a control's parent: wParam = control id | (code << 16),
//   lParam = the control's window id.
// - MsgButtonClick (to a button) clicks it as if pressed and released.
// - MsgLimitText (to an edit box): wParam the new limit in UTF-16 units
//   (0 restores the default).

#include "platform/window/WindowMessages.h"

#include <cstdint>

namespace platform::controls {

using platform::window::MsgCommand;

enum : uint32_t {
    MsgLimitText = 0x00C5,
    MsgButtonClick = 0x00F5,
};

// Notification codes in the high word of MsgCommand's wParam.
enum : uint32_t {
    NotifyButtonClicked = 0,
    NotifyEditSetFocus = 0x0100,
    NotifyEditKillFocus = 0x0200,
    NotifyEditChange = 0x0300,
    NotifyEditMaxText = 0x0501, // input refused at the text limit
};

inline uintptr_t commandWParam(uint32_t controlId, uint32_t code)
{
    return static_cast<uintptr_t>((controlId & 0xFFFF) | ((code & 0xFFFF) << 16));
}
inline uint32_t commandId(uintptr_t wParam) { return static_cast<uint32_t>(wParam & 0xFFFF); }
inline uint32_t commandCode(uintptr_t wParam) { return static_cast<uint32_t>((wParam >> 16) & 0xFFFF); }

// Message-box answers.
enum DialogResult : int { ResultNone = 0, ResultOk = 1, ResultCancel = 2, ResultYes = 6, ResultNo = 7 };

}

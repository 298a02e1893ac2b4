#pragma once
// Messages and notification codes of the native controls, in the classic
// numbering the calling code was written for:
// - MsgCommand goes to a control's parent: wParam = control id | (code << 16),
//   lParam = the control's window id.
// - MsgButtonClick (to a button) clicks it as if pressed and released.
// - MsgLimitText (to an edit box): wParam the new limit in UTF-16 units
//   (0 restores the default).
// - List views and tabs report through MsgCommand too (the codes below, in
//   their classic 16-bit form); the row and column a notice is about are
//   asked of the control.

#include "platform/window/WindowMessages.h"

#include <cstdint>

namespace platform::controls {

using platform::window::MsgCommand;

enum : uint32_t {
    MsgLimitText = 0x00C5,
    MsgGetCheck = 0x00F0, // check box: returns 1 checked, 0 not
    MsgSetCheck = 0x00F1, // check box: wParam 1 checks, 0 clears
    MsgButtonClick = 0x00F5,
};

// Notification codes in the high word of MsgCommand's wParam.
enum : uint32_t {
    NotifyButtonClicked = 0,
    NotifyEditSetFocus = 0x0100,
    NotifyEditKillFocus = 0x0200,
    NotifyEditChange = 0x0300,
    NotifyEditMaxText = 0x0501, // input refused at the text limit

    // Combo boxes.
    NotifyComboSelChange = 1,
    NotifyComboSetFocus = 3,
    NotifyComboKillFocus = 4,
    NotifyComboEditChange = 5,
    NotifyComboEditUpdate = 6,
    NotifyComboDropDown = 7,
    NotifyComboCloseUp = 8,

    // List views: the selected row changed; a left click, double click or
    // right click on a row (or below the rows: row -1); a header click.
    NotifyListItemChanged = 0xFF9B,
    NotifyListColumnClick = 0xFF94,
    NotifyListClick = 0xFFFE,
    NotifyListDblClick = 0xFFFD,
    NotifyListRightClick = 0xFFFB,

    // Tabs: the current tab changed by the user.
    NotifyTabSelChange = 0xFDD9,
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

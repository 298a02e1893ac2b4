#pragma once
// Plain types of the dialog toolkit: result codes, rectangles, control types
// and states, text format flags and the message numbers the toolkit handles
// beyond those of the window layer.

#include "platform/window/WindowMessages.h"

#include <cstdint>

using HRESULT = int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_FAIL = static_cast<int32_t>(0x80004005);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<int32_t>(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = static_cast<int32_t>(0x80070057);
inline bool cuSucceeded(HRESULT hr) { return hr >= 0; }

struct CuRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
    void Offset(int32_t dx, int32_t dy) { left += dx, right += dx, top += dy, bottom += dy; }
    bool operator==(const CuRect&) const = default;
};

struct CuPoint {
    int32_t x = 0, y = 0;
};

struct CuSize {
    uint32_t cx = 0, cy = 0;
};

// Control types.
enum : uint32_t { CU_CONTROL_BUTTON = 0, CU_CONTROL_STATIC = 1, CU_CONTROL_PANEL = 10 };

// Control states: indices into a CuBlendColor's colours.
enum CuControlState : uint32_t {
    CU_STATE_NORMAL = 0, CU_STATE_DISABLED = 1, CU_STATE_HIDDEN = 2, CU_STATE_FOCUS = 3, CU_STATE_MOUSEOVER = 4,
    CU_STATE_PRESSED = 5, CU_STATE_COUNT = 6
};

// Text format flags of DrawText.
enum : uint32_t {
    DT_TOP = 0x0, DT_LEFT = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4, DT_BOTTOM = 0x8,
    DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20, DT_EXPANDTABS = 0x40, DT_NOCLIP = 0x100, DT_CALCRECT = 0x400,
    DT_NOPREFIX = 0x800
};

// The one control event: a button was clicked.
inline constexpr uint32_t CU_EVENT_BUTTON_CLICKED = 0x101;

// Messages the dialogs look at besides the window layer's own.
inline constexpr uint32_t CU_MSG_ACTIVATEAPP = 0x001C;
inline constexpr uint32_t CU_MSG_SYSKEYDOWN = 0x0104;
inline constexpr uint32_t CU_MSG_SYSKEYUP = 0x0105;
inline constexpr uint32_t CU_MSG_MOUSEFIRST = 0x0200;
inline constexpr uint32_t CU_MSG_MOUSELAST = 0x020D;

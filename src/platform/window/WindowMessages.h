#pragma once
// Message numbers and parameter packing of the window layer. The numbers and
// packings follow the classic desktop conventions the toolkit was written
// for, so handlers can keep their arithmetic:
// - mouse messages: lParam = x | (y << 16) in the receiving window's client
//   coordinates (signed 16 bits each), wParam = the MouseKey flags held;
// - MsgMouseWheel: the high 16 bits of wParam are the signed delta (120 per
//   notch), the low 16 bits the MouseKey flags; lParam the client point;
// - MsgSize: wParam a SizeType, lParam = width | (height << 16);
// - MsgWindowPosChanged: lParam points to a WindowPos valid during the call;
// - MsgKeyDown/MsgKeyUp: wParam a virtual key (Key below); MsgChar: a UTF-16 unit;
// - MsgTimer: wParam the timer id (ids are per window);
// - MsgShowWindow: wParam 1 shown, 0 hidden;
// - MsgEnable: wParam 1 enabled, 0 disabled (sent when the window's own flag changes);
// - MsgQuit: never dispatched; peekMessage returns it with wParam the exit code;
// - MsgEndSession: the program is told to end (SIGTERM): every unowned
//   top-level window gets it and closes without asking (the default
//   processing destroys the window).

#include <cstdint>

namespace platform::window {

using WindowId = uint64_t; // 0 is no window; ids are never reused

struct Message {
    WindowId window = 0;
    uint32_t id = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    uint32_t time = 0;
};

enum : uint32_t {
    MsgCreate = 0x0001, MsgDestroy = 0x0002, MsgMove = 0x0003, MsgSize = 0x0005, MsgSetFocus = 0x0007,
    MsgKillFocus = 0x0008, MsgEnable = 0x000A, MsgPaint = 0x000F, MsgClose = 0x0010, MsgQuit = 0x0012, MsgEraseBkgnd = 0x0014, MsgEndSession = 0x0016,
    MsgShowWindow = 0x0018, MsgWindowPosChanged = 0x0047, MsgKeyDown = 0x0100, MsgKeyUp = 0x0101,
    MsgChar = 0x0102, MsgCommand = 0x0111, MsgSysCommand = 0x0112, MsgTimer = 0x0113, MsgMouseMove = 0x0200, MsgLButtonDown = 0x0201, MsgLButtonUp = 0x0202,
    MsgLButtonDblClk = 0x0203, MsgRButtonDown = 0x0204, MsgRButtonUp = 0x0205, MsgMButtonDown = 0x0207,
    MsgMButtonUp = 0x0208, MsgMouseWheel = 0x020A, MsgCaptureChanged = 0x0215, MsgUser = 0x0400
};

enum MouseKey : uint32_t { MkLButton = 0x1, MkRButton = 0x2, MkShift = 0x4, MkControl = 0x8, MkMButton = 0x10 };
enum SizeType : uint32_t { SizeRestored = 0, SizeMinimized = 1, SizeMaximized = 2 };
constexpr int32_t kWheelDelta = 120;

enum WindowPosFlags : uint32_t { PosNoSize = 0x1, PosNoMove = 0x2, PosShowWindow = 0x40, PosHideWindow = 0x80 };

struct WindowRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
};

struct WindowPos {
    WindowRect rect; // relative to the parent's client area (screen for top-level windows)
    uint32_t flags = 0;
};

enum Key : uint32_t {
    KeyBack = 0x08, KeyTab = 0x09, KeyReturn = 0x0D, KeyShift = 0x10, KeyControl = 0x11, KeyMenu = 0x12,
    KeyEscape = 0x1B, KeySpace = 0x20, KeyPrior = 0x21, KeyNext = 0x22, KeyEnd = 0x23, KeyHome = 0x24,
    KeyLeft = 0x25, KeyUp = 0x26, KeyRight = 0x27, KeyDown = 0x28, KeyDelete = 0x2E, KeyF1 = 0x70
    // '0'..'9' and 'A'..'Z' are their ASCII codes; F1..F12 are KeyF1 + n.
};

inline intptr_t packPoint(int32_t x, int32_t y)
{
    return static_cast<intptr_t>((static_cast<uint32_t>(x) & 0xFFFF) | ((static_cast<uint32_t>(y) & 0xFFFF) << 16));
}
inline int32_t pointX(intptr_t l) { return static_cast<int16_t>(l & 0xFFFF); }
inline int32_t pointY(intptr_t l) { return static_cast<int16_t>((l >> 16) & 0xFFFF); }
inline int32_t wheelDelta(uintptr_t w) { return static_cast<int16_t>((w >> 16) & 0xFFFF); }

// Keyboard and mouse input: what a disabled window does not get.
inline bool isInputMessage(uint32_t msg) { return (msg >= 0x0100 && msg <= 0x0109) || (msg >= 0x0200 && msg <= 0x020E); }

enum class ShowState : uint32_t { Hidden = 0, Normal = 1, Minimized = 2, Maximized = 3 };

}

/*
 * Carries out a popup's system command by hiding the window, showing it in its new state and
 * moving its old top-left corner back.
 */
#include "toolkit/flash/CuPopupSysCommand.h"

#include "platform/window/Window.h"

using namespace platform::window;

bool handlePopupSysCommand(Window& window, uint32_t command)
{
    const uint32_t sc = command & 0xFFF0;
    if (sc != kScClose && sc != kScKeyMenu && sc != kScMaximize)
        return false;
    // A minimised window is restored by whichever of the three commands arrives; otherwise only
    // maximise avoids minimising.
    const ShowState how = window.isMinimized() || sc == kScMaximize ? ShowState::Normal : ShowState::Minimized;
    const WindowRect before = window.windowRect();
    window.showWindow(ShowState::Hidden);
    window.showWindow(how);
    WindowRect now = window.windowRect();
    window.setWindowPos({before.left, before.top, before.left + now.width(), before.top + now.height()}, PosNoSize);
    return true;
}

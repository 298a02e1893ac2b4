#include "toolkit/web/CuWebKeyFilter.h"

using namespace platform::window;

namespace {
uint32_t g_rememberedKey = 0;
}

// WM_KEYDOWN  Tab                          -> pass
//             any key, remembered != Ctrl -> remember it, refuse
//             A C V X Z, remembered Ctrl  -> pass (Ctrl stays remembered)
//             other key, remembered Ctrl  -> refuse
// WM_KEYUP    Ctrl                         -> forget, refuse
//             other                        -> refuse
// WM_CHAR                                  -> refuse
// other messages                           -> pass
bool isWebDialogMessage(const Message& message)
{
    switch (message.id) {
    case MsgKeyDown: {
        uint32_t key = static_cast<uint32_t>(message.wParam);
        if (key == KeyTab)
            return true;
        if (g_rememberedKey != KeyControl) {
            g_rememberedKey = key;
            return false;
        }
        return key == 'A' || key == 'C' || key == 'V' || key == 'X' || key == 'Z';
    }
    case MsgKeyUp:
        if (message.wParam == KeyControl)
            g_rememberedKey = 0;
        return false;
    case MsgChar:
        return false;
    default:
        return true;
    }
}

void resetWebDialogKeyState() { g_rememberedKey = 0; }

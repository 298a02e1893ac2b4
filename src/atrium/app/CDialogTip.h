#pragma once
// The small tip window shown, without owner and centred on the desktop, while
// the lobby waits for the updater to renew the location files.

#include "platform/controls/StaticText.h"
#include "platform/window/Window.h"

class CDialogTip : public platform::window::Window {
public:
    ~CDialogTip() override { destroy(); }
    // Creates, shows and paints it (the lobby then blocks without pumping).
    bool open();

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;

private:
    platform::controls::StaticText m_text;
};

#pragma once
// A picture of a window's face that drags the whole top-level window: the
// login window has no system frame once it takes its outline, so its title
// band is what moves it. UI thread.

#include "platform/controls/StaticPicture.h"
#include "platform/window/WindowDrag.h"

class CuDragPicture : public platform::controls::StaticPicture {
protected:
    intptr_t controlMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;

private:
    platform::window::WindowDrag m_drag;
};

#include "platform/window/ModalHold.h"

#include "platform/window/Window.h"
#include "platform/window/WindowAttention.h"
#include "platform/window/WindowReport.h"
#include "platform/window/WindowSystem.h"

#include <algorithm>
#include <utility>

namespace platform::window {

namespace {
// The boxes held now, the last held last.
std::vector<WindowId>& heldBoxes()
{
    static std::vector<WindowId> boxes;
    return boxes;
}
}

void ModalHold::hold(Window& box)
{
    release();
    Window* top = box.isAlive() ? box.topLevel() : nullptr;
    if (!top)
        return;
    m_box = top->id();
    m_disabled = WindowSystem::disableAllBut(*top);
    heldBoxes().push_back(m_box);
}

void ModalHold::release()
{
    if (!m_box)
        return;
    std::vector<WindowId>& boxes = heldBoxes();
    // The last entry of this box: a box held twice over lets go its inner hold first.
    if (auto it = std::find(boxes.rbegin(), boxes.rend(), m_box); it != boxes.rend())
        boxes.erase(std::next(it).base());
    WindowSystem::enableAgain(std::exchange(m_disabled, {}));
    m_box = 0;
}

Window* ModalHold::front()
{
    const std::vector<WindowId>& boxes = heldBoxes();
    for (auto it = boxes.rbegin(); it != boxes.rend(); ++it)
        if (Window* box = WindowSystem::find(*it); box && box->isVisible())
            return box;
    return nullptr;
}

Window& ModalHold::inFrontInstead(Window& window)
{
    Window* box = front();
    return box && window.isAlive() && window.topLevel() != box ? *box : window;
}

bool ModalHold::bringFrontForward()
{
    Window* box = front();
    if (!box)
        return false;
    // The player's press asks for it: a window manager is asked as a
    // taskbar asks, so it does not take the raise for a program's own and
    // refuse it to the window the player just pressed.
    if (box->nativeWindow())
        bringInFrontAsAsked(*box);
    else
        bringToForeground(*box);
    return true;
}

}

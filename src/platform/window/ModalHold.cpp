#include "platform/window/ModalHold.h"

#include "platform/window/Window.h"
#include "platform/window/WindowAttention.h"
#include "platform/window/WindowReport.h"
#include "platform/window/WindowSystem.h"

#include <algorithm>
#include <map>
#include <utility>

namespace platform::window {

namespace {
// The boxes held now, the last held last.
std::vector<WindowId>& heldBoxes()
{
    static std::vector<WindowId> boxes;
    return boxes;
}

// How many holds still up keep each window disabled.
std::map<WindowId, int>& keptBy()
{
    static std::map<WindowId, int> kept;
    return kept;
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
    // Windows an older hold keeps are this hold's too, so that they stay
    // disabled if that hold ends first; the box itself is let go here, as
    // the newest box is the one that takes input.
    std::map<WindowId, int>& kept = keptBy();
    for (auto& [id, count] : kept)
        if (id != m_box && count > 0 && WindowSystem::find(id))
            m_disabled.push_back(id);
    for (WindowId id : m_disabled)
        ++kept[id];
    if (auto it = kept.find(m_box); it != kept.end() && it->second > 0) {
        m_keptSelf = true;
        top->setEnabled(true);
    }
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
    std::map<WindowId, int>& kept = keptBy();
    std::vector<WindowId> free;
    for (WindowId id : std::exchange(m_disabled, {}))
        if (auto it = kept.find(id); it != kept.end() && --it->second <= 0) {
            kept.erase(it);
            free.push_back(id);
        }
    // A box an older hold keeps, taken out of its keeping while it held the
    // program, is kept again while that hold is up.
    if (std::exchange(m_keptSelf, false))
        if (auto it = kept.find(m_box); it != kept.end() && it->second > 0)
            if (Window* box = WindowSystem::find(m_box))
                box->setEnabled(false);
    WindowSystem::enableAgain(free);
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

#include "atrium/app/CuMJRoomView.h"

#include "atrium/app/CuMJRoomViewShared.h"
#include "atrium/room/CuDxInput.h"
#include "platform/gfx/GfxMath.h"
#include "platform/window/WindowSystem.h"
#include "toolkit/CuDeviceManager.h"
#include "toolkit/web/CuShortMsgDlg.h"

using namespace platform::gfx;
using namespace platform::window;
using namespace roomview;

// The mouse in the room: chairs under the cursor, the panes that take the
// cursor, a press that sits and a drag that moves the camera.

bool CuMJRoomView::pickChair(int32_t x, int32_t y, int& table, int& chair)
{
    if (!device() || !m_tablesReady)
        return false;
    setCameraTransforms(device(), m_camera);
    cullTables();
    const CuPickRay ray = m_camera.getPickRay(device(), x, y);
    for (int k : m_visible) {
        const int hit = m_tables[static_cast<size_t>(k)].hitTest(ray);
        if (hit >= 0) {
            table = k;
            chair = hit;
            return true;
        }
    }
    return false;
}

bool CuMJRoomView::chairScreenPoint(size_t table, uint32_t chair, int32_t& x, int32_t& y)
{
    if (table >= m_tableIds.size() || chair >= m_tables[table].chairCount())
        return false;
    // The middle of the seat, a little above the chair's foot point.
    Vec3 p = m_tables[table].chair(chair).getPosition();
    p.y += 0.45f;
    worldToScreen(p, x, y);
    const WindowRect r = clientRect();
    return x > 0 && y > 0 && x < r.width() && y < r.height() && !isOverPane(x, y);
}

uint32_t CuMJRoomView::moveButtonAt(int32_t x, int32_t y) const
{
    for (uint32_t id = MoveUp; id <= MoveRight; ++id) {
        const Window& button = m_moveButtons[id - MoveUp];
        if (button.isVisible() && button.windowRect().contains(x, y))
            return id;
    }
    return 0;
}

void CuMJRoomView::moveByButton(uint32_t id)
{
    const Vec3 steps[4] = {{0, 0, kButtonStep}, {0, 0, -kButtonStep}, {-kButtonStep, 0, 0}, {kButtonStep, 0, 0}};
    moveCamera(steps[id - MoveUp]);
}

intptr_t CuMJRoomView::MoveButton::controlMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled)
{
    const intptr_t result = PushButton::controlMessage(msg, wParam, lParam, handled);
    if (msg == MsgLButtonDown && onPress)
        onPress();
    return result;
}

void CuMJRoomView::onMoveButtonPress()
{
    // The frames move the camera while the button is held; a press too short
    // for any frame to see moves it once on its release.
    m_moveRepeated = false;
    wakeClock();
}

void CuMJRoomView::onPress()
{
    wakeClock();
    // The press is read now: a click shorter than a frame still picks.
    if (m_input) {
        m_input->update();
        handleMouse();
    }
}

bool CuMJRoomView::isOverPane(int32_t x, int32_t y)
{
    // The control bar's whole band, from its top edge down (what shows
    // through it between the bar's parts included), but the down button that
    // stands in it; the mini map; the panes that show.
    const WindowRect r = clientRect();
    const Window& down = m_moveButtons[MoveDown - MoveUp];
    if (y >= r.height() - kBarHeight && !(down.isVisible() && down.windowRect().contains(x, y)))
        return true;
    for (Pane* pane : {&m_listPane, &m_chatPane})
        if (paneShows(*pane) && paneRectInRoom(*pane).contains(x, y))
            return true;
    const WindowRect map = m_miniMap.windowRect();
    return x >= map.left && x < map.right && y >= map.top && y < map.bottom;
}

void CuMJRoomView::handleMouse()
{
    if (!m_input)
        return;
    int32_t x = -1, y = -1;
    const bool known = m_input->cursor(x, y);
    const WindowRect r = clientRect();
    const bool inside = known && x > 0 && y > 0 && x < r.width() && y < r.height();
    const bool over = !inside || isOverPane(x, y);
    m_moveHeld = false;
    if (m_input->isMouseButtonDown(0) && (m_mouseWasDown || !over)) {
        WindowSystem::setCursor(PointerShape::Hand);
        // A held move button moves the camera every frame.
        if (const uint32_t id = moveButtonAt(x, y)) {
            moveByButton(id);
            m_moveRepeated = m_moveHeld = true;
            return;
        }
        // A press that began since the last frame is a press of its own,
        // even where the last frame read the button down (two quick presses
        // on two chairs between frames: the chair pressed last is taken).
        if (!m_mouseWasDown || m_input->mousePressBegan(0)) {
            int table = -1, chair = -1;
            if (pickChair(x, y, table, chair)) {
                const int64_t chairId = m_tables[static_cast<size_t>(table)].chairLocationId(static_cast<uint32_t>(chair));
                if (chairId >= 0)
                    sitAtChair(static_cast<uint32_t>(chairId));
            }
        } else if (m_input->mouseDX() != 0 || m_input->mouseDY() != 0) {
            moveCamera({-m_input->mouseDX() / 70.0f, 0, m_input->mouseDY() / 70.0f});
        }
        m_mouseWasDown = true;
        return;
    }
    m_mouseWasDown = false;
    if (known)
        showIdleCursor(x, y);
}

void CuMJRoomView::showIdleCursor(int32_t x, int32_t y)
{
    // The hand over a chair, the arrow elsewhere; over a pane the arrow too,
    // as the pane's own window shows it.
    const WindowRect r = clientRect();
    int table = -1, chair = -1;
    const bool onChair = x > 0 && y > 0 && x < r.width() && y < r.height() && !isOverPane(x, y)
        && pickChair(x, y, table, chair);
    WindowSystem::setCursor(onChair ? PointerShape::Hand : PointerShape::Arrow);
}

bool CuMJRoomView::preTranslateMessage(Message& message)
{
    if (!isAlive() || !isVisible() || (message.id != MsgChar && message.id != MsgKeyDown))
        return false;
    Window* focus = WindowSystem::focus();
    if (m_shortMsg && m_shortMsg->isAlive() && focus && focus->topLevel() == m_shortMsg.get())
        return false;
    // Keys for the lobby's main window or for one of the room's panes.
    Window* target = WindowSystem::find(message.window);
    Window* targetTop = target ? target->topLevel() : nullptr;
    if (!targetTop || (targetTop != topLevel() && targetTop != &m_listPane && targetTop != &m_chatPane))
        return false;
    if (message.id == MsgChar && isChatVisible() && !m_chat.txtOnfocus())
        m_chat.addChar(static_cast<char16_t>(message.wParam));
    return m_chat.chat().preTranslateMessage(message);
}

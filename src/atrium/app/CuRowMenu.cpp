/*
 * Shows a box of commands, one per row, highlights the row under the pointer and tells the parent
 * when one is picked. popup() replaces the commands and forgets the last choice; a mouse release
 * goes through choose(), which stores the id before it notifies, so the parent can read chosen()
 * while handling the notice.
 */
#include "atrium/app/CuRowMenu.h"

#include "platform/controls/ControlCanvas.h"
#include "platform/controls/ControlMessages.h"

#include <algorithm>

using namespace platform::window;
using namespace platform::controls;

void CuRowMenu::popup(std::vector<Item> items, int32_t x, int32_t y)
{
    m_items = std::move(items);
    m_chosen = 0;
    m_hot = -1;
    // The 2 is one pixel of edge above and below the rows: four commands need 4 * 22 + 2 = 90.
    const int32_t h = kItemHeight * static_cast<int32_t>(m_items.size()) + 2;
    if (Window* parent = this->parent()) {
        const WindowRect area = parent->clientRect();
        // The lower bound is applied last, so a box larger than its parent starts at 0 instead of
        // a negative position.
        x = std::max(0, std::min(x, area.width() - kWidth));
        y = std::max(0, std::min(y, area.height() - h));
    }
    moveWindow({x, y, x + kWidth, y + h});
    showWindow(ShowState::Normal);
    bringToTop();
    invalidate();
}

bool CuRowMenu::choose(uint32_t id)
{
    if (!isVisible())
        return false;
    for (const Item& item : m_items)
        if (item.id == id) {
            m_chosen = id;
            showWindow(ShowState::Hidden);
            notifyParent(NotifyButtonClicked);
            return true;
        }
    return false;
}

void CuRowMenu::paint(ControlCanvas& canvas)
{
    const WindowRect r = clientRect();
    canvas.fillRect(r, colors::kWindow);
    canvas.frameRect(r, colors::kEdge);
    for (size_t i = 0; i < m_items.size(); ++i) {
        const int32_t y = 1 + static_cast<int32_t>(i) * kItemHeight;
        if (static_cast<int32_t>(i) == m_hot)
            canvas.fillRect({1, y, r.width() - 1, y + kItemHeight}, colors::kFacePressed);
        canvas.drawText(8, y + (kItemHeight - canvas.lineHeight()) / 2, m_items[i].text, colors::kText);
    }
}

void CuRowMenu::appendShownText(std::u16string& out) const
{
    for (const Item& item : m_items)
        out += item.text;
}

intptr_t CuRowMenu::controlMessage(uint32_t msg, uintptr_t, intptr_t lParam, bool& handled)
{
    const int32_t at = (pointY(lParam) - 1) / kItemHeight;
    // Division rounds toward zero, so y = 0 would also give row 0; the test for y >= 1 keeps the
    // top edge out. y = 45 gives (45 - 1) / 22 = 2, the third row.
    const bool onItem = pointY(lParam) >= 1 && at < static_cast<int32_t>(m_items.size());
    switch (msg) {
    case MsgMouseMove:
        handled = true;
        if ((onItem ? at : -1) != m_hot) {
            m_hot = onItem ? at : -1;
            invalidate();
        }
        return 0;
    case MsgLButtonUp:
        handled = true;
        if (onItem)
            choose(m_items[static_cast<size_t>(at)].id);
        return 0;
    case MsgLButtonDown:
        // Taken without effect, because the choice is made on release.
        handled = true;
        return 0;
    default:
        handled = false;
        return 0;
    }
}

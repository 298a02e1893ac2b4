/*
 * Places, scrolls and paints the open list and turns the pointer into a hot row or a pick. The
 * strings stay with the owning combo and are read through m_owner at each use, so a row number is
 * the owner's index. A press reports to m_owner.listClosed, with the row or -1, and does not hide
 * the window itself. In open the scroll bar is laid out before the hot row is set, since scrolling
 * a row into view needs the new range.
 */
#include "platform/controls/ComboDropList.h"

#include "platform/controls/ComboBox.h"
#include "platform/window/WindowSystem.h"

#include <algorithm>

namespace platform::controls {

using namespace window;

ComboDropList::~ComboDropList() { destroy(); }

void ComboDropList::open(int32_t hot)
{
    Window* top = m_owner.topLevel();
    const WindowRect combo = m_owner.rectInTopLevel();
    // An empty combo still opens one blank row, 18 + 2 = 20 pixels high; 20 strings give 8 rows
    // and 146 pixels. The 2 is the frame's pixel above and below the rows.
    const int32_t rows = std::max<int32_t>(1, std::min<int32_t>(m_owner.count(), ComboBox::kMaxVisibleItems));
    const int32_t height = rows * kRowHeight + 2;
    // With a client height of 300 and a combo from 250 to 270, 30 pixels remain below, so a 146
    // pixel list goes above, at 250 - 146 = 104. When neither side is high enough the larger one
    // is used.
    const int32_t roomBelow = top->clientRect().height() - combo.bottom;
    // Below the combo, or above it when only that has room.
    const int32_t y = roomBelow >= height || roomBelow >= combo.top ? combo.bottom : combo.top - height;
    const WindowRect rect{combo.left, y, combo.right, y + height};
    // close only hides the window, so a later opening moves the one that exists.
    if (!isAlive()) {
        if (!Control::create(*top, rect, 0, StyleChild))
            return;
    } else {
        setWindowPos(rect, 0);
    }
    layoutScroll();
    showWindow(ShowState::Normal);
    bringToTop();
    if (WindowSystem::capture() != this)
        setCapture();
    // Cleared first because setHotRow returns early for an unchanged row and would then not scroll
    // it into view.
    m_hot = -1;
    setHotRow(hot);
    invalidate();
}

void ComboDropList::close()
{
    if (!isAlive())
        return;
    showWindow(ShowState::Hidden); // first, so the capture's loss below reads as ours
    m_scroll.release();
    if (WindowSystem::capture() == this)
        releaseCapture();
}

void ComboDropList::layoutScroll()
{
    const WindowRect r = clientRect();
    m_scroll.setRange(m_owner.count() * kRowHeight, r.height() - 2);
    m_scroll.place({r.right - 1 - ScrollBar::kThickness, 1, r.right - 1, r.bottom - 1});
}

void ComboDropList::setHotRow(int32_t row)
{
    // A row out of range becomes -1, which removes the highlight and leaves the scroll position
    // alone.
    row = row >= 0 && row < m_owner.count() ? row : -1;
    if (row == m_hot)
        return;
    m_hot = row;
    if (row >= 0)
        m_scroll.scrollIntoView(row * kRowHeight, (row + 1) * kRowHeight);
    invalidate();
}

int32_t ComboDropList::rowAt(int32_t x, int32_t y) const
{
    const WindowRect r = clientRect();
    if (!r.contains(x, y) || (m_scroll.isNeeded() && x >= m_scroll.bar().left))
        return -1;
    // With the list scrolled by 36, y = 20 gives (20 - 1 + 36) / 18 = row 3.
    const int32_t row = (y - 1 + m_scroll.position()) / kRowHeight;
    // y is tested by itself because -1 / 18 rounds to 0, which would make the top frame line part
    // of row 0.
    return y >= 1 && row >= 0 && row < m_owner.count() ? row : -1;
}

intptr_t ComboDropList::controlMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled)
{
    handled = true;
    const int32_t x = pointX(lParam), y = pointY(lParam);
    switch (msg) {
    case MsgMouseMove:
        if (m_scroll.isDragging()) {
            if (m_scroll.dragTo(x, y))
                invalidate();
        } else if (int32_t row = rowAt(x, y); row >= 0) {
            setHotRow(row);
        }
        return 0;
    case MsgLButtonDown:
    case MsgLButtonDblClk:
        if (!clientRect().contains(x, y)) {
            m_owner.listClosed(-1);
            return 0;
        }
        if (m_scroll.isNeeded() && m_scroll.bar().contains(x, y)) {
            if (m_scroll.press(x, y, kRowHeight))
                invalidate();
            return 0;
        }
        if (int32_t row = rowAt(x, y); row >= 0)
            m_owner.listClosed(row);
        return 0;
    case MsgLButtonUp:
        m_scroll.release();
        return 0;
    case MsgMouseWheel:
        if (m_scroll.scrollBy(-wheelDelta(wParam) / kWheelDelta * 3 * kRowHeight))
            invalidate();
        return 0;
    case MsgCaptureChanged:
        // Someone else took the pointer: the list has lost its hold and closes.
        if (isVisible())
            m_owner.listClosed(-1);
        return 0;
    default:
        handled = false;
        return 0;
    }
}

void ComboDropList::appendShownText(std::u16string& out) const
{
    for (int32_t i = 0; i < m_owner.count(); ++i)
        out += m_owner.itemText(i);
}

void ComboDropList::paint(ControlCanvas& canvas)
{
    const WindowRect r = clientRect();
    canvas.fillRect(r, colors::kWindow);
    canvas.frameRect(r, colors::kEdge);
    const int32_t right = m_scroll.isNeeded() ? m_scroll.bar().left : r.right - 1;
    canvas.pushClip({1, 1, right, r.bottom - 1});
    const int32_t first = firstVisibleRow();
    for (int32_t row = first; row < m_owner.count(); ++row) {
        // Scrolled by 20, the first row drawn is 1 and its top is 1 + 18 - 20 = -1; the clip keeps
        // it off the frame.
        const int32_t top = 1 + row * kRowHeight - m_scroll.position();
        if (top >= r.bottom)
            break;
        const bool hot = row == m_hot;
        if (hot)
            canvas.fillRect({1, top, right, top + kRowHeight}, colors::kFocusEdge);
        canvas.drawText(4, top + (kRowHeight - canvas.lineHeight()) / 2, m_owner.itemText(row),
                        hot ? colors::kWindow : colors::kText);
    }
    canvas.popClip();
    if (m_scroll.isNeeded())
        m_scroll.paint(canvas);
}

}

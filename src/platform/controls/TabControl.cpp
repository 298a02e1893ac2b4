/*
 * Keeps a row of labelled tabs with one current tab, draws it above a page frame and turns mouse
 * presses and arrow keys into tab changes. Labels and widths are parallel vectors that change
 * together, and the current index is -1 exactly while there are no tabs. Painting measures the
 * widths first; drawing and hit testing then both take their rectangles from tabRect(), so a press
 * meets the tabs as they were last laid out. Changes by the user go through selectByUser(), which
 * tells the parent, while changes by the program only repaint.
 */
#include "platform/controls/TabControl.h"

#include "platform/controls/ControlMessages.h"

#include <algorithm>

namespace platform::controls {

using namespace window;

namespace {
constexpr int32_t kPadding = 10;
constexpr int32_t kMinWidth = 40;
// Leaves room for the first tab to widen by kRaise when it is current: with width 40 it lies at x
// 2 to 42 and is painted from 0 to 44.
constexpr int32_t kFirstLeft = 2;
constexpr int32_t kRaise = 2;
}

TabControl::TabControl() = default;
// Runs while the object is still a TabControl; in the base destructor virtual calls would no
// longer reach this class.
TabControl::~TabControl() { destroy(); }

int32_t TabControl::insertTab(int32_t index, const std::u16string& label)
{
    // Out-of-range positions are moved to the nearest end, so the returned index can differ from
    // the one asked for.
    index = std::clamp(index, 0, tabCount());
    m_labels.insert(m_labels.begin() + index, label);
    // kMinWidth stands in until the next paint measures the label, as no canvas is at hand here.
    m_widths.insert(m_widths.begin() + index, m_fixedWidth ? m_fixedWidth : kMinWidth);
    // The first tab becomes current by itself. Later insertions at or before the current tab shift
    // the index so that the same tab stays current: with 1 current, inserting at 0 makes it 2.
    if (m_current < 0)
        m_current = 0;
    else if (m_current >= index && tabCount() > 1)
        ++m_current;
    invalidate();
    return index;
}

bool TabControl::deleteTab(int32_t index)
{
    if (index < 0 || index >= tabCount())
        return false;
    m_labels.erase(m_labels.begin() + index);
    m_widths.erase(m_widths.begin() + index);
    // Deleting the current tab hands over to the one that slides into its place, or to the
    // previous one at the end: of three tabs with 2 current, deleting 2 leaves 1. Deleting the
    // sole tab gives -1.
    if (m_current > index || m_current >= tabCount())
        --m_current;
    invalidate();
    return true;
}

std::u16string TabControl::tabLabel(int32_t index) const
{
    return index >= 0 && index < tabCount() ? m_labels[size_t(index)] : std::u16string();
}

bool TabControl::setCurrentTab(int32_t index)
{
    if (index < 0 || index >= tabCount())
        return false;
    if (index != m_current) {
        m_current = index;
        invalidate();
    }
    return true;
}

void TabControl::setTabWidth(int32_t width)
{
    m_fixedWidth = std::max(0, width);
    // With 0 the old widths stay until the next paint measures the labels again.
    if (m_fixedWidth)
        std::fill(m_widths.begin(), m_widths.end(), m_fixedWidth);
    invalidate();
}

// The tab in its plain, unraised form; an index out of range gives a default rectangle. The left
// edge is the sum of the widths before it.
WindowRect TabControl::tabRect(int32_t index) const
{
    if (index < 0 || index >= tabCount())
        return {};
    int32_t left = kFirstLeft;
    for (int32_t i = 0; i < index; ++i)
        left += m_widths[size_t(i)];
    return {left, kRaise, left + m_widths[size_t(index)], kStripHeight};
}

// Tests the plain rectangles; the sideways widening that paint() gives the current tab does not
// count.
int32_t TabControl::tabAt(int32_t x, int32_t y) const
{
    for (int32_t i = 0; i < tabCount(); ++i) {
        WindowRect r = tabRect(i);
        if (i == m_current)
            r.top = 0; // the raised tab reaches higher
        if (r.contains(x, y))
            return i;
    }
    return -1;
}

WindowRect TabControl::pageRect() const
{
    const WindowRect r = clientRect();
    // One pixel in from the page that paint() frames. The lower bounds keep right and bottom from
    // falling below left and top in a very small control.
    return {1, kStripHeight + 1, std::max(1, r.width() - 1), std::max(kStripHeight + 1, r.height() - 1)};
}

void TabControl::selectByUser(int32_t index)
{
    // The arrow keys pass m_current - 1 or + 1 unchecked, so this test is what stops them at both
    // ends. It also keeps a press on the current tab from notifying.
    if (index < 0 || index >= tabCount() || index == m_current)
        return;
    m_current = index;
    invalidate();
    // Comes after the index is set, so a parent that asks for currentTab() in its handler gets the
    // new tab.
    notifyParent(NotifyTabSelChange);
}

intptr_t TabControl::controlMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled)
{
    handled = true;
    switch (msg) {
    case MsgLButtonDown:
    case MsgLButtonDblClk:
        if (!isEnabled())
            return 0;
        if (int32_t tab = tabAt(pointX(lParam), pointY(lParam)); tab >= 0) {
            setFocus();
            selectByUser(tab);
        }
        return 0;
    case MsgKeyDown:
        if (wParam == KeyLeft)
            selectByUser(m_current - 1);
        else if (wParam == KeyRight)
            selectByUser(m_current + 1);
        else
            forwardDialogKey(wParam, lParam);
        return 0;
    case MsgSetFocus:
    case MsgKillFocus:
        // The current tab shows a focus frame, so gaining or losing focus changes the picture.
        invalidate();
        return 0;
    default:
        handled = false;
        return 0;
    }
}

void TabControl::appendShownText(std::u16string& out) const
{
    for (const std::u16string& label : m_labels)
        out += label;
}

void TabControl::measure(ControlCanvas& canvas)
{
    for (size_t i = 0; i < m_labels.size(); ++i)
        m_widths[i] = m_fixedWidth ? m_fixedWidth : std::max(kMinWidth, canvas.textWidth(m_labels[i]) + 2 * kPadding);
}

void TabControl::paint(ControlCanvas& canvas)
{
    // Must come before the tabRect() calls below, which add up m_widths.
    measure(canvas);
    const WindowRect r = clientRect();
    const WindowRect page{0, kStripHeight, r.width(), r.height()};
    canvas.fillRect(page, colors::kWindow);
    canvas.frameRect(page, colors::kBorder);
    const uint32_t ink = isEnabled() ? colors::kText : colors::kTextDisabled;
    for (int32_t i = 0; i < tabCount(); ++i) {
        WindowRect t = tabRect(i);
        const bool current = i == m_current;
        if (current)
            t = {t.left - kRaise, 0, t.right + kRaise, kStripHeight + 1};
        canvas.fillRect(t, current ? colors::kWindow : colors::kFace);
        canvas.frameRect(t, colors::kBorder);
        if (current) // joined to the page: no line under the current tab
            canvas.fillRect({t.left + 1, kStripHeight, t.right - 1, kStripHeight + 1}, colors::kWindow);
        const std::u16string& label = m_labels[size_t(i)];
        // A fixed width can be smaller than the label; the centred text then sticks out on both
        // sides and is cut here.
        canvas.pushClip({t.left + 1, t.top + 1, t.right - 1, t.bottom - 1});
        canvas.drawText(t.left + (t.width() - canvas.textWidth(label)) / 2, t.top + (t.height() - canvas.lineHeight()) / 2,
                        label, ink);
        canvas.popClip();
        if (current && hasFocus())
            canvas.frameRect({t.left + 3, t.top + 3, t.right - 3, t.bottom - 3}, colors::kFocusEdge);
    }
}

}

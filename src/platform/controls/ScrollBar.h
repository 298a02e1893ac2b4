#pragma once
// A scroll bar drawn inside a control (a list view's or a drop-down list's
// own bar, not a window of its own): the arithmetic of range, page and
// position, the parts under a point, thumb dragging and painting. The owner
// places it (bar rectangle), feeds it its mouse input and redraws when a
// call reports a change.

#include "platform/controls/ControlCanvas.h"

#include <cstdint>

namespace platform::controls {

class ScrollBar {
public:
    static constexpr int32_t kThickness = 16;
    enum class Part { None, LineBack, PageBack, Thumb, PageForward, LineForward };

    explicit ScrollBar(bool vertical) : m_vertical(vertical) {}

    // range: the length of the content; page: how much of it shows. The
    // position is kept inside [0, range - page].
    void setRange(int32_t range, int32_t page);
    bool isNeeded() const { return m_range > m_page && m_page > 0; }
    int32_t position() const { return m_pos; }
    int32_t maxPosition() const { return m_range > m_page ? m_range - m_page : 0; }
    int32_t page() const { return m_page; }
    // True when the position moved.
    bool scrollTo(int32_t position);
    bool scrollBy(int32_t delta) { return scrollTo(m_pos + delta); }
    // The smallest scroll that shows [from, to) of the content.
    bool scrollIntoView(int32_t from, int32_t to);

    // Where the bar lies in its owner's client coordinates.
    void place(const WindowRect& bar) { m_bar = bar; }
    const WindowRect& bar() const { return m_bar; }
    WindowRect thumbRect() const;
    Part partAt(int32_t x, int32_t y) const;

    // A press: arrows scroll by line, the track by page, the thumb starts a
    // drag. True when the position moved. lineStep: one line's length.
    bool press(int32_t x, int32_t y, int32_t lineStep);
    bool isDragging() const { return m_dragging; }
    bool dragTo(int32_t x, int32_t y);
    void release() { m_dragging = false; }

    void paint(ControlCanvas& canvas) const;

private:
    int32_t along(int32_t x, int32_t y) const { return m_vertical ? y : x; }
    int32_t trackStart() const;
    int32_t trackLength() const;
    int32_t thumbLength() const;
    int32_t thumbStart() const;

    bool m_vertical;
    int32_t m_range = 0, m_page = 0, m_pos = 0;
    WindowRect m_bar;
    bool m_dragging = false;
    int32_t m_dragOffset = 0; // pointer's distance from the thumb's start
};

}

/*
 * Converts between a position in the content and a thumb on a track, and paints the result. The
 * owner sets range and place first, then passes mouse input to press, dragTo and release.
 * Scrolling goes through scrollTo, which clamps the position and tells whether it moved. One set
 * of formulas serves both directions, working along the bar's long axis.
 */
#include "platform/controls/ScrollBar.h"

#include <algorithm>

namespace platform::controls {

namespace {
constexpr int32_t kMinThumb = 8;
}

void ScrollBar::setRange(int32_t range, int32_t page)
{
    m_range = std::max(0, range);
    m_page = std::max(0, page);
    // A shrinking range pulls the position back: at 80 with page 20, a new range of 50 leaves 30.
    // The caller isn't told of this move.
    m_pos = std::clamp(m_pos, 0, maxPosition());
}

bool ScrollBar::scrollTo(int32_t position)
{
    position = std::clamp(position, 0, maxPosition());
    if (position == m_pos)
        return false;
    m_pos = position;
    return true;
}

bool ScrollBar::scrollIntoView(int32_t from, int32_t to)
{
    if (from < m_pos)
        return scrollTo(from);
    // With page 10 at position 0, showing [12, 15) scrolls to 5. For a span longer than the page,
    // from is the smaller value, so its start is shown.
    if (to > m_pos + m_page)
        return scrollTo(std::min(from, to - m_page));
    return false;
}

int32_t ScrollBar::trackStart() const { return (m_vertical ? m_bar.top : m_bar.left) + kThickness; }

int32_t ScrollBar::trackLength() const
{
    const int32_t length = m_vertical ? m_bar.height() : m_bar.width();
    // A bar too short for both arrow boxes has a track of 0, never a negative one.
    return std::max(0, length - 2 * kThickness);
}

int32_t ScrollBar::thumbLength() const
{
    const int32_t track = trackLength();
    if (!isNeeded() || m_range <= 0)
        return track;
    // The thumb takes the page's share of the track: track 100, page 20 and range 200 give 10.
    // Range 1000 would give 2, raised to kMinThumb, but never beyond the track. The product is
    // 64-bit because it can exceed 32 bits.
    return std::min(track, std::max(kMinThumb, int32_t(int64_t(track) * m_page / m_range)));
}

int32_t ScrollBar::thumbStart() const
{
    const int32_t free = trackLength() - thumbLength();
    const int32_t max = maxPosition();
    // The position is scaled to the free space, not the whole track, so the thumb touches the end
    // exactly at maxPosition().
    return trackStart() + (max > 0 ? int32_t(int64_t(free) * m_pos / max) : 0);
}

WindowRect ScrollBar::thumbRect() const
{
    const int32_t s = thumbStart(), l = thumbLength();
    return m_vertical ? WindowRect{m_bar.left, s, m_bar.right, s + l} : WindowRect{s, m_bar.top, s + l, m_bar.bottom};
}

ScrollBar::Part ScrollBar::partAt(int32_t x, int32_t y) const
{
    // When all the content fits, no part is hit, so a press does nothing.
    if (!m_bar.contains(x, y) || !isNeeded())
        return Part::None;
    const int32_t a = along(x, y);
    const int32_t start = trackStart();
    if (a < start)
        return Part::LineBack;
    if (a >= start + trackLength())
        return Part::LineForward;
    if (a < thumbStart())
        return Part::PageBack;
    if (a >= thumbStart() + thumbLength())
        return Part::PageForward;
    return Part::Thumb;
}

bool ScrollBar::press(int32_t x, int32_t y, int32_t lineStep)
{
    switch (partAt(x, y)) {
    case Part::LineBack: return scrollBy(-lineStep);
    case Part::LineForward: return scrollBy(lineStep);
    case Part::PageBack: return scrollBy(-std::max(1, m_page));
    case Part::PageForward: return scrollBy(std::max(1, m_page));
    case Part::Thumb:
        m_dragging = true;
        // Remembering where the thumb was gripped keeps it from jumping to the pointer on the
        // first move.
        m_dragOffset = along(x, y) - thumbStart();
        return false;
    case Part::None: return false;
    }
    return false;
}

bool ScrollBar::dragTo(int32_t x, int32_t y)
{
    if (!m_dragging)
        return false;
    const int32_t free = trackLength() - thumbLength();
    // A thumb filling its track can't move, and free is the divisor below.
    if (free <= 0)
        return false;
    const int32_t offset = std::clamp(along(x, y) - m_dragOffset - trackStart(), 0, free);
    // The inverse of thumbStart, rounded to nearest by adding half the divisor: free 90, maximum
    // 100 and offset 50 give 5045 / 90 = 56.
    return scrollTo(int32_t((int64_t(offset) * maxPosition() + free / 2) / free));
}

void ScrollBar::paint(ControlCanvas& canvas) const
{
    canvas.fillRect(m_bar, colors::kFace);
    const WindowRect back = m_vertical ? WindowRect{m_bar.left, m_bar.top, m_bar.right, m_bar.top + kThickness}
                                       : WindowRect{m_bar.left, m_bar.top, m_bar.left + kThickness, m_bar.bottom};
    const WindowRect forward = m_vertical
        ? WindowRect{m_bar.left, m_bar.bottom - kThickness, m_bar.right, m_bar.bottom}
        : WindowRect{m_bar.right - kThickness, m_bar.top, m_bar.right, m_bar.bottom};
    const uint32_t ink = isNeeded() ? colors::kEdge : colors::kBorder;
    // The arrows: small triangles made of rows of shrinking width.
    auto arrow = [&](const WindowRect& box, bool toStart) {
        const int32_t cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
        for (int32_t i = 0; i < 4; ++i) {
            // Rows are 2 * half + 1 long: 1, 3, 5, 7 for the arrow towards the start, the reverse
            // for the other.
            const int32_t half = toStart ? i : 3 - i;
            if (m_vertical)
                canvas.fillRect({cx - half, cy - 2 + i, cx + half + 1, cy - 1 + i}, ink);
            else
                canvas.fillRect({cx - 2 + i, cy - half, cx - 1 + i, cy + half + 1}, ink);
        }
    };
    arrow(back, true);
    arrow(forward, false);
    if (isNeeded()) {
        const WindowRect t = thumbRect();
        canvas.fillRect({t.left + 2, t.top + 2, t.right - 2, t.bottom - 2}, 0xFFC2C2C2);
    }
}

}

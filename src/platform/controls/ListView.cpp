/*
 * Keeps columns and rows of cells, paints them, and turns mouse, wheel and key input into
 * scrolling, selection and notices to the parent. Row i lies at i * kRowHeight in content pixels,
 * and painting and hit testing both subtract the scroll position from that. layoutBars() has to
 * run before rowsArea() is used, because the area is read back from where the bars were placed;
 * input and painting therefore begin with it. The selection is a row index, so whatever inserts,
 * deletes or sorts rows must move it along. A row may hold fewer cells than there are columns, and
 * the absent ones read as empty.
 */
#include "platform/controls/ListView.h"

#include "platform/controls/ControlMessages.h"
#include "platform/window/WindowSystem.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace platform::controls {

using namespace window;

namespace {

constexpr uint32_t kGridColor = 0xFFE0E0E0;
constexpr uint32_t kSelectedColor = colors::kFocusEdge;
constexpr uint32_t kSelectedInactive = 0xFFD9D9D9;
constexpr int32_t kCellMargin = 4;

// A number at the start of a text ("1,234" counts as 1234; none as 0).
double leadingNumber(const std::u16string& text)
{
    // Commas and spaces are skipped wherever they stand, and a minus counts only before the first
    // digit or point: "-1,234.5 kg" gives "-1234.5", while "10-20" stops at 10. A text that begins
    // with a letter gives 0.
    std::string digits;
    for (char16_t c : text) {
        if ((c >= u'0' && c <= u'9') || c == u'.' || (c == u'-' && digits.empty()))
            digits += static_cast<char>(c);
        else if (c != u',' && c != u' ')
            break;
    }
    return digits.empty() ? 0.0 : std::strtod(digits.c_str(), nullptr);
}

}

ListView::ListView() = default;
// Destroyed in the body, while the members still exist for anything destroy() calls back into.
ListView::~ListView() { destroy(); }

void ListView::setGridLines(bool on)
{
    m_gridLines = on;
    invalidate();
}

void ListView::setRowBackgrounds(uint32_t even, uint32_t odd)
{
    m_evenBackground = even, m_oddBackground = odd;
    invalidate();
}

int32_t ListView::insertColumn(int32_t index, const std::u16string& title, int32_t width)
{
    index = std::clamp(index, 0, columnCount());
    m_columns.insert(m_columns.begin() + index, Column{title, std::max(0, width)});
    // Rows too short to reach the new column stay as they are: a row of 1 cell is untouched by a
    // column inserted at 3. Longer rows shift their cells so that each stays under its own title.
    for (Row& row : m_rows)
        if (static_cast<size_t>(index) <= row.cells.size())
            row.cells.insert(row.cells.begin() + index, Cell{});
    invalidate();
    return index;
}

int32_t ListView::columnWidth(int32_t column) const
{
    return column >= 0 && column < columnCount() ? m_columns[size_t(column)].width : 0;
}

void ListView::setColumnWidth(int32_t column, int32_t width)
{
    if (column >= 0 && column < columnCount()) {
        // A column of width 0 stays in the list but is neither painted nor hit by columnAt().
        m_columns[size_t(column)].width = std::max(0, width);
        invalidate();
    }
}

void ListView::setImageList(std::vector<ControlImage> images)
{
    // Cells keep their image numbers; a number the new list does not reach is simply not drawn.
    m_images = std::move(images);
    invalidate();
}

ListView::Cell* ListView::cell(int32_t row, int32_t column)
{
    if (row < 0 || row >= itemCount() || column < 0 || column >= columnCount())
        return nullptr;
    Row& r = m_rows[size_t(row)];
    // A short row is filled up here, on the first access for writing, so setters can reach any
    // existing column. The resize may move the cells, so earlier pointers into this row must not
    // be kept.
    if (r.cells.size() < m_columns.size())
        r.cells.resize(m_columns.size());
    return &r.cells[size_t(column)];
}

const ListView::Cell* ListView::cell(int32_t row, int32_t column) const
{
    // The const form cannot fill up the row, so it tests against the row's own cells. A null makes
    // itemText() answer an empty text and itemImage() -1, the same as an untouched cell.
    if (row < 0 || row >= itemCount() || column < 0 || static_cast<size_t>(column) >= m_rows[size_t(row)].cells.size())
        return nullptr;
    return &m_rows[size_t(row)].cells[size_t(column)];
}

int32_t ListView::insertItem(int32_t index, const std::u16string& text, uintptr_t data)
{
    index = std::clamp(index, 0, itemCount());
    Row row;
    // At least one cell, so that the text has a place even before there are columns.
    row.cells.resize(std::max<size_t>(1, m_columns.size()));
    row.cells[0].text = text;
    row.data = data;
    m_rows.insert(m_rows.begin() + index, std::move(row));
    // Keeps the same row selected: with row 2 selected, an insertion at 2 makes it row 3. No
    // selection (-1) is below every index and stays.
    if (m_selected >= index)
        ++m_selected;
    invalidate();
    return index;
}

bool ListView::deleteItem(int32_t row)
{
    if (row < 0 || row >= itemCount())
        return false;
    m_rows.erase(m_rows.begin() + row);
    // Deleting the selected row leaves no selection instead of choosing a neighbour, and the
    // parent gets no notice of it. With row 3 selected, deleting row 1 makes it row 2.
    if (m_selected == row)
        m_selected = -1;
    else if (m_selected > row)
        --m_selected;
    invalidate();
    return true;
}

void ListView::deleteAllItems()
{
    m_rows.clear();
    m_selected = -1;
    m_vScroll.scrollTo(0);
    invalidate();
}

bool ListView::setItemText(int32_t row, int32_t column, const std::u16string& text)
{
    Cell* c = cell(row, column);
    if (!c)
        return false;
    if (c->text != text) {
        c->text = text;
        invalidate();
    }
    return true;
}

std::u16string ListView::itemText(int32_t row, int32_t column, size_t maxUnits) const
{
    const Cell* c = cell(row, column);
    return c ? c->text.substr(0, maxUnits) : std::u16string();
}

bool ListView::setItemImage(int32_t row, int32_t column, int32_t image)
{
    Cell* c = cell(row, column);
    if (!c)
        return false;
    // Every negative number is stored as -1. The upper end is not checked here, so images may be
    // assigned before the image list is set.
    c->image = image < 0 ? -1 : image;
    invalidate();
    return true;
}

int32_t ListView::itemImage(int32_t row, int32_t column) const
{
    const Cell* c = cell(row, column);
    return c ? c->image : -1;
}

bool ListView::setItemData(int32_t row, uintptr_t data)
{
    if (row < 0 || row >= itemCount())
        return false;
    m_rows[size_t(row)].data = data;
    return true;
}

uintptr_t ListView::itemData(int32_t row) const { return row >= 0 && row < itemCount() ? m_rows[size_t(row)].data : 0; }

int32_t ListView::findItemByData(uintptr_t data) const
{
    // The first match wins when several rows share a value.
    for (int32_t i = 0; i < itemCount(); ++i)
        if (m_rows[size_t(i)].data == data)
            return i;
    return -1;
}

bool ListView::setItemTextColor(int32_t row, uint32_t argb)
{
    if (row < 0 || row >= itemCount())
        return false;
    m_rows[size_t(row)].textColor = argb;
    invalidate();
    return true;
}

uint32_t ListView::itemTextColor(int32_t row) const
{
    return row >= 0 && row < itemCount() ? m_rows[size_t(row)].textColor : kDefaultTextColor;
}

void ListView::setSelectedRow(int32_t row)
{
    // Any row out of range means no selection, and this comes before the comparison so that
    // clearing twice does nothing.
    row = row >= 0 && row < itemCount() ? row : -1;
    if (row == m_selected)
        return;
    m_selected = row;
    if (row >= 0)
        ensureVisible(row);
    invalidate();
}

void ListView::selectByUser(int32_t row)
{
    row = row >= 0 && row < itemCount() ? row : -1;
    if (row == m_selected)
        return;
    // Selected before the notice, so a parent that asks selectedRow() while handling it gets the
    // new row.
    setSelectedRow(row);
    notifyParent(NotifyListItemChanged);
}

void ListView::sortRows(int32_t column, bool ascending, bool numeric)
{
    if (column < 0 || column >= columnCount())
        return;
    // Indexes mean other rows after the sort, but the data travels with its row and finds it
    // again. This relies on the rows having distinct data values.
    const uintptr_t selectedData = itemData(m_selected);
    const bool hadSelection = m_selected >= 0;
    auto key = [&](const Row& r) -> const std::u16string& {
        static const std::u16string empty;
        return static_cast<size_t>(column) < r.cells.size() ? r.cells[size_t(column)].text : empty;
    };
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const Row& a, const Row& b) {
        // Descending order swaps the operands instead of negating the result, so equal rows still
        // compare false both ways. That is what std::stable_sort requires, and it keeps them in
        // their order.
        const Row& x = ascending ? a : b;
        const Row& y = ascending ? b : a;
        // The two modes order differently: as numbers "9" comes before "10", as texts "10" comes
        // before "9".
        if (numeric)
            return leadingNumber(key(x)) < leadingNumber(key(y));
        return key(x) < key(y);
    });
    if (hadSelection)
        m_selected = findItemByData(selectedData);
    invalidate();
}

int32_t ListView::totalWidth() const
{
    return std::accumulate(m_columns.begin(), m_columns.end(), 0,
                           [](int32_t sum, const Column& c) { return sum + c.width; });
}

void ListView::layoutBars()
{
    const WindowRect r = clientRect();
    // The room inside the one-pixel frame, and for the rows also below the header: a client height
    // of 158 leaves 158 - 2 - 20 = 136, enough for 7 rows (126).
    const int32_t innerW = std::max(0, r.width() - 2), innerH = std::max(0, r.height() - 2 - kHeaderHeight);
    const int32_t rowsHeight = itemCount() * kRowHeight, width = totalWidth();
    bool v = rowsHeight > innerH, h = width > innerW;
    // A bar takes room from the other direction, which may call for the other bar.
    v = rowsHeight > innerH - (h ? ScrollBar::kThickness : 0);
    // One pass settles both bars. If the horizontal one was needed at first it still is, and if
    // not, only a vertical bar already decided on can bring it in.
    h = width > innerW - (v ? ScrollBar::kThickness : 0);
    const int32_t right = r.width() - 1 - (v ? ScrollBar::kThickness : 0);
    const int32_t bottom = r.height() - 1 - (h ? ScrollBar::kThickness : 0);
    m_vScroll.setRange(v ? rowsHeight : 0, std::max(0, bottom - 1 - kHeaderHeight));
    m_vScroll.place(v ? WindowRect{right, 1, r.width() - 1, bottom} : WindowRect{});
    m_hScroll.setRange(h ? width : 0, std::max(0, right - 1));
    m_hScroll.place(h ? WindowRect{1, bottom, right, r.height() - 1} : WindowRect{});
}

WindowRect ListView::rowsArea() const
{
    const WindowRect r = clientRect();
    const int32_t right = m_vScroll.isNeeded() ? m_vScroll.bar().left : r.width() - 1;
    const int32_t bottom = m_hScroll.isNeeded() ? m_hScroll.bar().top : r.height() - 1;
    return {1, 1 + kHeaderHeight, right, bottom};
}

void ListView::ensureVisible(int32_t row)
{
    // Rows may have been added since the last paint, and the scroll range must cover them before
    // scrolling to one.
    layoutBars();
    if (row >= 0 && row < itemCount() && m_vScroll.scrollIntoView(row * kRowHeight, (row + 1) * kRowHeight))
        invalidate();
}

int32_t ListView::columnAt(int32_t x) const
{
    // With widths 100 and 50 and a scroll position of 30, column 0 covers x from -29 to 70 and
    // column 1 from 71 to 120.
    int32_t left = 1 - m_hScroll.position();
    for (int32_t c = 0; c < columnCount(); ++c) {
        const int32_t w = m_columns[size_t(c)].width;
        if (x >= left && x < left + w)
            return c;
        left += w;
    }
    return -1;
}

int32_t ListView::rowAt(int32_t x, int32_t y) const
{
    const WindowRect area = rowsArea();
    if (!area.contains(x, y))
        return -1;
    // With the area's top at 21 and a scroll position of 36, a press at y 60 gives (60 - 21 + 36)
    // / 18 = row 4. The contains() test above keeps the dividend from going negative.
    const int32_t row = (y - area.top + m_vScroll.position()) / kRowHeight;
    return row < itemCount() ? row : -1;
}

intptr_t ListView::controlMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled)
{
    handled = true;
    const int32_t x = pointX(lParam), y = pointY(lParam);
    switch (msg) {
    // Focus and capture changes come before the enabled test, so a disabled list still repaints
    // its frame and forgets a drag.
    case MsgSetFocus:
    case MsgKillFocus:
        invalidate();
        return 0;
    case MsgCaptureChanged:
        m_dragging = nullptr;
        return 0;
    default: break;
    }
    if (!isEnabled()) {
        handled = false;
        return 0;
    }
    // Items or columns may have changed since the last paint, and the hit tests below need the
    // bars where they belong now.
    layoutBars();
    switch (msg) {
    case MsgLButtonDown:
    case MsgLButtonDblClk:
    case MsgRButtonDown: {
        setFocus();
        // The bars are tried first because the vertical one reaches up beside the header. A right
        // press never works a bar.
        for (ScrollBar* bar : {&m_vScroll, &m_hScroll}) {
            if (msg != MsgRButtonDown && bar->isNeeded() && bar->bar().contains(x, y)) {
                if (bar->press(x, y, bar == &m_vScroll ? kRowHeight : 20))
                    invalidate();
                if (bar->isDragging()) {
                    m_dragging = bar;
                    // With the capture, the drag goes on when the pointer leaves the list.
                    setCapture();
                }
                return 0;
            }
        }
        if (y >= 1 && y < 1 + kHeaderHeight) {
            const int32_t column = columnAt(x);
            if (msg == MsgRButtonDown || column < 0)
                return 0;
            // Stored before the hook and the notice, so both can ask which column was pressed.
            m_clickedRow = -1, m_clickedColumn = column;
            columnPressed(column);
            notifyParent(NotifyListColumnClick);
            return 0;
        }
        // Presses on the frame or in the corner between the two bars end here.
        if (!rowsArea().contains(x, y))
            return 0;
        // Set before selectByUser(), whose notice may make the parent ask where the press was. A
        // press below the last row keeps the selection but still sends its click notice, with row
        // -1.
        m_clickedRow = rowAt(x, y);
        m_clickedColumn = columnAt(x);
        if (m_clickedRow >= 0)
            selectByUser(m_clickedRow);
        notifyParent(msg == MsgRButtonDown ? NotifyListRightClick
                                           : msg == MsgLButtonDblClk ? NotifyListDblClick : NotifyListClick);
        return 0;
    }
    case MsgMouseMove:
        if (m_dragging && m_dragging->dragTo(x, y))
            invalidate();
        return 0;
    case MsgLButtonUp:
        if (m_dragging) {
            m_dragging->release();
            m_dragging = nullptr;
            if (WindowSystem::capture() == this)
                releaseCapture();
        }
        return 0;
    case MsgMouseWheel:
        // One notch away from the user gives -1 * 3 * 18 = -54 pixels, three rows up.
        if (m_vScroll.scrollBy(-wheelDelta(wParam) / kWheelDelta * 3 * kRowHeight))
            invalidate();
        return 0;
    case MsgKeyDown: {
        // Whole rows only, so a rows area 136 high pages by 7; at least 1 keeps the page keys
        // working in a very low list.
        const int32_t page = std::max(1, rowsArea().height() / kRowHeight);
        // This is -1 for an empty list. The keys then ask for -1 or for a row that does not exist,
        // and selectByUser() turns both into no selection, without a notice.
        const int32_t last = itemCount() - 1;
        switch (wParam) {
        case KeyUp: selectByUser(m_selected < 0 ? 0 : std::max(0, m_selected - 1)); break;
        case KeyDown: selectByUser(std::min(last, m_selected + 1)); break;
        case KeyPrior: selectByUser(std::max(0, m_selected - page)); break;
        case KeyNext: selectByUser(std::min(last, std::max(0, m_selected) + page)); break;
        case KeyHome: selectByUser(0); break;
        case KeyEnd: selectByUser(last); break;
        default: forwardDialogKey(wParam, lParam); break;
        }
        return 0;
    }
    default:
        handled = false;
        return 0;
    }
}

void ListView::appendShownText(std::u16string& out) const
{
    for (const Column& c : m_columns)
        out += c.title;
    const int32_t first = firstVisibleRow();
    // Header and bars are not subtracted, so this may take in a few rows more than fit: a height
    // of 158 gives 158 / 18 + 1 = 9, hence up to ten rows.
    const int32_t shown = clientRect().height() / kRowHeight + 1;
    for (int32_t i = first; i < itemCount() && i <= first + shown; ++i)
        for (const Cell& c : m_rows[size_t(i)].cells)
            out += c.text;
}

void ListView::paint(ControlCanvas& canvas)
{
    layoutBars();
    const WindowRect r = clientRect();
    const WindowRect area = rowsArea();
    canvas.fillRect(r, isEnabled() ? colors::kWindow : colors::kWindowDisabled);
    canvas.frameRect(r, hasFocus() ? colors::kFocusEdge : colors::kEdge);
    // Header, cells and vertical grid lines all start from this one origin, which keeps them
    // aligned when scrolled sideways.
    const int32_t xOrigin = 1 - m_hScroll.position();
    const int32_t textTop = (kRowHeight - canvas.lineHeight()) / 2;

    // The header.
    canvas.pushClip({1, 1, area.right, 1 + kHeaderHeight});
    canvas.fillRect({1, 1, area.right, 1 + kHeaderHeight}, colors::kFace);
    int32_t left = xOrigin;
    for (const Column& c : m_columns) {
        if (c.width > 0) {
            // The clip stops one pixel short to leave room for the separator drawn below.
            canvas.pushClip({left, 1, left + c.width - 1, 1 + kHeaderHeight});
            canvas.drawText(left + kCellMargin, 1 + (kHeaderHeight - canvas.lineHeight()) / 2, c.title,
                            isEnabled() ? colors::kText : colors::kTextDisabled);
            canvas.popClip();
            canvas.fillRect({left + c.width - 1, 3, left + c.width, kHeaderHeight - 1}, colors::kBorder);
        }
        left += c.width;
    }
    canvas.fillRect({1, kHeaderHeight, area.right, 1 + kHeaderHeight}, colors::kBorder);
    canvas.popClip();

    // The rows that show.
    canvas.pushClip(area);
    const int32_t first = firstVisibleRow();
    for (int32_t i = first; i < itemCount(); ++i) {
        // The first row may be partly scrolled out: at position 40 it is row 2, with its top at 21
        // + 36 - 40 = 17, and the clip cuts off what would run into the header.
        const int32_t top = area.top + i * kRowHeight - m_vScroll.position();
        if (top >= area.bottom)
            break;
        const Row& row = m_rows[size_t(i)];
        const bool selected = i == m_selected;
        // The shade goes by the row's index and not by its place on screen, so the stripes move
        // with the rows.
        const uint32_t background = selected ? (hasFocus() ? kSelectedColor : kSelectedInactive)
                                             : (i % 2 ? m_oddBackground : m_evenBackground);
        canvas.fillRect({area.left, top, area.right, top + kRowHeight}, background);
        // Later choices override earlier ones: the row's own colour, then white-on-selection only
        // with the focus, then disabled. A selected row without the focus keeps its own colour.
        uint32_t ink = row.textColor != kDefaultTextColor ? row.textColor : colors::kText;
        if (selected && hasFocus())
            ink = colors::kWindow;
        if (!isEnabled())
            ink = colors::kTextDisabled;
        left = xOrigin;
        for (size_t c = 0; c < m_columns.size(); ++c) {
            const int32_t w = m_columns[c].width;
            if (w > 0 && c < row.cells.size()) {
                const Cell& cellData = row.cells[c];
                canvas.pushClip({left, top, left + w - (m_gridLines ? 1 : 0), top + kRowHeight});
                int32_t textLeft = left + kCellMargin;
                if (cellData.image >= 0 && static_cast<size_t>(cellData.image) < m_images.size()) {
                    const ControlImage& image = m_images[size_t(cellData.image)];
                    const int32_t ih = std::min<int32_t>(kRowHeight - 2, int32_t(image.height()));
                    // Pictures higher than 16 pixels shrink in proportion and smaller ones keep
                    // their size: 48 by 24 becomes 32 by 16. The height test avoids a division by
                    // zero.
                    const int32_t iw = image.height() ? int32_t(int64_t(image.width()) * ih / image.height()) : 0;
                    canvas.drawImage({left + 2, top + (kRowHeight - ih) / 2, left + 2 + iw, top + (kRowHeight - ih) / 2 + ih},
                                     image);
                    textLeft = left + 2 + iw + 3;
                }
                canvas.drawText(textLeft, top + textTop, cellData.text, ink);
                canvas.popClip();
            }
            left += w;
        }
        if (m_gridLines)
            canvas.fillRect({area.left, top + kRowHeight - 1, area.right, top + kRowHeight}, kGridColor);
    }
    if (m_gridLines) {
        left = xOrigin;
        // The vertical lines end with the last row instead of running down the empty space. They
        // come after the rows, whose backgrounds would cover them.
        const int32_t rowsBottom = std::min(area.bottom, area.top + itemCount() * kRowHeight - m_vScroll.position());
        for (const Column& c : m_columns) {
            left += c.width;
            if (c.width > 0)
                canvas.fillRect({left - 1, area.top, left, rowsBottom}, kGridColor);
        }
    }
    // The bars lie outside the rows area, so its clip has to go before they are painted.
    canvas.popClip();
    if (m_vScroll.isNeeded())
        m_vScroll.paint(canvas);
    if (m_hScroll.isNeeded())
        m_hScroll.paint(canvas);
    // Neither bar covers the square where they meet.
    if (m_vScroll.isNeeded() && m_hScroll.isNeeded())
        canvas.fillRect({m_vScroll.bar().left, m_hScroll.bar().top, r.width() - 1, r.height() - 1}, colors::kFace);
}

}

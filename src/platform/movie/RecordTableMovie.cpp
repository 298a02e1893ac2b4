/*
 * Turns an XML records document into header names and text rows, and draws them as a scrollable
 * table above an OK button. Loading fills m_header and m_rows and marks the layout stale by
 * setting m_layoutWidth to -1. draw then lays the table out with the canvas's text sizes, while a
 * cell asked for on a stale layout gets an estimated one. Drawing, scrolling and rowShown share
 * that layout and m_firstRow, so which rows count as visible follows from the last layout made.
 */
#include "platform/movie/RecordTableMovie.h"

#include "foundation/xml/CzXmlTree.h"

#include "platform/movie/MovieCanvas.h"
#include "platform/ui/GfxTextLayout.h"
#include "platform/window/WindowMessages.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <tinyxml.h>

namespace platform::movie {

using gfx::Rect;

namespace {

// 4 << 20 is 4194304 bytes; call treats a longer file like one that could not be read.
constexpr size_t kMaxFileBytes = 4u << 20;

std::string trimmed(const char* text)
{
    // GetText gives null for an element without text; that becomes an empty string, so a blank
    // cell still holds its column.
    std::string s = text ? text : "";
    size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// Children that are all elements holding text only (or nothing).
bool isRow(const TiXmlElement* e)
{
    // An element without child elements is no row, so a lone text element under the root adds
    // nothing to the table.
    const TiXmlElement* first = e->FirstChildElement();
    if (!first)
        return false;
    for (const TiXmlElement* c = first; c; c = c->NextSiblingElement())
        if (c->FirstChildElement())
            return false;
    return true;
}

void collectRows(const TiXmlElement* e, std::vector<std::vector<std::string>>& rows, size_t maxColumns)
{
    // The row limit is tested at every depth, because the nested calls append to the same vector.
    for (const TiXmlElement* c = e->FirstChildElement(); c && rows.size() < RecordTableMovie::kMaxRows;
         c = c->NextSiblingElement()) {
        // A player element holding just a name would pass isRow and turn up as a record, so the
        // whole list is skipped.
        if (c->ValueStr() == "players")
            continue;
        if (isRow(c)) {
            std::vector<std::string> row;
            for (const TiXmlElement* t = c->FirstChildElement(); t && row.size() < maxColumns; t = t->NextSiblingElement())
                row.push_back(trimmed(t->GetText()));
            rows.push_back(std::move(row));
        } else {
            collectRows(c, rows, maxColumns);
        }
    }
}

}

bool RecordTableMovie::setDocument(const std::string& xml)
{
    m_header.clear();
    m_rows.clear();
    TiXmlDocument doc;
    doc.Parse(NzFoundation::wellFormedUtf8(xml).c_str(), nullptr, TIXML_ENCODING_UTF8);
    const TiXmlElement* root = doc.Error() ? nullptr : doc.RootElement();
    if (!root)
        return false;
    // Column 0 belongs to the row labels, so names start at column 1 and at most 11 of them fit
    // into the 12 columns.
    m_header.push_back("");
    if (const TiXmlElement* players = root->FirstChildElement("players"))
        for (const TiXmlElement* p = players->FirstChildElement("player"); p && m_header.size() < kMaxColumns;
             p = p->NextSiblingElement("player")) {
            // A player without a name still gets a blank header cell; leaving it out would move
            // the later names over the wrong columns.
            const TiXmlElement* nick = p->FirstChildElement("nikename");
            m_header.push_back(trimmed(nick ? nick->GetText() : nullptr));
        }
    collectRows(root, m_rows, kMaxColumns);
    // The texts have changed, so the next layoutCell must lay out again even though the width is
    // the same.
    m_layoutWidth = -1;
    m_firstRow = 0;
    return true;
}

MovieValue RecordTableMovie::call(const std::string& name, const MovieArgs& args)
{
    if (name != "setData")
        return {};
    changed();
    // An argument that is not a string counts as an empty path.
    m_dataPath = !args.empty() && args[0].kind == MovieValue::Kind::String ? args[0].text : std::string();
    m_dataOk = true;
    m_layoutWidth = -1;
    m_firstRow = 0;
    // No path means no records, which is not a failure: m_dataOk stays true and the table is
    // empty.
    if (m_dataPath.empty()) {
        m_header.clear();
        m_rows.clear();
        return {};
    }
    std::ifstream in(m_dataPath, std::ios::binary);
    std::string text;
    if (in) {
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (text.size() > kMaxFileBytes)
            text.clear();
    }
    // setDocument may have filled part of the state or none, so on failure both lists are cleared
    // below and no earlier records stay visible.
    m_dataOk = !text.empty() && setDocument(text);
    if (!m_dataOk) {
        m_header.clear();
        m_rows.clear();
    }
    return {};
}

size_t RecordTableMovie::columns() const
{
    // Rows may be longer than the header or shorter; the widest one decides how many cells each
    // line gets.
    size_t n = m_header.size();
    for (const auto& row : m_rows)
        n = std::max(n, row.size());
    return n;
}

void RecordTableMovie::layOut(const RecordMeasure& measure) const
{
    RecordTableFrame frame;
    frame.left = kMargin;
    frame.top = kMargin;
    frame.width = std::max(width() - 2 * kMargin, 1);
    frame.rowHeight = kRowHeight;
    frame.largest = MovieCanvas::kTextHeight;
    frame.smallest = kSmallestText;
    m_layout = layoutRecordTable(m_header, m_rows, frame, measure);
    // Remembering the width is what marks the layout as current; layoutCell compares against it.
    m_layoutWidth = width();
}

Rect RecordTableMovie::cell(int32_t row, int32_t column) const
{
    Rect r = layoutCell(row, column);
    // The header row, -1, is never shifted, so it stays in place while the records scroll beneath
    // it.
    if (row >= 0) {
        const int32_t shift = rowShift();
        r.top -= shift, r.bottom -= shift;
    }
    return r;
}

int32_t RecordTableMovie::rowShift() const
{
    if (m_firstRow == 0 || m_firstRow >= m_rows.size())
        return 0;
    // The offset is read from the layout instead of multiplied out from kRowHeight, so it also
    // holds where rows differ in height.
    return layoutCell(static_cast<int32_t>(m_firstRow), 0).top - layoutCell(0, 0).top;
}

bool RecordTableMovie::rowShown(size_t i) const
{
    return i >= m_firstRow && i < m_rows.size() && cell(static_cast<int32_t>(i), 0).bottom <= rowsBottom();
}

size_t RecordTableMovie::lastFirstRow() const
{
    if (m_rows.empty())
        return 0;
    const int32_t last = layoutCell(static_cast<int32_t>(m_rows.size() - 1), 0).bottom;
    const int32_t top = layoutCell(0, 0).top;
    // Drops rows from the top until the last one ends above the button. With 18 rows of 26 pixels
    // from 38, the last ends at 506; if rowsBottom is 356, five rows off still leave 376, six give
    // 350, so the result is 6. The bound stops at the last row even if that row alone is too tall.
    size_t first = 0;
    while (first + 1 < m_rows.size()
           && last - (layoutCell(static_cast<int32_t>(first), 0).top - top) > rowsBottom())
        ++first;
    return first;
}

bool RecordTableMovie::scrollTo(size_t first)
{
    // All scrolling comes through here, so callers may pass a row past the end; the result tells
    // whether the table moved.
    first = std::min(first, lastFirstRow());
    if (first == m_firstRow)
        return false;
    m_firstRow = first;
    changed();
    return true;
}

bool RecordTableMovie::wheel(int32_t, int32_t, int32_t delta)
{
    // A notch is 120 units, and a smaller turn counts as a whole one: 240 moves six rows up, -30
    // three rows down.
    const int32_t notches = delta / 120 != 0 ? delta / 120 : (delta > 0 ? 1 : -1);
    // Signed arithmetic lets the row go below zero, to be cut to 0 before the unsigned conversion.
    const int64_t first = static_cast<int64_t>(m_firstRow) - 3 * notches;
    return scrollTo(first < 0 ? 0 : static_cast<size_t>(first));
}

bool RecordTableMovie::key(uint32_t keyCode)
{
    // Counts the rows shown whole from the first one on, and at least 1 so that paging always asks
    // for a move. With rows 4 to 13 shown, page is 10 and PageDown asks for row 14.
    size_t page = 1;
    while (rowShown(m_firstRow + page))
        ++page;
    switch (keyCode) {
    case window::KeyDown: return scrollTo(m_firstRow + 1);
    case window::KeyUp: return scrollTo(m_firstRow > 0 ? m_firstRow - 1 : 0);
    case window::KeyNext: return scrollTo(m_firstRow + page);
    case window::KeyPrior: return scrollTo(m_firstRow > page ? m_firstRow - page : 0);
    case window::KeyEnd: return scrollTo(lastFirstRow());
    case window::KeyHome: return scrollTo(0);
    default: return false;
    }
}

Rect RecordTableMovie::layoutCell(int32_t row, int32_t column) const
{
    // Reached after new data or a change of width before the next draw, for instance when a key
    // arrives first.
    if (m_layoutWidth != width()) {
        // No font at hand: a wide character as high as the text, a narrow one half that.
        layOut([](const std::string& text, int32_t px, int32_t wrap) {
            float w = 0;
            for (char16_t c : utf8ToUtf16(text))
                w += c < 0x2E80 ? px / 2.0f : static_cast<float>(px);
            // At 12 pixels, two narrow characters and a wide one come to 6 + 6 + 12 = 24; with a
            // wrap width of 20 that is 24 / 20 + 1 = 2 lines, 20 wide and 28.8 high.
            float lines = wrap > 0 ? std::max(1.0f, static_cast<float>(static_cast<int32_t>(w) / wrap + 1)) : 1.0f;
            return gfx::Vec2{wrap > 0 ? std::min(w, static_cast<float>(wrap)) : w, lines * px * 1.2f};
        });
    }
    return m_layout.cell(row, column);
}

RecordCellText RecordTableMovie::cellText(int32_t row, int32_t column) const
{
    // The layout keeps the header's texts at index 0, so row -1 maps to 0 and record 0 to 1.
    const size_t r = static_cast<size_t>(row + 1), c = static_cast<size_t>(column);
    if (r >= m_layout.text.size() || c >= m_layout.text[r].size())
        return {};
    return m_layout.text[r][c];
}

Rect RecordTableMovie::okButton() const
{
    int32_t left = (width() - kButtonWidth) / 2, top = height() - kMargin - kButtonHeight;
    return {left, top, left + kButtonWidth, top + kButtonHeight};
}

void RecordTableMovie::draw(MovieCanvas& canvas)
{
    canvas.fill({0, 0, width(), height()}, kBackground);
    const int32_t n = static_cast<int32_t>(columns());
    const uint32_t centred = gfx::kDtCenter | gfx::kDtVCenter | gfx::kDtSingleLine;
    // Laid out on each draw, which replaces any estimate with sizes measured by this canvas.
    // Without wrapping, the huge width keeps the measure from being limited.
    layOut([&canvas](const std::string& text, int32_t px, int32_t wrap) {
        return canvas.measure(text, wrap > 0 ? gfx::kDtWordBreak : gfx::kDtSingleLine, wrap > 0 ? wrap : 1 << 20, px);
    });
    // Each text inside its own cell: sized and broken by the layout, clipped to the cell.
    auto put = [&](int32_t row, int32_t c, const std::string& text, gfx::Color colour) {
        const RecordCellText fit = this->cellText(row, c);
        if (fit.pixelHeight == 0)
            return;
        Rect r = cell(row, c);
        Rect inner{r.left + 2, r.top + 1, r.right - 2, r.bottom - 1};
        canvas.text(inner, text, fit.wrapped ? gfx::kDtCenter | gfx::kDtVCenter | gfx::kDtWordBreak : centred, colour,
                    fit.pixelHeight);
    };
    if (n > 0) {
        for (int32_t c = 0; c < n; ++c) {
            Rect r = cell(-1, c);
            canvas.fill(r, kHeader);
            canvas.frame(r, kGrid);
            if (static_cast<size_t>(c) < m_header.size())
                put(-1, c, m_header[c], 0xFFFFFFFF);
        }
        // Measured rows can be lower than the estimated ones scrolling relied on, so the first row
        // is clamped again before any is drawn.
        m_firstRow = std::min(m_firstRow, lastFirstRow());
        for (size_t i = m_firstRow; i < m_rows.size() && rowShown(i); ++i)
            for (int32_t c = 0; c < n; ++c) {
                Rect r = cell(static_cast<int32_t>(i), c);
                // The stripe goes by the record's index, not its place on screen, so a row keeps
                // its colour while scrolling. Cells a short row lacks are still filled and framed.
                canvas.fill(r, i % 2 ? kRowOdd : kRowEven);
                canvas.frame(r, kGrid);
                if (static_cast<size_t>(c) < m_rows[i].size())
                    put(static_cast<int32_t>(i), c, m_rows[i][c], kText);
            }
    }
    Rect ok = okButton();
    canvas.fill(ok, m_pressed ? 0xFF1F6B41 : kButton);
    canvas.frame(ok, 0xFF14452A);
    canvas.text(ok, "确定", centred | gfx::kDtNoClip, 0xFFFFFFFF);
}

bool RecordTableMovie::mouse(uint32_t msg, int32_t x, int32_t y)
{
    Rect ok = okButton();
    bool inside = x >= ok.left && x < ok.right && y >= ok.top && y < ok.bottom;
    if (msg == window::MsgLButtonDown) {
        m_pressed = inside;
        return inside;
    }
    if (msg == window::MsgLButtonUp) {
        // A click needs both press and release on the button; the result is kept in a local
        // because m_pressed must be reset before raise.
        bool clicked = m_pressed && inside;
        m_pressed = false;
        if (clicked)
            raise("onOk"); // may end the movie: nothing of this object is used after it
        return clicked;
    }
    return false;
}

}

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

constexpr size_t kMaxFileBytes = 4u << 20;

std::string trimmed(const char* text)
{
    std::string s = text ? text : "";
    size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// Children that are all elements holding text only (or nothing).
bool isRow(const TiXmlElement* e)
{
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
    for (const TiXmlElement* c = e->FirstChildElement(); c && rows.size() < RecordTableMovie::kMaxRows;
         c = c->NextSiblingElement()) {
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
    m_header.push_back("");
    if (const TiXmlElement* players = root->FirstChildElement("players"))
        for (const TiXmlElement* p = players->FirstChildElement("player"); p && m_header.size() < kMaxColumns;
             p = p->NextSiblingElement("player")) {
            const TiXmlElement* nick = p->FirstChildElement("nikename");
            m_header.push_back(trimmed(nick ? nick->GetText() : nullptr));
        }
    collectRows(root, m_rows, kMaxColumns);
    return true;
}

MovieValue RecordTableMovie::call(const std::string& name, const MovieArgs& args)
{
    if (name != "setData")
        return {};
    changed();
    m_dataPath = !args.empty() && args[0].kind == MovieValue::Kind::String ? args[0].text : std::string();
    m_dataOk = true;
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
    m_dataOk = !text.empty() && setDocument(text);
    if (!m_dataOk) {
        m_header.clear();
        m_rows.clear();
    }
    return {};
}

size_t RecordTableMovie::columns() const
{
    size_t n = m_header.size();
    for (const auto& row : m_rows)
        n = std::max(n, row.size());
    return n;
}

Rect RecordTableMovie::cell(int32_t row, int32_t column) const
{
    size_t n = std::max<size_t>(columns(), 1);
    int32_t tableWidth = std::max(width() - 2 * kMargin, 1);
    // The label column is wider than the players' columns.
    int32_t label = n > 1 ? tableWidth * 3 / (static_cast<int32_t>(n) + 2) : tableWidth;
    int32_t other = n > 1 ? (tableWidth - label) / static_cast<int32_t>(n - 1) : 0;
    int32_t left = kMargin + (column == 0 ? 0 : label + (column - 1) * other);
    int32_t right = column == 0 ? kMargin + label : left + other;
    int32_t top = kMargin + (row + 1) * kRowHeight;
    return {left, top, right, top + kRowHeight};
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
    const int32_t bottomLimit = okButton().top - 4;
    const uint32_t centred = gfx::kDtCenter | gfx::kDtVCenter | gfx::kDtSingleLine | gfx::kDtNoClip;
    if (n > 0) {
        for (int32_t c = 0; c < n; ++c) {
            Rect r = cell(-1, c);
            canvas.fill(r, kHeader);
            canvas.frame(r, kGrid);
            if (static_cast<size_t>(c) < m_header.size())
                canvas.text(r, m_header[c], centred, 0xFFFFFFFF);
        }
        for (size_t i = 0; i < m_rows.size(); ++i) {
            if (cell(static_cast<int32_t>(i), 0).bottom > bottomLimit)
                break;
            for (int32_t c = 0; c < n; ++c) {
                Rect r = cell(static_cast<int32_t>(i), c);
                canvas.fill(r, i % 2 ? kRowOdd : kRowEven);
                canvas.frame(r, kGrid);
                if (static_cast<size_t>(c) < m_rows[i].size())
                    canvas.text(r, m_rows[i][c], centred, kText);
            }
        }
    }
    Rect ok = okButton();
    canvas.fill(ok, m_pressed ? 0xFF1F6B41 : kButton);
    canvas.frame(ok, 0xFF14452A);
    canvas.text(ok, "确定", centred, 0xFFFFFFFF);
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
        bool clicked = m_pressed && inside;
        m_pressed = false;
        if (clicked)
            raise("onOk"); // may end the movie: nothing of this object is used after it
        return clicked;
    }
    return false;
}

}

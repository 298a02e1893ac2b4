/*
 * Draws a clickable map with a side panel of recent rooms and a scrolling list, and turns clicks
 * into calls to the program. Data comes in through call(), which hands the two XML lists to their
 * readers and stores the rest; draw() paints that state and mouse() and wheel() change it. Drawing
 * and hit testing share the same rectangle methods, so a change of layout belongs there. Those for
 * the list depend on m_rows, m_firstRow and the movie's height, and are worked out afresh on each
 * use.
 */
#include "platform/movie/CityMapMovie.h"

#include "foundation/xml/CzXmlTree.h"
#include "platform/movie/MovieCanvas.h"
#include "platform/ui/GfxTextLayout.h"
#include "platform/window/WindowMessages.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdlib>

namespace platform::movie {

namespace {

constexpr gfx::Color kGround = 0xFF6B8E4E;
constexpr gfx::Color kBar = 0xFF24313F;
constexpr gfx::Color kPanel = 0xFFF4F1E8;
constexpr gfx::Color kText = 0xFF202020;
constexpr gfx::Color kLight = 0xFFFFFFFF;
constexpr gfx::Color kRoomRow = 0xFFE2ECF6;
constexpr gfx::Color kGameRow = 0xFFC9B98F;
constexpr gfx::Color kScrollTrack = 0xFFD5D0C4;
constexpr gfx::Color kScrollThumb = 0xFF7A7466;
// Space is reserved for six recent rooms; readPlayedRooms() keeps up to 16, but only the first six
// are drawn or can be clicked.
constexpr int32_t kRecentRows = 6;
constexpr int32_t kLakeHeight = 90;

// What a quarter shows and the call its click raises. The table below is indexed by
// CityMapMovie::Quarter, so its order must follow that enum.
struct QuarterLook {
    const char* name;
    const char* call;
    gfx::Color colour;
};
constexpr QuarterLook kQuarters[CityMapMovie::QuarterCount] = {
    {"扑克街", "onEnterPoker", 0xFFB5473A}, {"麻将馆", "onEnterMj", 0xFF3A7BB5},
    {"骰子吧", "onEnterBar", 0xFF8A5BB0},   {"游戏广场", "onEnterGSquare", 0xFFD39B2A},
    {"湖", "onClickWater", 0xFF3C8DC4}};

// A leading number is enough, so "12ab" gives 12. A missing attribute, one without digits, or
// -2147483648 gives the fallback.
int32_t intAttribute(const TiXmlElement& e, const char* name, int32_t fallback)
{
    const char* v = e.Attribute(name);
    if (!v)
        return fallback;
    char* end = nullptr;
    const long n = std::strtol(v, &end, 10);
    return end != v && n >= -2147483647L && n <= 2147483647L ? static_cast<int32_t>(n) : fallback;
}

std::string textAttribute(const TiXmlElement& e, const char* name)
{
    // A missing attribute reads as an empty string, which spares the callers a null check.
    const char* v = e.Attribute(name);
    return v ? std::string(v).substr(0, 64) : std::string();
}

// The document's root element, or null when the text does not parse.
const TiXmlElement* parseRoot(TiXmlDocument& doc, const std::string& xml)
{
    doc.Parse(NzFoundation::wellFormedUtf8(xml).c_str(), nullptr, TIXML_ENCODING_UTF8);
    return doc.Error() ? nullptr : doc.RootElement();
}

// The right and bottom edges lie outside, so adjoining rectangles never both claim a point and an
// empty one claims none.
bool inside(const gfx::Rect& r, int32_t x, int32_t y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

}

bool CityMapMovie::readRoomList(const std::string& xml)
{
    // Cleared before parsing, so text that fails to parse leaves no rows from the previous list.
    m_rows.clear();
    TiXmlDocument doc;
    const TiXmlElement* root = parseRoot(doc, xml);
    if (!root) {
        m_firstRow = 0;
        return false;
    }
    size_t games = 0;
    // Flattens the tree into one vector, each title followed directly by its rooms. kMaxGames
    // limits the top items, while kMaxRooms limits all rows together, titles included.
    for (const TiXmlElement* item = root->FirstChildElement("menuitem"); item && games < kMaxGames;
         item = item->NextSiblingElement("menuitem"), ++games) {
        Row row;
        row.label = textAttribute(*item, "label");
        row.path = textAttribute(*item, "path");
        const bool hasRooms = item->FirstChildElement("menuitem") != nullptr;
        // A top item with no rooms is something to start itself (the square's mini games).
        row.kind = hasRooms || textAttribute(*item, "state") == "needInstall" ? Row::Game : Row::MiniGame;
        m_rows.push_back(row);
        for (const TiXmlElement* room = item->FirstChildElement("menuitem"); room && m_rows.size() < kMaxRooms;
             room = room->NextSiblingElement("menuitem")) {
            Row r;
            r.kind = Row::Room;
            r.label = textAttribute(*room, "label");
            r.roomId = intAttribute(*room, "id", -1);
            // Raised to 0 before the cast, since -1 would otherwise turn into 4294967295 players.
            r.players = static_cast<uint32_t>(std::max(0, intAttribute(*room, "curNum", 0)));
            r.capacity = static_cast<uint32_t>(std::max(0, intAttribute(*room, "fullNum", 0)));
            m_rows.push_back(r);
        }
        if (m_rows.size() >= kMaxRooms)
            break;
    }
    // A new list of the same quarter (fresh counts) keeps its place where it can.
    m_firstRow = std::min(m_firstRow, m_rows.size() > visibleRows() ? m_rows.size() - visibleRows() : size_t(0));
    return true;
}

bool CityMapMovie::readPlayedRooms(const std::string& xml)
{
    m_recent.clear();
    TiXmlDocument doc;
    const TiXmlElement* root = parseRoot(doc, xml);
    if (!root)
        return false;
    // Keeps document order and stops at kMaxRecent. A room without a usable room_id gets -1, which
    // mouse() takes as not clickable.
    for (const TiXmlElement* room = root->FirstChildElement("room"); room && m_recent.size() < kMaxRecent;
         room = room->NextSiblingElement("room"))
        m_recent.push_back({textAttribute(*room, "game_type"), textAttribute(*room, "room_name"),
                            intAttribute(*room, "room_id", -1)});
    return true;
}

// Looks at the first argument only. A list or nickname call whose argument is not a string falls
// to the last branch and changes nothing, while setDomain and setHeadImg store 0 for an argument
// that is not a number. For showWaitDlg, anything but a true Bool takes the wait sign down.
MovieValue CityMapMovie::call(const std::string& name, const MovieArgs& args)
{
    const MovieValue none;
    const MovieValue& a = args.empty() ? none : args[0];
    const int32_t number = a.kind == MovieValue::Kind::Int      ? a.integer
                           : a.kind == MovieValue::Kind::Double ? static_cast<int32_t>(a.number)
                                                                : 0;
    if (name == "getRoomList" && a.kind == MovieValue::Kind::String)
        readRoomList(a.text);
    else if (name == "getPlayedRoom" && a.kind == MovieValue::Kind::String)
        readPlayedRooms(a.text);
    else if (name == "setDomain")
        m_domain = number;
    else if (name == "setHeadImg")
        m_headImage = number;
    else if (name == "setUserNick" && a.kind == MovieValue::Kind::String)
        m_nickname = a.text.substr(0, 64);
    else if (name == "showWaitDlg")
        m_waiting = a.kind == MovieValue::Kind::Bool && a.boolean;
    else
        return {};
    changed();
    return {};
}

// Splits the area left of the panel, between the top bar and the lake, into two by two cells with
// a 16 pixel margin. In a 1000 x 738 movie the cells are 320 x 300, so quarter 3 gets {336, 364,
// 624, 632}.
gfx::Rect CityMapMovie::quarterRect(int quarter) const
{
    const int32_t mapW = std::max(2, width() - kPanelWidth), mapH = std::max(2, height() - kTopBar - kLakeHeight);
    if (quarter == Lake)
        return {0, height() - kLakeHeight, mapW, height()};
    const int32_t cw = mapW / 2, ch = mapH / 2;
    const int32_t x = (quarter % 2) * cw, y = kTopBar + (quarter / 2) * ch;
    return {x + 16, y + 16, x + cw - 16, y + ch - 16};
}

gfx::Rect CityMapMovie::recentRect(size_t i) const
{
    const int32_t left = width() - kPanelWidth + 8, top = kTopBar + 28 + static_cast<int32_t>(i) * kRowHeight;
    return {left, top, width() - 8, top + kRowHeight - 2};
}

// Comes to 48 + 28 + 6 * 24 + 32 = 252 whatever the number of recent rooms, so the list does not
// move when they arrive.
int32_t CityMapMovie::listTop() const { return kTopBar + 28 + kRecentRows * kRowHeight + 32; }

gfx::Rect CityMapMovie::rowRect(size_t i) const
{
    // Rows above the first one shown lie above the list's top; the scroll bar keeps its strip.
    const int32_t left = width() - kPanelWidth + 8;
    // Both indexes are made signed before subtracting: i = 2 with m_firstRow = 5 gives 252 - 72 =
    // 180, where an unsigned difference would wrap.
    const int32_t top = listTop() + (static_cast<int32_t>(i) - static_cast<int32_t>(m_firstRow)) * kRowHeight;
    const gfx::Rect track = scrollTrack();
    const int32_t right = track.right > track.left ? track.left - 2 : width() - 8;
    return {left, top, right, top + kRowHeight - 2};
}

gfx::Rect CityMapMovie::headingRect() const
{
    const int32_t top = listTop();
    return {width() - kPanelWidth + 8, top - 28, width() - 8, top - 4};
}

// Counts whole rows only: a height of 600 leaves 348 pixels, which is 14 rows. The height is
// compared first so that a negative difference never becomes a huge size_t.
size_t CityMapMovie::visibleRows() const
{
    const int32_t top = listTop();
    return height() > top ? static_cast<size_t>((height() - top) / kRowHeight) : 0;
}

// The furthest the list may scroll, with its last row at the bottom of the page: 40 rows with 14
// visible give 26.
size_t CityMapMovie::lastFirstRow() const
{
    const size_t shown = visibleRows();
    return m_rows.size() > shown ? m_rows.size() - shown : 0;
}

// rowRect() takes its right edge from this track, so the track is built from row counts alone and
// must not call rowRect() in turn.
gfx::Rect CityMapMovie::scrollTrack() const
{
    const size_t shown = visibleRows();
    if (m_rows.size() <= shown)
        return {};
    const int32_t top = listTop();
    return {width() - 8 - kScrollWidth, top, width() - 8, top + static_cast<int32_t>(shown) * kRowHeight - 2};
}

// With 14 of 40 rows visible the track is 334 pixels and the thumb 334 * 14 / 40 = 116, leaving
// 218 to travel; first row 13 of 26 puts it 109 down. A track with any height means more rows than
// fit, so neither divisor below can be zero.
gfx::Rect CityMapMovie::scrollThumb() const
{
    const gfx::Rect track = scrollTrack();
    const int32_t trackH = track.bottom - track.top;
    if (trackH <= 0)
        return {};
    // As long as the part of the list shown, at least a finger's width.
    const int32_t thumbH = std::max<int32_t>(16, static_cast<int32_t>(int64_t(trackH) * visibleRows() / m_rows.size()));
    const size_t first = std::min(m_firstRow, lastFirstRow()); // a list that shrank
    const int32_t top = track.top + static_cast<int32_t>(int64_t(trackH - thumbH) * first / lastFirstRow());
    return {track.left, top, track.right, top + thumbH};
}

// Takes a signed target so that callers can pass positions beyond either end and leave the
// clamping to this method. Redraws and returns true only when the first row really moves.
bool CityMapMovie::scrollTo(int64_t first)
{
    const size_t next = static_cast<size_t>(std::clamp<int64_t>(first, 0, static_cast<int64_t>(lastFirstRow())));
    if (next == m_firstRow)
        return false;
    m_firstRow = next;
    changed();
    return true;
}

// Acts over the whole panel below the top bar, the recent rooms included. At either end of the
// list it returns false, as nothing moved.
bool CityMapMovie::wheel(int32_t x, int32_t y, int32_t delta)
{
    if (x < width() - kPanelWidth || y < kTopBar || delta == 0)
        return false;
    // The division gives 0 for a delta under a third of kWheelDelta; the next line turns that into
    // one row in the same direction, so small movements still scroll.
    const int32_t steps = -delta * 3 / window::kWheelDelta; // away from the player: up the list
    return scrollTo(static_cast<int64_t>(m_firstRow) + (steps == 0 ? (delta > 0 ? -1 : 1) : steps));
}

int CityMapMovie::rowOfRoom(int32_t roomId) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].kind == Row::Room && m_rows[i].roomId == roomId)
            return static_cast<int>(i);
    return -1;
}

// Later fills cover earlier ones, so the order matters: the panel goes before its texts, and the
// wait box comes last to lie over everything.
void CityMapMovie::draw(MovieCanvas& canvas)
{
    const int32_t w = width(), h = height();
    if (w <= 0 || h <= 0)
        return;
    const uint32_t mid = gfx::kDtCenter | gfx::kDtVCenter | gfx::kDtSingleLine;
    const uint32_t line = gfx::kDtLeft | gfx::kDtVCenter | gfx::kDtSingleLine;
    canvas.fill({0, 0, w, h}, kGround);
    // The player: his figure's colour by model, his nickname.
    canvas.fill({0, 0, w, kTopBar}, kBar);
    static const gfx::Color figures[] = {0xFF7F8C8D, 0xFF2E86C1, 0xFFC0392B, 0xFF27AE60, 0xFFF39C12};
    // The unsigned cast keeps the index within 0 to 4 even for a negative model number; a signed
    // remainder could be negative.
    canvas.fill({8, 6, 44, 42}, figures[static_cast<uint32_t>(m_headImage) % 5]);
    canvas.fill({20, 12, 32, 24}, 0xFFF5CBA7);
    canvas.text({52, 0, w / 2, kTopBar}, m_nickname, line, kLight, 18);
    for (int q = 0; q < QuarterCount; ++q) {
        const gfx::Rect r = quarterRect(q);
        canvas.fill(r, kQuarters[q].colour);
        if (q == m_open)
            canvas.frame(r, kLight);
        canvas.text(r, kQuarters[q].name, mid, kLight, 28);
    }
    // The side panel: recent rooms, then the open quarter's list.
    canvas.fill({w - kPanelWidth, kTopBar, w, h}, kPanel);
    canvas.text({w - kPanelWidth + 8, kTopBar + 2, w, kTopBar + 26}, "最近玩过", line, kText, 16);
    for (size_t i = 0; i < m_recent.size() && i < size_t(kRecentRows); ++i)
        canvas.text(recentRect(i), m_recent[i].game + "  " + m_recent[i].room, line, kText, 14);
    canvas.text(headingRect(), m_open >= 0 && m_open < Lake ? kQuarters[m_open].name : "请选择一个街区", line, kText, 16);
    // Starts at the first scrolled row and stops at the first one that would cross the bottom
    // edge, so no row is drawn in part.
    for (size_t i = m_firstRow; i < m_rows.size(); ++i) {
        const gfx::Rect r = rowRect(i);
        if (r.bottom > h)
            break;
        const Row& row = m_rows[i];
        canvas.fill(r, row.kind == Row::Game ? kGameRow : kRoomRow);
        std::string text = row.kind == Row::Room ? "    " + row.label : row.label;
        if (row.kind == Row::Room)
            text += "  (" + std::to_string(row.players) + "/" + std::to_string(row.capacity) + "人)";
        canvas.text({r.left + 4, r.top, r.right, r.bottom}, text, line, kText, 14);
    }
    if (const gfx::Rect track = scrollTrack(); track.right > track.left) {
        canvas.fill(track, kScrollTrack);
        canvas.fill(scrollThumb(), kScrollThumb);
    }
    if (m_waiting) {
        const gfx::Rect box{w / 2 - 120, h / 2 - 30, w / 2 + 120, h / 2 + 30};
        canvas.fill(box, 0xE0202020);
        canvas.text(box, "正在进入房间，请稍候…", mid, kLight, 16);
    }
}

// Returns true when the event is used up. A held thumb comes first, so moves and the release count
// wherever the pointer is; after that only presses matter, tried on the scroll bar, the quarters,
// the recent rooms and the rows in turn.
bool CityMapMovie::mouse(uint32_t msg, int32_t x, int32_t y)
{
    if (m_dragging && msg == window::MsgMouseMove) {
        const gfx::Rect track = scrollTrack(), thumb = scrollThumb();
        // The pixels the thumb can travel, which stand for lastFirstRow() rows: with 218 pixels
        // for 26 rows, a drag of 50 moves 5 rows. If the list stops overflowing during a drag this
        // is 0, and the test below prevents a division by zero.
        const int32_t room = (track.bottom - track.top) - (thumb.bottom - thumb.top);
        if (room > 0)
            scrollTo(static_cast<int64_t>(m_dragFirst) + int64_t(y - m_dragY) * int64_t(lastFirstRow()) / room);
        return true;
    }
    if (msg == window::MsgLButtonUp && m_dragging) {
        m_dragging = false;
        return true;
    }
    if (msg != window::MsgLButtonDown)
        return false;
    if (inside(scrollTrack(), x, y)) {
        const gfx::Rect thumb = scrollThumb();
        if (inside(thumb, x, y)) {
            // The drag is measured from this press and not from the last move, so rounding does
            // not add up along the way.
            m_dragging = true;
            m_dragY = y;
            m_dragFirst = m_firstRow;
        } else {
            const int64_t page = static_cast<int64_t>(visibleRows());
            scrollTo(static_cast<int64_t>(m_firstRow) + (y < thumb.top ? -page : page));
        }
        return true;
    }
    for (int q = 0; q < QuarterCount; ++q)
        if (inside(quarterRect(q), x, y)) {
            // The lake only raises its call. Another quarter becomes the open one and scrolls to
            // the top, but the old rows stay until a new getRoomList replaces them.
            if (q != Lake) {
                m_open = q;
                m_firstRow = 0;
                changed();
            }
            raise(kQuarters[q].call);
            return true;
        }
    for (size_t i = 0; i < m_recent.size() && i < size_t(kRecentRows); ++i)
        if (inside(recentRect(i), x, y) && m_recent[i].roomId >= 0) {
            // The wait sign is set before the raise, so a showWaitDlg made by the handler is not
            // overwritten afterwards.
            m_waiting = true;
            changed();
            raise("OnChooseRoom", {MovieValue::ofInt(m_recent[i].roomId)});
            return true;
        }
    for (size_t i = m_firstRow; i < m_rows.size(); ++i) {
        if (!isRowShown(i) || !inside(rowRect(i), x, y))
            continue;
        const Row& row = m_rows[i];
        // A room needs an id of 0 or more; other rows, titles included, need a path. A row with
        // neither raises nothing but still uses up the click.
        if (row.kind == Row::Room && row.roomId >= 0) {
            m_waiting = true;
            changed();
            raise("OnChooseRoom", {MovieValue::ofInt(row.roomId)});
        } else if (!row.path.empty()) {
            raise("OnChooseGame", {MovieValue::ofString(row.path)});
        }
        return true;
    }
    return false;
}

}

#pragma once
// Stand-in of the lobby's city map "CityMapRich.swf": the community as a
// map of four quarters (cards, mahjong, dice, the games square) by a lake,
// the player's figure and nickname, and the recently played rooms. A click
// on a quarter calls "onEnterPoker", "onEnterMj", "onEnterBar" or
// "onEnterGSquare" and the program answers with "getRoomList": its games
// and their rooms with the players in each, or the square's mini games. A
// click on a room calls "OnChooseRoom" (its id) and shows the wait sign
// until "showWaitDlg" false; a mini game calls "OnChooseGame" (its path);
// the lake "onClickWater". Also taken: "getPlayedRoom" (the recent rooms),
// "setDomain", "setHeadImg" (the figure's model), "setUserNick".
//
// Lists from the program are read with their sizes capped; anything that
// does not parse leaves the list empty.

#include "platform/gfx/GfxTypes.h"
#include "platform/movie/MovieStandIn.h"

#include <string>
#include <vector>

namespace platform::movie {

class CityMapMovie : public MovieStandIn {
public:
    enum Quarter { Poker, Mahjong, Dice, Square, Lake, QuarterCount };
    static constexpr size_t kMaxGames = 32;
    static constexpr size_t kMaxRooms = 256;
    static constexpr size_t kMaxRecent = 16;
    static constexpr int32_t kRowHeight = 24;
    static constexpr int32_t kTopBar = 48;
    static constexpr int32_t kPanelWidth = 360;

    // One line of the open quarter's list: a game's title, or something to choose.
    struct Row {
        enum Kind { Game, Room, MiniGame } kind = Room;
        std::string label;
        int32_t roomId = -1;   // rooms
        uint32_t players = 0;  // rooms: curNum
        uint32_t capacity = 0; // rooms: fullNum
        std::string path;      // games and mini games
    };
    struct Recent {
        std::string game;
        std::string room;
        int32_t roomId = -1;
    };

    bool reportsCreation() const override { return true; }
    MovieValue call(const std::string& name, const MovieArgs& args) override;
    void draw(MovieCanvas& canvas) override;
    bool mouse(uint32_t msg, int32_t x, int32_t y) override;
    // Over the list: scrolls it, three rows a notch. A list longer than the
    // panel shows a scroll bar at its right: a press on its track above or
    // below the thumb scrolls a page, the thumb follows a drag.
    bool wheel(int32_t x, int32_t y, int32_t delta) override;

    // The lists as read (also for tests and the fuzzer): false and empty when the XML does not parse.
    bool readRoomList(const std::string& xml);
    bool readPlayedRooms(const std::string& xml);

    const std::vector<Row>& rows() const { return m_rows; }
    const std::vector<Recent>& recent() const { return m_recent; }
    const std::string& nickname() const { return m_nickname; }
    int32_t headImage() const { return m_headImage; }
    int32_t domain() const { return m_domain; }
    bool isWaiting() const { return m_waiting; }
    int openQuarter() const { return m_open; }
    // Where things are, in movie pixels.
    gfx::Rect quarterRect(int quarter) const;
    gfx::Rect rowRect(size_t i) const;
    gfx::Rect recentRect(size_t i) const;
    // The row of a room, -1 when the open list has none.
    int rowOfRoom(int32_t roomId) const;
    // The list scrolled: the first row shown, and how many fit below it.
    size_t firstRow() const { return m_firstRow; }
    size_t visibleRows() const;
    bool isRowShown(size_t i) const { return i >= m_firstRow && i < m_firstRow + visibleRows(); }
    // The list's heading (the open quarter's name), above the rows wherever they are scrolled.
    gfx::Rect headingRect() const;
    // The scroll bar's track and thumb; empty while every row fits.
    static constexpr int32_t kScrollWidth = 14;
    gfx::Rect scrollTrack() const;
    gfx::Rect scrollThumb() const;

private:
    std::vector<Row> m_rows;
    std::vector<Recent> m_recent;
    std::string m_nickname;
    int32_t m_headImage = 0;
    int32_t m_domain = 0;
    int m_open = -1;
    bool m_waiting = false;
    size_t m_firstRow = 0;
    bool m_dragging = false; // the thumb held
    int32_t m_dragY = 0;
    size_t m_dragFirst = 0;

    int32_t listTop() const;
    size_t lastFirstRow() const;
    bool scrollTo(int64_t first);
};

}

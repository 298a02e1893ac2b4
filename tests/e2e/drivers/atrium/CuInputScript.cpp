#include "CuInputScript.h"

#include "atrium/app/CMainFrame.h"
#include "atrium/app/CuCityView.h"
#include "atrium/app/CuMJRoomView.h"
#include "platform/movie/CityMapMovie.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace platform::window;
using platform::movie::CityMapMovie;

namespace {

// A point of the room in the frame's client coordinates.
void tellPoint(CuMJRoomView& room, int32_t x, int32_t y)
{
    const WindowRect r = room.rectInTopLevel();
    std::fprintf(stderr, "atrium script: at %d %d\n", r.left + x, r.top + y);
}

platform::gfx::Vec3 s_toldEye;

void tellCamera(CuMJRoomView& room)
{
    s_toldEye = room.camera().eye();
    const platform::gfx::Vec3 at = room.camera().lookAt();
    std::fprintf(stderr, "atrium script: camera %.3f %.3f %.3f %.3f\n", s_toldEye.x, s_toldEye.z, at.x, at.z);
}

}

bool runInputStep(CMainFrame& frame, const std::string& verb, const std::string& arg, bool& failed, bool& handled)
{
    handled = true;
    CuMJRoomView& room = frame.roomView();
    if (verb == "aim") {
        const uint32_t n = static_cast<uint32_t>(std::atoi(arg.c_str()));
        const uint32_t perTable = room.tableCount() ? room.tableSet(0).chairCount() : 0;
        if (!perTable || room.isFlyingIn())
            return false;
        const size_t table = n / perTable;
        const uint32_t chair = n % perTable;
        failed = table >= room.tableCount();
        const int64_t chairId = failed ? -1 : room.tableSet(table).chairLocationId(chair);
        if (chairId < 0)
            return false;
        static int64_t aimed = -1;
        if (aimed != chairId) {
            room.focusTable(static_cast<uint32_t>(chairId));
            aimed = chairId;
            return false;
        }
        // Pressed on an idle room, as a player finds it.
        if (room.needsDrawing() || room.isClockRunning())
            return false;
        int32_t x = 0, y = 0;
        int pickedTable = -1, pickedChair = -1;
        if (!room.chairScreenPoint(table, chair, x, y) || !room.pickChair(x, y, pickedTable, pickedChair)
            || pickedTable != static_cast<int>(table) || pickedChair != static_cast<int>(chair)) {
            failed = true;
            return false;
        }
        tellPoint(room, x, y);
        std::fprintf(stderr, "atrium script: chair %lld\n", static_cast<long long>(chairId));
        return true;
    }
    if (verb == "where" && arg == "list") {
        // The city map's open list: a point of it, its scroll track below the
        // thumb, and the panel's band of recent rooms and heading.
        CuCityView& city = frame.cityView();
        platform::movie::CityMapMovie* map = city.cityMap();
        if (!city.isVisible() || !map || map->rows().empty())
            return false;
        const WindowRect at = city.rectInTopLevel();
        const platform::gfx::Rect row = map->rowRect(map->firstRow()), track = map->scrollTrack(),
                                  thumb = map->scrollThumb(), heading = map->headingRect();
        std::fprintf(stderr, "atrium script: at %d %d\n", at.left + (row.left + row.right) / 2, at.top + row.bottom + 40);
        std::fprintf(stderr, "atrium script: at %d %d\n", at.left + (track.left + track.right) / 2,
                     at.top + (thumb.bottom + track.bottom) / 2);
        std::fprintf(stderr, "atrium script: band %d %d %d %d\n", at.left + map->width() - CityMapMovie::kPanelWidth,
                     at.top + CityMapMovie::kTopBar, at.left + map->width(), at.top + heading.bottom);
        std::fprintf(stderr, "atrium script: track %d %d %d %d\n", at.left + track.left, at.top + track.top,
                     at.left + track.right, at.top + track.bottom);
        return true;
    }
    if (verb == "where" && arg == "floor") {
        // A point of the floor in the room's left middle, no chair under it.
        const WindowRect r = room.clientRect();
        if (!room.isVisible() || room.isFlyingIn())
            return false;
        for (int32_t y = r.height() / 3; y < 2 * r.height() / 3; y += 8)
            for (int32_t x = r.width() / 5; x < r.width() / 2; x += 8) {
                int table = -1, chair = -1;
                if (!room.pickChair(x, y, table, chair) && !room.pickChair(x + 12, y, table, chair)
                    && !room.pickChair(x, y + 12, table, chair)) {
                    tellPoint(room, x, y);
                    return true;
                }
            }
        failed = true;
        return false;
    }
    if (verb == "where" && arg == "room") {
        // The room's corner in the frame's client area, and its size.
        if (!room.isVisible())
            return false;
        const WindowRect r = room.rectInTopLevel();
        std::fprintf(stderr, "atrium script: room %d %d %d %d\n", r.left, r.top, r.width(), r.height());
        return true;
    }
    if (verb == "aim-top") {
        // The camera drawn back a few pixels' drag at a time, as the player
        // drags the floor, until a chair shows in the room's top strip (y 6
        // to 14), clear of the up button and the panes; tell where.
        if (!room.isVisible() || room.isFlyingIn() || room.tableCount() == 0)
            return false;
        const WindowRect r = room.clientRect();
        const WindowRect up = room.moveButton(CuMJRoomView::MoveUp).windowRect();
        for (int step = 0; step < 400; ++step) {
            for (size_t t = 0; t < room.tableCount(); ++t)
                for (uint32_t c = 0; c < room.tableSet(t).chairCount(); ++c) {
                    int32_t x = 0, y = 0;
                    int table = -1, chair = -1;
                    room.worldToScreen(room.tableSet(t).chair(c).getPosition(), x, y);
                    if (y < 6 || y > 14 || x < 40 || x > r.width() - 320 || (x > up.left - 20 && x < up.right + 20))
                        continue;
                    // Where the chair is hit, a little around its foot point.
                    for (int32_t dy = -4; dy <= 4; ++dy)
                        if (y + dy >= 6 && y + dy <= 14 && room.pickChair(x, y + dy, table, chair) && table == static_cast<int>(t)
                            && chair == static_cast<int>(c)) {
                            tellPoint(room, x, y + dy);
                            return true;
                        }
                }
            const float z = room.camera().eye().z;
            room.moveCamera({0, 0, -3.0f / 70.0f});
            if (room.camera().eye().z == z)
                break; // at the room's end
        }
        std::fprintf(stderr, "atrium script: no chair in the top strip\n");
        failed = true;
        return false;
    }
    if (verb == "aim-band") {
        // The camera brought on a few pixels' drag at a time, as the player
        // drags the floor, until a chair's seat shows in the band above the
        // bar where nothing of the bar is drawn; tell where, and where a chair
        // shows clear of the bar and the panes, once the room is drawn and
        // its clock rests, as a player finds it.
        static std::string found;
        if (!found.empty()) {
            if (room.needsDrawing() || room.isClockRunning())
                return false;
            std::fputs(found.c_str(), stderr);
            found.clear();
            return true;
        }
        if (!room.isVisible() || room.isFlyingIn() || room.tableCount() == 0)
            return false;
        const WindowRect r = room.clientRect();
        const WindowRect down = room.moveButton(CuMJRoomView::MoveDown).windowRect();
        const int32_t barTop = room.ctrlBar().windowRect().top, top = barTop + 2, bottom = barTop + 26;
        auto tellChair = [&](size_t t, uint32_t c, int32_t x, int32_t y) {
            const WindowRect at = room.rectInTopLevel();
            found += "atrium script: at " + std::to_string(at.left + x) + " " + std::to_string(at.top + y) + "\n";
            found += "atrium script: chair " + std::to_string(room.tableSet(t).chairLocationId(c)) + "\n";
        };
        for (int step = 0; step < 400; ++step) {
            for (size_t t = 0; t < room.tableCount(); ++t)
                for (uint32_t c = 0; c < room.tableSet(t).chairCount(); ++c) {
                    platform::gfx::Vec3 seat = room.tableSet(t).chair(c).getPosition();
                    seat.y += 0.45f;
                    int32_t x = 0, y = 0;
                    int table = -1, chair = -1;
                    room.worldToScreen(seat, x, y);
                    if (y < top - 4 || y > bottom + 4 || x < CuMJRoomMiniMapView::kWidth + 10
                        || x > r.width() - CuMJRoomView::kBulletinWidth - 10 || (x > down.left - 10 && x < down.right + 10))
                        continue;
                    for (int32_t dy = -4; dy <= 4; ++dy)
                        if (y + dy >= top && y + dy <= bottom && room.pickChair(x, y + dy, table, chair)
                            && table == static_cast<int>(t) && chair == static_cast<int>(c)) {
                            tellChair(t, c, x, y + dy);
                            // The other chair: where a press takes it, higher up.
                            for (size_t t2 = 0; t2 < room.tableCount(); ++t2)
                                for (uint32_t c2 = 0; c2 < room.tableSet(t2).chairCount(); ++c2) {
                                    int32_t x2 = 0, y2 = 0;
                                    if (room.chairScreenPoint(t2, c2, x2, y2) && y2 > 40 && y2 < top - 40
                                        && room.pickChair(x2, y2, table, chair) && table == static_cast<int>(t2)
                                        && chair == static_cast<int>(c2)) {
                                        tellChair(t2, c2, x2, y2);
                                        return false; // told once the room rests
                                    }
                                }
                            failed = true;
                            return false;
                        }
                }
            const float z = room.camera().eye().z;
            room.moveCamera({0, 0, 3.0f / 70.0f});
            if (room.camera().eye().z == z)
                break; // at the room's end
        }
        std::fprintf(stderr, "atrium script: no chair in the band above the bar\n");
        failed = true;
        return false;
    }
    if (verb == "where" && arg == "tabs") {
        // The middle of each tab of the player list, in its pane's client
        // coordinates, once the pane shows and its tabs are drawn (a tab is
        // as wide as its label then).
        CuUserListView& list = room.userList();
        if (!room.isVisible() || !list.isVisible() || list.tabs().isInvalid() || list.topLevel()->isMinimized())
            return false;
        for (int32_t i = 0; i < list.tabs().tabCount(); ++i) {
            const WindowRect tabs = list.tabs().rectInTopLevel(), t = list.tabs().tabRect(i);
            std::fprintf(stderr, "atrium script: tab %d %d\n", tabs.left + (t.left + t.right) / 2,
                         tabs.top + (t.top + t.bottom) / 2);
        }
        return true;
    }
    if (verb == "tell-room") {
        // What the player's presses could have changed in the room.
        std::fprintf(stderr, "atrium script: room state chat %d tab %d seat %u\n", room.isChatVisible() ? 1 : 0,
                     static_cast<int>(room.userList().currentTab()), room.pendingChair() ? room.pendingChair() : room.ownChair());
        return true;
    }
    if (verb == "wait-seat") {
        room.onInput();
        const uint32_t seat = room.pendingChair() ? room.pendingChair() : room.ownChair();
        if (!seat)
            return false;
        std::fprintf(stderr, "atrium script: seat %u\n", seat);
        return true;
    }
    if (verb == "where") {
        failed = arg != "exit" && arg != "up" && arg != "right" && arg != "show-chat" && arg != "show-list";
        if (failed || !room.isVisible())
            return false;
        if (arg == "up" || arg == "right") {
            // Once the room stands still: the camera where the hold begins.
            if (room.isFlyingIn() || room.needsDrawing() || room.isClockRunning())
                return false;
            tellCamera(room);
        }
        const Window& button = arg == "up"      ? static_cast<Window&>(room.moveButton(CuMJRoomView::MoveUp))
                               : arg == "right" ? static_cast<Window&>(room.moveButton(CuMJRoomView::MoveRight))
                               : arg == "exit"  ? room.ctrlBar().button(CuHallCtrlBarDlg::Exit)
                               : arg == "show-list" ? room.ctrlBar().button(CuHallCtrlBarDlg::ShowList)
                                                : room.ctrlBar().button(CuHallCtrlBarDlg::ShowChat);
        const WindowRect b = button.rectInTopLevel();
        const WindowRect r = room.rectInTopLevel();
        tellPoint(room, (b.left + b.right) / 2 - r.left, (b.top + b.bottom) / 2 - r.top);
        return true;
    }
    if (verb == "wait-camera") {
        // Until the camera has moved and stands still again.
        const platform::gfx::Vec3 eye = room.camera().eye();
        if ((eye.z == s_toldEye.z && eye.x == s_toldEye.x) || room.isClockRunning() || room.needsDrawing())
            return false;
        tellCamera(room);
        return true;
    }
    handled = false;
    return false;
}

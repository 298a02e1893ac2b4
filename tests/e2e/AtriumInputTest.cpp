// The lobby's input as a new player meets it, pressed with real X input
// (XTEST) under Xvfb, bare and under openbox: a tap of a few milliseconds on a
// chair of the 3D room seats the player; after the game window he was seated
// into is closed, one press on the room bar's "离开" takes him back to the
// city map; the first click on the login window after another program was
// in front is taken; after the wrong-password box the player types on
// without clicking anywhere; and a name and password typed at full speed
// arrive whole. The room's panes are tool windows the player
// moves (and sizes the list, never the chat), a chair in the room's top strip
// takes a tap where one seen through the band above the control bar takes
// none, the right move button follows the player list, a pane closed
// from the window manager comes back with one press on the bar, and a press
// on the bar or the pane's close right after a click in the pane is taken.
// The player list is never maximised and is titled after the tab it shows;
// the exit lottery offers no close, draws its own untitled caption and
// moves by it, and the lobby takes no press while it is up. The pointer's
// shape follows the window it is over. The room's "离开" takes the player to
// the city map in every game however late the chair's answer or its game
// client comes, and nothing of that game is left. A quick change of chair
// seats the player at the chair pressed last with one table in front, and the
// room's 离开 then leaves that table's program hidden for the next seat. The
// pictures are kept in the run folder (input-*.ppm).
#include "AtriumRun.h"
#include "XPlayer.h"
#include "XCursorImage.h"

#include <gtest/gtest.h>

#include "BoxCaption.h" // after gtest: Xlib's macros
#include "OwnDisplay.h"
#include "XTopLevels.h"

#include "atrium/commands/LobbyCommands.h"
#include "atrium/commands/LocationListCommands.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/messaging/CzMsgChannel.h"
#include "platform/os/Net.h"

#include <csignal>
#include <fstream>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <thread>

namespace {

using namespace e2e;

class AtriumInput : public AtriumProcess {
protected:
    // The demo player logged in, on the city map.
    static inline const std::string kToTheCity = "wait-view 1;name demo;password demo-pass1;click login;wait-view 3;";

    void SetUp() override
    {
        AtriumProcess::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(m_x.ok()) << "no X display";
    }

    void TearDown() override
    {
        for (pid_t pid : m_running) {
            platform::os::terminate(pid);
            if (platform::os::waitExit(pid, 10000) == -1)
                ::kill(pid, SIGKILL), platform::os::waitExit(pid, 10000);
        }
    }

    // atrium in the run folder with the script; message boxes shown to the
    // player unless autoBoxes (then answered and logged).
    pid_t start(const std::string& script, bool autoBoxes = true)
    {
        ::setenv("ATRIUM_TEST_SCRIPT", script.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", m_config.c_str(), 1);
        if (autoBoxes)
            ::setenv("ATRIUM_MSGBOX", "auto", 1);
        else
            ::unsetenv("ATRIUM_MSGBOX");
        const pid_t pid = platform::os::spawn("/bin/sh",
                                              {"/bin/sh", "-c", "cd \"$1\" && exec \"$0\" >\"$2\" 2>&1", ATRIUM_PATH,
                                               m_dir.path().string(), m_dir.file("atrium.log")},
                                              {});
        ::unsetenv("ATRIUM_TEST_SCRIPT");
        ::setenv("ATRIUM_MSGBOX", "auto", 1);
        if (pid > 0)
            m_running.push_back(pid);
        return pid;
    }
    int finish(pid_t pid)
    {
        const int code = platform::os::waitExit(pid, 120000);
        if (code != -1)
            m_running.erase(std::remove(m_running.begin(), m_running.end(), pid), m_running.end());
        return code;
    }
    std::string log() { return readAll(m_dir.file("atrium.log")); }
    static size_t count(const std::string& all, const std::string& text)
    {
        size_t found = 0;
        for (size_t at = 0; (at = all.find(text, at)) != std::string::npos; at += text.size())
            ++found;
        return found;
    }
    // Until the log holds text n times (false once a script step failed).
    bool logged(const std::string& text, size_t n = 1)
    {
        return XPlayer::waitFor([&] {
            const std::string all = log();
            return count(all, text) >= n || all.find("atrium script: step") != std::string::npos;
        }, 180000) && count(log(), text) >= n;
    }
    // The n-th (from 1) point the script told, in the frame's client coordinates.
    bool toldPoint(size_t n, int& x, int& y)
    {
        const std::string all = log();
        size_t at = std::string::npos;
        for (size_t i = 0; i < n; ++i)
            if ((at = all.find("atrium script: at ", at == std::string::npos ? 0 : at + 1)) == std::string::npos)
                return false;
        return std::sscanf(all.c_str() + at, "atrium script: at %d %d", &x, &y) == 2;
    }
    // The exit lottery's window, once it shows (0 if it never does): the
    // window of its size.
    ::Window exitLottery(xtest::XTopLevels& top)
    {
        ::Window lottery = 0;
        XPlayer::waitFor([&] {
            for (::Window w : top.stacking()) {
                const xtest::XTopLevels::Geometry g = top.geometry(w);
                if (top.viewable(w) && g.w == 758 && g.h == 528)
                    lottery = w;
            }
            return lottery != 0;
        });
        return lottery;
    }
    // The lobby's main window after login (its title names the community).
    XPlayer::Area mainWindow()
    {
        XPlayer::Area a;
        EXPECT_TRUE(m_x.waitWindowTitledWith("Orvane社区 ", a)) << m_x.titles();
        return a;
    }
    // A room pane and the place of its button on the control bar, in the
    // frame's client coordinates.
    struct RoomPane {
        const char* name;
        const char* title;
        int x, y;
    };
    // The demo player in room 1001 (the script's steps after it: then), and
    // the places of the two panes' bar buttons as the script told them;
    // empty when the lobby did not get there.
    std::vector<RoomPane> enterRoomWithPanes(pid_t& atrium,
                                             const std::string& then = "sleep 29000;sleep 29000;sleep 29000")
    {
        atrium = start(kToTheCity + "room 1001;wait-view 5;where show-chat;where show-list;" + then);
        int chatX = 0, chatY = 0, listX = 0, listY = 0;
        if (!logged("atrium script: where done", 2) || !toldPoint(1, chatX, chatY) || !toldPoint(2, listX, listY))
            return {};
        return {{"chat", "游戏聊天", chatX, chatY}, {"player list", "玩家列表", listX, listY}};
    }
    // The room's corner in the frame's client area and its size, as the script told them.
    bool toldRoom(int& left, int& top, int& width, int& height)
    {
        const std::string all = log();
        for (size_t at = all.find("atrium script: room "); at != std::string::npos;
             at = all.find("atrium script: room ", at + 1))
            if (std::sscanf(all.c_str() + at, "atrium script: room %d %d %d %d", &left, &top, &width, &height) == 4)
                return true;
        return false;
    }
    // The number the script told after "atrium script: WHAT " the n-th time (from 1).
    bool toldNumber(const std::string& what, size_t n, long long& out)
    {
        const std::string all = log(), key = "atrium script: " + what + " ";
        size_t at = std::string::npos;
        for (size_t i = 0; i < n; ++i)
            if ((at = all.find(key, at == std::string::npos ? 0 : at + 1)) == std::string::npos)
                return false;
        return std::sscanf(all.c_str() + at + key.size(), "%lld", &out) == 1;
    }
    // The welcome's system message, which may show over the room, closed as the player closes it.
    void closeSystemMessage()
    {
        XPlayer::Area message;
        if (m_x.find("系统消息", message))
            m_x.close(message);
    }
    // An account made as the operator makes one (the password on standard input).
    bool addAccount(const std::string& name, const std::string& password)
    {
        m_dir.write("new-account", password + "\n");
        const pid_t pid = platform::os::spawn("/bin/sh",
                                              {"/bin/sh", "-c", "exec \"$0\" --add-user \"$1\" --database \"$2\" <\"$3\"",
                                               LOBBYD_PATH, name, m_dir.file("lobbyd.db"), m_dir.file("new-account")},
                                              {});
        return pid > 0 && platform::os::waitExit(pid, 60000) == 0;
    }
    // Types text as a hurried player does: every third character first
    // mistyped and taken back with Backspace. The keys struck (Shift not
    // counted).
    size_t typeWithSlips(const std::string& text)
    {
        size_t keys = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            if (i % 3 == 1) {
                m_x.type(text[i] == 'q' ? "w" : "q");
                m_x.key(XK_BackSpace);
                keys += 2;
            }
            m_x.type(text.substr(i, 1));
            ++keys;
        }
        return keys;
    }
    // The script's wait-file step goes on.
    void letGoOn(const std::string& path) { std::ofstream(path) << "go\n"; }
    Picture shot(const XPlayer::Area& a, const std::string& name)
    {
        const Picture p = m_x.picture(a);
        writePpm(m_dir.file(name), p);
        return p;
    }

    XPlayer m_x;
    std::vector<pid_t> m_running;
};

// A chair tapped for 3 ms on the idle room seats the player and starts the
// landlord client; the client's window closed, the lobby has the keyboard
// again (nobody else gives it back without a window manager), and one tap
// on "离开" leaves.
TEST_F(AtriumInput, ShortTapsSeatThePlayerAndLeaveAfterTheGameWindowCloses)
{
    const pid_t atrium = start(kToTheCity + "room 1001;"
                               "wait-view 5;aim 4;wait-game;where exit;wait-view 3;quit");
    ASSERT_TRUE(logged("atrium script: aim done")) << log();
    int x = 0, y = 0;
    ASSERT_TRUE(toldPoint(1, x, y)) << log();
    const XPlayer::Area main = mainWindow();
    // The room is drawn: not one colour over its middle (looked at until it is).
    Picture room;
    EXPECT_TRUE(XPlayer::waitFor([&] {
        room = m_x.picture(main);
        return room.count(0, 0, room.width, room.height, isDark) > 1000u;
    })) << "the room is drawn";
    writePpm(m_dir.file("input-room.ppm"), room);
    m_x.shortClick(main.x + x, main.y + y);
    ASSERT_TRUE(logged("atrium script: wait-game done")) << "the tap on the chair was lost\n" << log();

    // The game window comes; the player closes it.
    XPlayer::Area game;
    ASSERT_TRUE(m_x.waitWindow("斗地主", game)) << m_x.titles() << log();
    shot(game, "input-game.ppm");
    m_x.close(game);
    XPlayer::Area gone;
    ASSERT_TRUE(XPlayer::waitFor([&] { return !m_x.find("斗地主", gone); })) << "the game window closes";
    // The keyboard, and the active window, back with the lobby the player came from.
    xtest::XTopLevels top;
    ASSERT_TRUE(top.ok());
    EXPECT_TRUE(XPlayer::waitFor([&] { return xstacking::active(top.display()) == main.window; }))
        << "the lobby has the keyboard again; it is with " << xstacking::active(top.display());

    ASSERT_TRUE(logged("atrium script: where done")) << log();
    ASSERT_TRUE(toldPoint(2, x, y)) << log();
    const XPlayer::Area back = mainWindow();
    m_x.shortClick(back.x + x, back.y + y);
    EXPECT_EQ(finish(atrium), 0) << "one press on 离开 leaves the room\n" << log();
    EXPECT_EQ(count(log(), "atrium script: wait-view done"), 4u) << log();
}

// The up move button held for one second with real X input: the camera goes
// a step of 0.48 towards +z every frame of the lobby's 20 a second, not one
// step for the whole press. The frames a loaded machine runs in that second
// may be fewer; they are never more than 20 and the release adds none.
TEST_F(AtriumInput, AHeldMoveButtonMovesTheCameraEveryFrame)
{
    const pid_t atrium = start(kToTheCity + "room 1001;"
                               "wait-view 5;where up;wait-camera;quit");
    ASSERT_TRUE(logged("atrium script: where done")) << log();
    int x = 0, y = 0;
    ASSERT_TRUE(toldPoint(1, x, y)) << log();
    const XPlayer::Area main = mainWindow();
    m_x.shortClick(main.x + x, main.y + y, 1000); // the hold itself
    ASSERT_TRUE(logged("atrium script: wait-camera done")) << log();
    float eye[2][4] = {};
    const std::string all = log();
    size_t at = 0;
    for (auto& e : eye) {
        at = all.find("atrium script: camera ", at);
        ASSERT_NE(at, std::string::npos) << all;
        ASSERT_EQ(std::sscanf(all.c_str() + at, "atrium script: camera %f %f %f %f", &e[0], &e[1], &e[2], &e[3]), 4);
        ++at;
    }
    const float moved = eye[1][1] - eye[0][1];
    EXPECT_FLOAT_EQ(eye[1][0], eye[0][0]) << "straight ahead";
    EXPECT_NEAR(eye[1][3] - eye[0][3], moved, 1e-3f) << "eye and look-at together";
    const float steps = moved / 0.48f;
    EXPECT_NEAR(steps, std::round(steps), 1e-2f) << moved;
    // A sanitized lobby on a machine loaded twice over runs as few as two
    // frames in that second; one step would be the press alone.
    EXPECT_GE(steps, 2.0f) << "more than one step for a held button: " << moved;
    EXPECT_LE(steps, 21.0f) << moved;
    std::printf("held one second: %.2f along z, %.0f steps\n", moved, steps);
    EXPECT_EQ(finish(atrium), 0) << log();
}

// The pointer in the room: the hand over a chair, the arrow over the floor,
// as the X server shows it.
TEST_F(AtriumInput, TheHandShowsOverAChairAndTheArrowOverTheFloor)
{
    start(kToTheCity + "room 1001;"
          "wait-view 5;aim 4;where floor;sleep 29000;sleep 29000");
    ASSERT_TRUE(logged("atrium script: where done")) << log();
    int chairX = 0, chairY = 0, floorX = 0, floorY = 0;
    ASSERT_TRUE(toldPoint(1, chairX, chairY)) << log();
    ASSERT_TRUE(toldPoint(2, floorX, floorY)) << log();
    const XPlayer::Area main = mainWindow();
    const xcursor::Image hand = xcursor::fontShape(m_x.display(), XC_hand2),
                         arrow = xcursor::fontShape(m_x.display(), XC_left_ptr);
    ASSERT_NE(hand, arrow);
    const struct {
        const char* name;
        int x, y;
        const xcursor::Image& shows;
    } rows[] = {
        {"over the chair", chairX, chairY, hand},
        {"over the floor", floorX, floorY, arrow},
        {"over the chair again", chairX, chairY, hand},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Two steps, as a hand moves: the lobby hears motion inside its window.
        m_x.moveTo(main.x + row.x + 3, main.y + row.y + 3);
        m_x.moveTo(main.x + row.x, main.y + row.y);
        EXPECT_TRUE(XPlayer::waitFor([&] { return xcursor::current(m_x.display()) == row.shows; }, 30000));
    }
}

// Another program's window over the room's player list and gone again: the
// whole pane is drawn again as it was, the strip right of its tabs too. And
// the list shown again (the room left and entered again) over what lay there:
// drawn whole, nothing of the other picture stays in it.
TEST_F(AtriumInput, ThePlayerListIsDrawnWholeAgainWhenUncoveredOrShownAgain)
{
    // The room is left once the covered pane has been looked at, however long that takes.
    const std::string looked = m_dir.file("list-looked-at");
    start(kToTheCity + "room 1001;wait-view 5;wait-file " + looked
          + ";leave-room;wait-view 3;sleep 4000;room 1001;wait-view 5;sleep 29000;sleep 29000");
    ASSERT_TRUE(logged("atrium script: wait-view done", 3)) << log();
    XPlayer::Area list;
    ASSERT_TRUE(m_x.waitWindow("玩家列表", list)) << m_x.titles();
    // The tabs' row, which no refresh of the list changes.
    const int band = 2 + 22;
    auto bandOf = [&](const Picture& p) {
        std::vector<uint32_t> out;
        for (int y = 0; y < band; ++y)
            for (int x = 0; x < list.width; ++x)
                out.push_back(p.at(uint32_t(x), uint32_t(y)));
        return out;
    };
    // Drawn and still: two looks a moment apart agree.
    std::vector<uint32_t> before;
    ASSERT_TRUE(XPlayer::waitFor([&] {
        const std::vector<uint32_t> now = bandOf(m_x.picture(list));
        const bool still = now == before && std::count(now.begin(), now.end(), 0u) < now.size() / 2;
        before = now;
        return still;
    }));
    // A window over the right part of the pane's top, as a game window's corner lies there.
    XPlayer::Area corner = list;
    corner.x += list.width / 2, corner.width -= list.width / 2, corner.height = band + 30;
    constexpr uint32_t kMagenta = 0xFF00FF;
    ASSERT_TRUE(m_x.cover(corner, kMagenta));
    m_x.uncover();
    size_t differ = 0;
    EXPECT_TRUE(XPlayer::waitFor([&] {
        const std::vector<uint32_t> now = bandOf(shot(list, "input-list.ppm"));
        differ = 0;
        for (size_t i = 0; i < now.size(); ++i)
            differ += now[i] != before[i];
        return differ == 0;
    }, 10000)) << differ << " pixels of the tabs' row are not drawn again (input-list.ppm)";
    letGoOn(looked);

    // Out of the room the list goes, the city map shows where it was; back in
    // the room the list shows again over the map, whole.
    ASSERT_TRUE(logged("atrium script: leave-room done")) << log();
    ASSERT_TRUE(logged("atrium script: wait-view done", 5)) << log();
    XPlayer::Area again;
    ASSERT_TRUE(m_x.waitWindow("玩家列表", again)) << m_x.titles();
    ASSERT_EQ(again.width, list.width);
    EXPECT_TRUE(XPlayer::waitFor([&] {
        const std::vector<uint32_t> now = bandOf(shot(again, "input-list-again.ppm"));
        differ = 0;
        for (size_t i = 0; i < now.size(); ++i)
            differ += now[i] != before[i];
        return differ == 0;
    }, 10000)) << differ << " pixels of the tabs' row are not drawn (input-list-again.ppm)";
}

// The mahjong hall's list, longer than the panel: a scroll bar shows beside
// it; the wheel scrolls the rooms under their heading, which stays where it
// is, clear of the recent rooms; a press on the track below the thumb pages
// down, the thumb going with it.
TEST_F(AtriumInput, TheHallsLongListScrollsUnderItsHeadingWithAScrollBar)
{
    start(kToTheCity + "map MJ;where list;"
          "sleep 29000;sleep 29000");
    ASSERT_TRUE(logged("atrium script: where done")) << log();
    int listX = 0, listY = 0, trackX = 0, trackY = 0;
    ASSERT_TRUE(toldPoint(1, listX, listY)) << log();
    ASSERT_TRUE(toldPoint(2, trackX, trackY)) << log();
    int band[4] = {}, track[4] = {};
    const std::string all = log();
    ASSERT_EQ(std::sscanf(all.c_str() + all.find("atrium script: band "), "atrium script: band %d %d %d %d", &band[0],
                          &band[1], &band[2], &band[3]), 4) << all;
    ASSERT_EQ(std::sscanf(all.c_str() + all.find("atrium script: track "), "atrium script: track %d %d %d %d",
                          &track[0], &track[1], &track[2], &track[3]), 4) << all;
    const XPlayer::Area main = mainWindow();
    auto pixels = [](const Picture& p, const int r[4]) {
        std::vector<uint32_t> out;
        for (int y = r[1]; y < r[3]; ++y)
            for (int x = r[0]; x < r[2]; ++x)
                out.push_back(p.at(uint32_t(x), uint32_t(y)));
        return out;
    };
    const int listArea[4] = {band[0], band[3], track[0], track[3]};
    // The thumb's top row in the track, -1 while no thumb shows.
    auto thumbTop = [&](const Picture& p) {
        for (int y = track[1]; y < track[3]; ++y)
            for (int x = track[0]; x < track[2]; ++x)
                if (p.at(uint32_t(x), uint32_t(y)) == 0x7A7466)
                    return y;
        return -1;
    };
    Picture first;
    ASSERT_TRUE(XPlayer::waitFor([&] {
        first = m_x.picture(main);
        return thumbTop(first) == track[1];
    })) << "a scroll bar beside the list, its thumb at the top";
    writePpm(m_dir.file("input-list-top.ppm"), first);

    m_x.shortClick(main.x + trackX, main.y + trackY, 20);
    Picture paged;
    ASSERT_TRUE(XPlayer::waitFor([&] {
        paged = m_x.picture(main);
        return thumbTop(paged) > track[1];
    })) << "a press on the track below the thumb pages down";
    writePpm(m_dir.file("input-list-paged.ppm"), paged);
    EXPECT_TRUE(pixels(paged, listArea) != pixels(first, listArea)) << "the rooms scrolled";
    EXPECT_TRUE(pixels(paged, band) == pixels(first, band)) << "the recent rooms and the heading stay as they were";

    m_x.wheel(main.x + listX, main.y + listY, -10);
    EXPECT_TRUE(XPlayer::waitFor([&] {
        const Picture p = m_x.picture(main);
        return thumbTop(p) == track[1];
    })) << "the wheel brings the list back to its top";
}

// The login window opens in the middle of the screen, whatever its size:
// its corner (the window manager's frame where one runs) at
// ((width - 606) / 2, (height - 407) / 2).
TEST_F(AtriumInput, TheLoginWindowOpensInTheMiddleOfTheScreen)
{
    struct Screen {
        int width, height;
    };
    const Screen screens[] = {{1600, 1200}, {1280, 1024}};
    for (const Screen& s : screens) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        e2e::OwnDisplay display;
        ASSERT_TRUE(display.start(s.width, s.height)) << "no display of that size";
        const pid_t atrium = start("wait-view 1;wait-login-page;sleep 29000;sleep 29000");
        ASSERT_TRUE(logged("atrium script: wait-login-page done")) << log();
        xtest::XTopLevels x;
        ASSERT_TRUE(x.ok());
        ASSERT_EQ(DisplayWidth(x.display(), DefaultScreen(x.display())), s.width);
        ::Window login = 0;
        EXPECT_TRUE(XPlayer::waitFor([&] { return (login = x.byTitle("Orvane社区登录")) && x.viewable(login); }, 60000))
            << "the login window never showed";
        if (login) {
            const xtest::XTopLevels::Geometry at = x.geometry(login);
            EXPECT_EQ(at.x, (s.width - 606) / 2) << at;
            EXPECT_EQ(at.y, (s.height - 407) / 2) << at;
        }
        platform::os::terminate(atrium);
        EXPECT_GE(finish(atrium), 0);
        std::filesystem::remove(m_dir.file("atrium.log"));
    }
}

// Another program in front: the first click on the lobby's login window
// (here "免费注册") is taken, not swallowed by its coming to the front.
TEST_F(AtriumInput, TheFirstClickAfterTheWindowComesToTheFrontIsTaken)
{
    start("wait-view 1;wait-login-page;sleep 29000;sleep 29000");
    ASSERT_TRUE(logged("atrium script: wait-login-page done")) << log();
    XPlayer::Area login;
    ASSERT_TRUE(m_x.waitWindow("Orvane社区登录", login)) << m_x.titles();
    m_x.turnAway();
    ASSERT_TRUE(XPlayer::waitFor([&] { return m_x.awayHasFocus(); }, 10000)) << "the other window in front";
    shot(login, "input-login-behind.ppm");
    m_x.shortClick(login.x + 461, login.y + 386);
    XPlayer::Area reg;
    EXPECT_TRUE(XPlayer::waitFor([&] { return m_x.find("注册", reg); }, 10000))
        << "one click opens the registration page\n" << m_x.titles();
}

// A wrong password told, the box closed: the keys typed next reach the
// login window's password field with no click in between. Asked and closed
// with the keyboard, then with the mouse.
TEST_F(AtriumInput, AfterTheWrongPasswordBoxTheLoginWindowHasTheKeyboard)
{
    start("wait-view 1;wait-login-page;sleep 29000;sleep 29000", false);
    ASSERT_TRUE(logged("atrium script: wait-login-page done")) << log();
    XPlayer::Area login;
    ASSERT_TRUE(m_x.waitWindow("Orvane社区登录", login)) << m_x.titles();
    auto stars = [&] {
        const Picture p = m_x.picture(login);
        return p.count(378, 350, 522, 366, isDark);
    };
    // The box: owned by the login window, so it shows its title.
    XPlayer::Area box;
    auto boxShows = [&] {
        return m_x.find([](const std::string& t) { return t == "Orvane社区登录"; }, box,
                        [&](const XPlayer::Area& a) { return a.window != login.window; });
    };
    m_x.focus(login); // as the player's first click gives it
    m_x.click(login.x + 120, login.y + 357);
    ASSERT_TRUE(m_x.typeSeen(login, "demo"));
    // To the password field with Tab: a click there would race the window
    // manager, which passes it on only after the keys struck right behind it.
    m_x.key(XK_Tab);
    ASSERT_TRUE(m_x.typeSeen(login, "wrong1"));
    for (const bool mouse : {false, true}) {
        SCOPED_TRACE(mouse ? "with the mouse" : "with the keyboard");
        // The field draws the typed keys over a few frames: looked at until it shows them.
        size_t typed = 0;
        EXPECT_TRUE(XPlayer::waitFor([&] { return (typed = stars()) > 20u; })) << "the password shows as stars: " << typed;
        if (mouse)
            m_x.click(login.x + 552, login.y + 389); // "登录"
        else
            m_x.key(XK_Return);
        ASSERT_TRUE(XPlayer::waitFor(boxShows)) << m_x.titles() << log();
        shot(box, mouse ? "input-wrong-password-2.ppm" : "input-wrong-password.ppm");
        // Its one button, "确定", pressed once: by Return once the box has the keyboard, or clicked.
        if (mouse) {
            m_x.click(box.x + box.width - 16 - 37, box.y + box.height - 16 - 12);
        } else {
            ASSERT_TRUE(XPlayer::waitFor([&] { return m_x.inputFocus() == box.window; }, 10000)) << "the box has the keyboard";
            m_x.key(XK_Return);
        }
        ASSERT_TRUE(XPlayer::waitFor([&] { return !boxShows(); }, 10000)) << "the box closes";
        EXPECT_TRUE(XPlayer::waitFor([&] { return m_x.inputFocus() == login.window; }, 10000))
            << "the login window has the keyboard again";
        // Typed on, nowhere clicked: the password field gets more stars (again
        // while it does not: the keyboard reaches the program a moment after
        // the box is gone).
        bool more = false;
        for (int attempt = 0; attempt < 10 && !more; ++attempt) {
            m_x.type("x");
            more = XPlayer::waitFor([&] { return stars() > typed; }, 1000);
        }
        EXPECT_TRUE(more) << "the keys reach the login window's password field";
    }
    shot(login, "input-typed-on.ppm");
}

// A hurried player's keys, struck at full speed with no pause between them:
// the name, Tab, the password, Enter, with every third character first
// mistyped and taken back with Backspace. Every key must reach the field that
// has the keyboard when it comes: a key lost, or taken by the field the
// keyboard just left, makes a wrong name or password, and the login is
// refused. (A click instead of Tab would race the window manager, which
// passes a click on only after it has looked at it: keys struck meanwhile
// reach the program first.)
TEST_F(AtriumInput, EveryKeyTypedAtFullSpeedReachesTheLoginFields)
{
    const std::string name = "quick_fingers9", password = "Fast!Keys#Reach@Every1Field$2026";
    ASSERT_TRUE(addAccount(name, password));
    const pid_t atrium = start("wait-view 1;wait-login-page;wait-view 3;quit");
    ASSERT_TRUE(logged("atrium script: wait-login-page done")) << log();
    XPlayer::Area login;
    ASSERT_TRUE(m_x.waitWindow("Orvane社区登录", login)) << m_x.titles();
    m_x.focus(login); // as the player's first click gives it
    // The program hears the keyboard: "xxx" typed into the name field shows
    // (typed again while it does not; one x alone may draw too few pixels).
    m_x.click(login.x + 120, login.y + 357);
    ASSERT_TRUE(m_x.typeSeen(login, "xxx"));

    // Now 100 keys with no pause.
    size_t keys = 0;
    for (int i = 0; i < 20; ++i)
        m_x.key(XK_BackSpace), ++keys; // the x's
    keys += typeWithSlips(name);
    m_x.key(XK_Tab), ++keys;
    keys += typeWithSlips(password);
    m_x.key(XK_Return), ++keys;
    ASSERT_EQ(keys, 100u);

    // Logged in, or told why not ("密码不能为空", "用户名或密码错", ...).
    ASSERT_TRUE(XPlayer::waitFor([&] {
        const std::string all = log();
        return count(all, "atrium script: wait-view done") >= 2 || all.find("[MessageBox]") != std::string::npos
            || all.find("atrium script: step") != std::string::npos;
    }, 180000)) << log();
    shot(login, "input-fast-login.ppm");
    const std::string all = log();
    const size_t box = all.find("[MessageBox]");
    EXPECT_EQ(box, std::string::npos) << "keys were lost: " << all.substr(box, all.find('\n', box) - box);
    EXPECT_EQ(finish(atrium), 0) << "the typed name and password log in\n" << log();
}

// The registration page's form at full speed: the name, Tab, the password,
// Tab, the password again, Enter, with slips taken back, as one burst of 100
// keys. The account is made with exactly what was typed.
TEST_F(AtriumInput, EveryKeyTypedAtFullSpeedReachesTheRegistrationForm)
{
    const std::string name = "swift_typer", password = "Quick.Brown-Fox18";
    start("wait-view 1;wait-login-page;sleep 29000;sleep 29000;sleep 29000");
    ASSERT_TRUE(logged("atrium script: wait-login-page done")) << log();
    XPlayer::Area login;
    ASSERT_TRUE(m_x.waitWindow("Orvane社区登录", login)) << m_x.titles();
    m_x.focus(login);
    m_x.click(login.x + 461, login.y + 386); // "免费注册"
    XPlayer::Area reg;
    ASSERT_TRUE(XPlayer::waitFor([&] {
        if (!m_x.find("注册", reg))
            return false;
        // The page drawn: white, its heading dark at the top, nothing left undrawn (black).
        const Picture p = m_x.picture(reg);
        const size_t all = size_t(p.width) * p.height;
        return all > 0 && p.count(0, 0, p.width, p.height, [](uint32_t c) { return c == 0; }) < all / 100
            && p.count(0, 0, p.width, p.height, [](uint32_t c) { return c == 0xFFFFFF; }) > all / 3
            && p.count(0, 0, p.width, 60, isDark) > 100;
    })) << m_x.titles();
    ASSERT_TRUE(m_x.focusHeld(reg)) << "the keyboard stays at window " << m_x.inputFocus() << ", not the form's "
                                    << reg.window << " (the login's is " << login.window << ")";
    m_x.moveTo(reg.x + reg.width / 2, reg.y + reg.height - 10);
    // Tab into the first field; the program hears the keyboard once an x shows there.
    m_x.key(XK_Tab);
    const bool heard = m_x.typeSeen(reg, "x");
    if (!heard)
        shot(reg, "input-fast-register-unheard.ppm");
    ASSERT_TRUE(heard) << "the keyboard is at window " << m_x.inputFocus() << "; the form's is " << reg.window
                       << ", the login's " << login.window << "; windows shown: " << m_x.titles() << "\n"
                       << log();
    const Picture form = m_x.picture(reg);

    size_t keys = 0;
    for (int i = 0; i < 20; ++i)
        m_x.key(XK_BackSpace), ++keys; // the x's
    keys += typeWithSlips(name);
    m_x.key(XK_Tab), ++keys;
    keys += typeWithSlips(password);
    m_x.key(XK_Tab), ++keys;
    keys += typeWithSlips(password);
    m_x.key(XK_Return), ++keys;
    ASSERT_EQ(keys, 100u);

    // The service's answer replaces the form; then one try of the typed
    // name and password (tries in a row would be slowed down as guesses).
    EXPECT_TRUE(XPlayer::waitFor([&] {
        const Picture p = m_x.picture(reg);
        size_t differ = 0;
        for (size_t i = 0; i + 2 < p.rgb.size() && i + 2 < form.rgb.size(); i += 3)
            differ += p.rgb.compare(i, 3, form.rgb, i, 3) != 0;
        return differ > 2000;
    }, 60000)) << "the form was sent";
    shot(reg, "input-fast-register.ppm");
    const std::string answer = testsupport::httpExchange(
        m_webPort, "POST /login/token HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                   "Content-Length: " + std::to_string(name.size() + password.size() + 19)
            + "\r\nConnection: close\r\n\r\nusername=" + name + "&password=" + password);
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << "the account holds what was typed\n" << answer;
}

// A chair drawn in the room's top strip (the camera drawn back until one shows
// there, as a drag of the floor puts it): the hand shows over it and a tap on
// it seats the player.
TEST_F(AtriumInput, AChairInTheRoomsTopStripShowsTheHandAndATapSeatsThePlayer)
{
    const pid_t atrium = start(kToTheCity + "room 1001;wait-view 5;aim-top;wait-game;quit");
    ASSERT_TRUE(logged("atrium script: aim-top done")) << log();
    int x = 0, y = 0;
    ASSERT_TRUE(toldPoint(1, x, y)) << log();
    const XPlayer::Area main = mainWindow();
    shot(main, "input-top-strip.ppm");
    const xcursor::Image hand = xcursor::fontShape(m_x.display(), XC_hand2);
    m_x.moveTo(main.x + x + 3, main.y + y);
    m_x.moveTo(main.x + x, main.y + y);
    EXPECT_TRUE(XPlayer::waitFor([&] { return xcursor::current(m_x.display()) == hand; }, 30000))
        << "the hand over the chair at " << x << "," << y;
    m_x.shortClick(main.x + x, main.y + y);
    ASSERT_TRUE(logged("atrium script: wait-game done")) << "the tap on the chair was lost\n" << log();
    EXPECT_EQ(finish(atrium), 0) << log();
}

// The player list and the chat are tool windows of the lobby's main window:
// transient for it, of the utility type, the list with a sizing frame, the
// chat of a fixed size. They first
// show along the room's top edge, the list 300 x 490 at 298 pixels from the
// room's right edge, the chat (shown with the bar's 显示聊天) 261 x 262 at 2
// from its left. Under a window manager the player moves the chat and sizes
// the list; both stay so when he leaves the room and comes back.
TEST_F(AtriumInput, TheRoomsPanesAreToolWindowsThatStayWhereThePlayerPutsThem)
{
    const std::string placed = m_dir.file("panes-placed");
    start(kToTheCity + "room 1001;wait-view 5;where room;where show-chat;wait-file " + placed
          + ";leave-room;wait-view 3;room 1001;wait-view 5;where show-chat;sleep 29000;sleep 29000");
    ASSERT_TRUE(logged("atrium script: where done", 2)) << log();
    int roomLeft = 0, roomTop = 0, roomWidth = 0, roomHeight = 0, x = 0, y = 0;
    ASSERT_TRUE(toldRoom(roomLeft, roomTop, roomWidth, roomHeight)) << log();
    ASSERT_TRUE(toldPoint(1, x, y)) << log();
    const XPlayer::Area main = mainWindow();
    m_x.shortClick(main.x + x, main.y + y); // 显示聊天

    using Geometry = xtest::XTopLevels::Geometry;
    xtest::XTopLevels top;
    ASSERT_TRUE(top.ok());
    ::Window chat = 0, list = 0;
    auto bothShow = [&] {
        chat = top.byTitle("游戏聊天"), list = top.byTitle("玩家列表");
        return chat && list && top.viewable(chat) && top.viewable(list);
    };
    ASSERT_TRUE(XPlayer::waitFor(bothShow)) << "the room's panes\n" << m_x.titles();
    const int viewX = main.x + roomLeft, viewY = main.y + roomTop;
    const struct {
        const char* name;
        ::Window window;
        Geometry first;
        bool sizable;
    } panes[] = {{"chat", chat, {viewX + 2, viewY, 261, 262}, false},
                 {"player list", list, {viewX + roomWidth - 298, viewY, 300, 490}, true}};
    for (const auto& p : panes) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(top.transientFor(p.window), main.window) << "owned by the main window";
        EXPECT_TRUE(top.hasType(p.window, "_NET_WM_WINDOW_TYPE_UTILITY")) << "a tool window";
        EXPECT_EQ(top.sizable(p.window), p.sizable) << (p.sizable ? "a sizing frame" : "a fixed size");
        EXPECT_TRUE(XPlayer::waitFor([&] { return top.geometry(p.window) == p.first; }))
            << "at " << top.geometry(p.window) << ", not " << p.first;
    }
    Geometry chatAt = top.geometry(chat), listAt = top.geometry(list);
    if (xstacking::underWindowManager()) {
        // The player drags the chat elsewhere and makes the list shorter and narrower.
        chatAt.x += 150, chatAt.y += 120;
        listAt.w = 260, listAt.h = 330;
        XMoveWindow(top.display(), chat, chatAt.x, chatAt.y);
        XResizeWindow(top.display(), list, unsigned(listAt.w), unsigned(listAt.h));
        XFlush(top.display());
        ASSERT_TRUE(XPlayer::waitFor([&] { return top.geometry(chat) == chatAt && top.geometry(list) == listAt; }))
            << "the window manager moved and sized the panes: " << top.geometry(chat) << " " << top.geometry(list);
    }
    letGoOn(placed);

    // Out of the room and back: the list shows again, the chat with 显示聊天, where they were.
    ASSERT_TRUE(logged("atrium script: where done", 3)) << log();
    ASSERT_TRUE(toldPoint(2, x, y)) << log();
    m_x.shortClick(main.x + x, main.y + y);
    ASSERT_TRUE(XPlayer::waitFor(bothShow)) << "the room's panes again\n" << m_x.titles();
    EXPECT_TRUE(XPlayer::waitFor([&] { return top.geometry(chat) == chatAt && top.geometry(list) == listAt; }))
        << "chat at " << top.geometry(chat) << ", not " << chatAt << "; list at " << top.geometry(list) << ", not "
        << listAt;
}

// The player tries to size the room's panes, then moves them (configure
// requests, which the window manager checks where there is one, else the X
// server grants at once; the move, taken after the size, tells that both
// were): both move, the list takes the size asked for, the chat keeps its
// 261 x 262 (its size hints offer no sizing, and a size granted behind a
// window manager's back is undone).
TEST_F(AtriumInput, TheChatKeepsItsSizeWhereTheListTakesTheOneAskedFor)
{
    start(kToTheCity + "room 1001;wait-view 5;where show-chat;sleep 29000;sleep 29000");
    ASSERT_TRUE(logged("atrium script: where done")) << log();
    int x = 0, y = 0;
    ASSERT_TRUE(toldPoint(1, x, y)) << log();
    const XPlayer::Area main = mainWindow();
    closeSystemMessage();
    m_x.shortClick(main.x + x, main.y + y); // 显示聊天

    using Geometry = xtest::XTopLevels::Geometry;
    xtest::XTopLevels top;
    ASSERT_TRUE(top.ok());
    ::Window chat = 0, list = 0;
    ASSERT_TRUE(XPlayer::waitFor([&] {
        chat = top.byTitle("游戏聊天"), list = top.byTitle("玩家列表");
        return chat && list && top.viewable(chat) && top.viewable(list) && top.geometry(chat).w == 261;
    })) << "the room's panes\n" << m_x.titles();
    const struct {
        const char* name;
        ::Window window;
        bool sizable;
    } panes[] = {{"chat", chat, false}, {"player list", list, true}};
    for (const auto& p : panes) {
        SCOPED_TRACE(p.name);
        const Geometry at = top.geometry(p.window);
        const Geometry asked{at.x + 30, at.y + 40, at.w + 90, at.h - 50};
        const Geometry granted = p.sizable ? asked : Geometry{asked.x, asked.y, 261, 262};
        XResizeWindow(top.display(), p.window, unsigned(asked.w), unsigned(asked.h));
        XMoveWindow(top.display(), p.window, asked.x, asked.y);
        XFlush(top.display());
        EXPECT_TRUE(XPlayer::waitFor([&] { return top.geometry(p.window) == granted; }))
            << "at " << top.geometry(p.window) << ", not " << granted;
    }
}

// The room's panes are never maximised, in either direction: they offer the
// window manager no maximise, and where the manager maximises them anyway
// (openbox offers it on every window the player may size; its maximise
// button's middle and right clicks maximise in one direction) they stand
// again where they stood, at the size they had. Maximised with a double
// click on the list's caption, then by a pager's requests one way, the other
// way and both; the manager has taken each once it has taken the request
// asked after it. Without a window manager, a maximise written into their
// state is taken out, their place and size unchanged.
TEST_F(AtriumInput, TheRoomsPanesAreNeverMaximised)
{
    start(kToTheCity + "room 1001;wait-view 5;where room;where show-chat;sleep 29000;sleep 29000");
    ASSERT_TRUE(logged("atrium script: where done", 2)) << log();
    int roomLeft = 0, roomTop = 0, roomWidth = 0, roomHeight = 0, chatX = 0, chatY = 0;
    ASSERT_TRUE(toldRoom(roomLeft, roomTop, roomWidth, roomHeight)) << log();
    ASSERT_TRUE(toldPoint(1, chatX, chatY)) << log();
    const XPlayer::Area main = mainWindow();
    closeSystemMessage();

    using Geometry = xtest::XTopLevels::Geometry;
    xtest::XTopLevels top;
    ASSERT_TRUE(top.ok());
    ::Window list = 0, chat = 0;
    const Geometry first{main.x + roomLeft + roomWidth - 298, main.y + roomTop, 300, 490};
    ASSERT_TRUE(XPlayer::waitFor([&] {
        list = top.byTitle("玩家列表");
        return list && top.viewable(list) && top.geometry(list) == first;
    })) << "the player list at " << (list ? top.geometry(list) : Geometry{}) << ", not " << first << "\n" << m_x.titles();
    EXPECT_FALSE(top.offersFunction(list, 16)) << "offers maximise";
    EXPECT_TRUE(top.offersFunction(list, 2)) << "offers no sizing";
    m_x.shortClick(main.x + chatX, main.y + chatY); // 显示聊天
    ASSERT_TRUE(XPlayer::waitFor([&] { return (chat = top.byTitle("游戏聊天")) && top.viewable(chat); })) << m_x.titles();
    EXPECT_FALSE(top.offersFunction(chat, 16)) << "the chat offers maximise";
    const bool managed = xstacking::underWindowManager();
    const struct {
        const char* name;
        bool onCaption; // a double click on the caption, else a pager's request
        const char* first;
        const char* second;
    } ways[] = {{"a double click on its caption", true, nullptr, nullptr},
                {"vertically", false, "_NET_WM_STATE_MAXIMIZED_VERT", nullptr},
                {"horizontally", false, "_NET_WM_STATE_MAXIMIZED_HORZ", nullptr},
                {"both ways", false, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}};
    for (const auto& [pane, paneWindow] : {std::pair{"player list", list}, std::pair{"chat", chat}}) {
        SCOPED_TRACE(pane);
        const ::Window window = paneWindow;
        const Geometry before = top.geometry(window);
        for (const auto& way : ways) {
            SCOPED_TRACE(way.name);
            if (way.onCaption && (!managed || window != list))
                continue;
            if (!managed) {
                top.writeState(window, way.first, way.second);
            } else {
                if (way.onCaption) {
                    const std::vector<long> extents = top.frameExtents(window);
                    ASSERT_EQ(extents.size(), 4u);
                    const int x = before.x + int(extents[0]) + before.w / 2, y = before.y + int(extents[2]) / 2;
                    m_x.click(x, y);
                    m_x.click(x, y);
                } else {
                    top.askState(window, true, way.first, way.second);
                }
                top.askState(window, true, "_NET_WM_STATE_ABOVE");
                ASSERT_TRUE(XPlayer::waitFor([&] { return top.hasState(window, "_NET_WM_STATE_ABOVE"); }))
                    << "the window manager took no request";
            }
            EXPECT_TRUE(XPlayer::waitFor([&] {
                return top.geometry(window) == before && !top.hasState(window, "_NET_WM_STATE_MAXIMIZED_VERT")
                    && !top.hasState(window, "_NET_WM_STATE_MAXIMIZED_HORZ");
            })) << "at " << top.geometry(window) << ", not " << before
                << (top.hasState(window, "_NET_WM_STATE_MAXIMIZED_VERT") ? ", maximised vertically" : "")
                << (top.hasState(window, "_NET_WM_STATE_MAXIMIZED_HORZ") ? ", maximised horizontally" : "")
                << "; the manager allows " << top.allowedActions(window);
            if (managed) {
                top.askState(window, false, "_NET_WM_STATE_ABOVE");
                ASSERT_TRUE(XPlayer::waitFor([&] { return !top.hasState(window, "_NET_WM_STATE_ABOVE"); }));
            }
        }
    }
}

// The room's panes stay off the taskbar and the pager whenever they show:
// hidden and shown again with the bar's buttons, three times each, they
// still name _NET_WM_STATE_SKIP_TASKBAR and _SKIP_PAGER (a window manager
// drops a window's state when it is withdrawn).
TEST_F(AtriumInput, TheRoomsPanesStayOffTheTaskbarWheneverTheyShow)
{
    pid_t atrium = -1;
    const std::vector<RoomPane> panes = enterRoomWithPanes(atrium);
    ASSERT_FALSE(panes.empty()) << log();
    const XPlayer::Area main = mainWindow();
    xtest::XTopLevels top;
    ASSERT_TRUE(top.ok());
    std::string lacks;
    for (const auto& p : panes) {
        SCOPED_TRACE(p.name);
        auto shows = [&] {
            const ::Window w = top.byTitle(p.title);
            return w && top.viewable(w);
        };
        auto offTaskbar = [&] {
            const ::Window w = top.byTitle(p.title);
            lacks.clear();
            for (const char* skip : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"})
                if (!w || !top.hasState(w, skip))
                    lacks += std::string(skip) + " ";
            return lacks.empty();
        };
        closeSystemMessage();
        if (!shows())
            m_x.shortClick(main.x + p.x, main.y + p.y, 20);
        ASSERT_TRUE(XPlayer::waitFor(shows)) << "the bar shows it";
        for (int round = 1; round <= 3; ++round) {
            SCOPED_TRACE("shown again " + std::to_string(round) + " times");
            // Pressed again only when a press long ago changed nothing.
            for (int tries = 0; tries < 3 && shows(); ++tries) {
                m_x.shortClick(main.x + p.x, main.y + p.y, 20);
                XPlayer::waitFor([&] { return !shows(); }, 10000);
            }
            ASSERT_FALSE(shows()) << "the bar did not hide it";
            for (int tries = 0; tries < 3 && !shows(); ++tries) {
                m_x.shortClick(main.x + p.x, main.y + p.y, 20);
                XPlayer::waitFor(shows, 10000);
            }
            ASSERT_TRUE(shows()) << "the bar did not show it again";
            EXPECT_TRUE(XPlayer::waitFor(offTaskbar, 10000)) << "lacks " << lacks;
        }
    }
}

// Another program destroys a room pane's window (XDestroyWindow, as
// `xdotool windowclose`), three times in a row: the lobby goes on, with no
// flood of errors, and the pane is gone as if closed; its bar button brings
// it back in a new window, owned by the lobby and off the taskbar and the
// pager, exactly where the window stood before (by what X reports of the
// window itself, whatever frame a window manager draws around it).
TEST_F(AtriumInput, ARoomPanesWindowDestroyedByAnotherProgramComesBackWithItsButton)
{
    pid_t atrium = -1;
    const std::vector<RoomPane> panes = enterRoomWithPanes(atrium);
    ASSERT_FALSE(panes.empty()) << log();
    const XPlayer::Area main = mainWindow();
    xtest::XTopLevels top;
    ASSERT_TRUE(top.ok());
    using Geometry = xtest::XTopLevels::Geometry;
    for (const auto& p : panes) {
        ::Window pane = 0;
        auto shows = [&] { return (pane = top.byTitle(p.title)) && top.viewable(pane); };
        Geometry first; // where the window stood before it was first destroyed
        for (int round = 1; round <= 3; ++round) {
            SCOPED_TRACE(std::string(p.name) + ", destroyed " + std::to_string(round) + " times");
            closeSystemMessage();
            if (!shows())
                m_x.shortClick(main.x + p.x, main.y + p.y, 20);
            ASSERT_TRUE(XPlayer::waitFor(shows)) << "the bar shows it";
            if (round == 1) {
                // Once a window manager has framed it.
                ASSERT_TRUE(XPlayer::waitFor([&] {
                    return !xstacking::underWindowManager() || top.frameExtents(pane).size() == 4;
                })) << "never framed";
                first = top.client(pane);
            }
            const ::Window gone = pane;
            const size_t errorsBefore = count(log(), "a window already destroyed");
            XDestroyWindow(top.display(), gone);
            XSync(top.display(), False);
            ASSERT_TRUE(XPlayer::waitFor([&] { return !shows(); })) << "still shown";
            for (int tries = 0; tries < 3 && !shows(); ++tries) {
                m_x.shortClick(main.x + p.x, main.y + p.y, 20);
                XPlayer::waitFor(shows, 10000);
            }
            ASSERT_TRUE(shows()) << "the bar did not bring it back\n" << log();
            EXPECT_NE(pane, gone);
            EXPECT_EQ(top.transientFor(pane), main.window) << "not owned by the lobby";
            EXPECT_TRUE(XPlayer::waitFor([&] {
                return top.hasState(pane, "_NET_WM_STATE_SKIP_TASKBAR") && top.hasState(pane, "_NET_WM_STATE_SKIP_PAGER");
            }, 10000)) << "on the taskbar or the pager";
            EXPECT_TRUE(XPlayer::waitFor([&] { return top.client(pane) == first; }, 10000))
                << "at " << top.client(pane) << ", not " << first;
            EXPECT_LE(count(log(), "a window already destroyed") - errorsBefore, 20u) << "a flood of errors";
            ASSERT_EQ(::kill(atrium, 0), 0) << "the lobby ended\n" << log();
        }
    }
}

// The exit lottery offers no close: the window manager draws no caption
// with a close box over it, and a close asked of the manager
// (_NET_CLOSE_WINDOW) leaves it up; only its own buttons end it, here
// "退出大厅", which ends the lobby. It draws its caption itself, untitled as
// X names it: the band's ground across its top with no text on it, and a
// drag on the band moves it.
TEST_F(AtriumInput, TheExitLotteryOffersNoCloseAndMovesByItsOwnCaption)
{
    const std::string closed = m_dir.file("lottery-closed");
    const pid_t atrium = start(kToTheCity + "close;wait-lottery;wait-file " + closed + ";lottery ok");
    ASSERT_TRUE(logged("atrium script: wait-lottery done")) << log();
    xtest::XTopLevels top;
    ASSERT_TRUE(top.ok());
    const ::Window lottery = exitLottery(top);
    ASSERT_NE(lottery, 0u) << m_x.titles();
    EXPECT_EQ(top.title(lottery), "") << "the name X reports (_NET_WM_NAME)";
    EXPECT_EQ(top.legacyTitle(lottery), "") << "the name X reports (WM_NAME)";
    EXPECT_FALSE(top.offersFunction(lottery, 32)) << "offers a close";
    if (xstacking::underWindowManager()) {
        std::vector<long> extents;
        ASSERT_TRUE(XPlayer::waitFor([&] { return (extents = top.frameExtents(lottery)).size() == 4; }));
        EXPECT_EQ(extents[2], extents[3]) << "a caption, and its close box, " << extents[2]
                                          << " pixels high; the manager allows " << top.allowedActions(lottery);
        top.askClose(lottery);
        // Taken once the manager has taken the request asked after it.
        top.askState(lottery, true, "_NET_WM_STATE_ABOVE");
        ASSERT_TRUE(XPlayer::waitFor([&] { return top.hasState(lottery, "_NET_WM_STATE_ABOVE"); }));
    }
    XPlayer::Area box;
    ASSERT_TRUE(m_x.find([](const std::string&) { return true; }, box,
                         [&](const XPlayer::Area& a) { return a.window == lottery; }));
    size_t ground = 0, light = 0;
    EXPECT_TRUE(XPlayer::waitFor([&] {
        captionBandInk(m_x, box, ground, light);
        return ground > size_t(box.width - 10) * kCaptionBand && light == 0;
    })) << "the band's ground: " << ground << " pixels, " << light << " light ones on it";
    const xtest::XTopLevels::Geometry from = top.geometry(lottery);
    xtest::XTopLevels::Geometry to;
    EXPECT_TRUE(dragBand(m_x, box, 40, 30, [&] {
        to = top.geometry(lottery);
        return to.x == from.x + 40 && to.y == from.y + 30;
    })) << "dragged by its band from " << from << " to " << to;
    letGoOn(closed);
    EXPECT_TRUE(logged("atrium script: lottery done")) << "the lottery's own button ended it\n" << log();
    EXPECT_EQ(finish(atrium), 0) << log();
}

// The exit lottery is modal to the lobby: while it is up, the lobby brought
// back from the taskbar (under a window manager; without one it stays
// where it was) shows the lottery above it, and takes no press, neither on
// its own window (the bar's 聊天) nor on a pane's (the player list's
// 好友列表 tab, the room's chat), and a press on any of them, the one
// pressed in front before (as a window manager brings it), brings the
// lottery in front of it and of the lobby. Once the lottery's "留在大厅"
// ends it, the lobby takes presses again.
TEST_F(AtriumInput, TheLobbyTakesNoInputWhileTheExitLotteryIsUp)
{
    const std::string closing = m_dir.file("lottery-close"), pressed = m_dir.file("lottery-pressed"),
                      done = m_dir.file("lottery-done");
    const pid_t atrium = start(kToTheCity + "room 1001;wait-view 5;where tabs;where show-chat;wait-file " + closing
                               + ";close;wait-lottery;wait-file " + pressed + ";tell-room;lottery cancel;wait-file "
                               + done + ";tell-room;quit");
    ASSERT_TRUE(logged("atrium script: where done", 2)) << log();
    int tabX = 0, tabY = 0, chatX = 0, chatY = 0;
    {
        const std::string all = log();
        const size_t friends = all.find("atrium script: tab ", all.find("atrium script: tab ") + 1);
        ASSERT_NE(friends, std::string::npos) << all;
        ASSERT_EQ(std::sscanf(all.c_str() + friends, "atrium script: tab %d %d", &tabX, &tabY), 2);
    }
    ASSERT_TRUE(toldPoint(1, chatX, chatY)) << log();
    xtest::XTopLevels top;
    ASSERT_TRUE(top.ok());
    const XPlayer::Area main = mainWindow();
    XPlayer::Area list;
    ASSERT_TRUE(XPlayer::waitFor([&] { return m_x.find("玩家列表", list); })) << m_x.titles();
    closeSystemMessage();
    // The room's chat shown, as the bar's 聊天 shows it.
    ::Window chat = 0;
    auto chatShown = [&] { return (chat = top.byTitle("游戏聊天")) && top.viewable(chat); };
    for (int tries = 0; tries < 3 && !chatShown(); ++tries) {
        m_x.shortClick(main.x + chatX, main.y + chatY, 20);
        XPlayer::waitFor(chatShown, 10000);
    }
    ASSERT_TRUE(chatShown()) << "the bar's 聊天 before the lottery";
    const xtest::XTopLevels::Geometry chatAt = top.geometry(chat);
    letGoOn(closing);
    ASSERT_TRUE(logged("atrium script: wait-lottery done")) << log();
    const ::Window lottery = exitLottery(top);
    ASSERT_NE(lottery, 0u) << m_x.titles();
    auto above = [&](::Window upper, ::Window lower) {
        const std::vector<::Window> order = top.stacking();
        const auto u = std::find(order.begin(), order.end(), upper), l = std::find(order.begin(), order.end(), lower);
        return u != order.end() && l != order.end() && u > l;
    };
    // Brought back as a taskbar brings a window back; without a window
    // manager the lobby was never minimised, and is raised as one would be.
    if (xstacking::underWindowManager()) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = main.window;
        e.xclient.message_type = XInternAtom(top.display(), "_NET_ACTIVE_WINDOW", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = 2;
        XSendEvent(top.display(), DefaultRootWindow(top.display()), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &e);
    } else {
        XRaiseWindow(top.display(), main.window);
    }
    XSync(top.display(), False);
    ASSERT_TRUE(XPlayer::waitFor([&] { return top.viewable(main.window) && top.viewable(list.window); }))
        << "the lobby back";
    if (xstacking::underWindowManager())
        EXPECT_TRUE(XPlayer::waitFor([&] { return above(lottery, main.window); })) << "the lottery above the lobby";
    // Each pressed as a player presses it.
    const struct {
        const char* name;
        int x, y;
        ::Window window;
    } presses[] = {
        {"the bar's 聊天", main.x + chatX, main.y + chatY, main.window},
        {"the player list's 好友列表 tab", list.x + tabX, list.y + tabY, list.window},
        {"the room's chat", chatAt.x + chatAt.w / 2, chatAt.y + chatAt.h / 2, chat},
        {"the bar's 聊天 again", main.x + chatX, main.y + chatY, main.window},
    };
    // The lottery moved out of the way of the presses (to the first place
    // of the screen, row by row, none of them lies under), as the player drags it.
    const int screenW = DisplayWidth(top.display(), DefaultScreen(top.display())),
              screenH = DisplayHeight(top.display(), DefaultScreen(top.display()));
    auto covers = [&](int x, int y, int px, int py) {
        return px >= x - 20 && px < x + 758 + 20 && py >= y - 40 && py < y + 528 + 40;
    };
    int cornerX = -1, cornerY = -1;
    for (int y = 0; cornerX < 0 && y + 528 + 40 <= screenH; y += 16)
        for (int x = 0; cornerX < 0 && x + 758 <= screenW; x += 16)
            if (std::none_of(std::begin(presses), std::end(presses), [&](const auto& p) { return covers(x, y, p.x, p.y); }))
                cornerX = x, cornerY = y;
    ASSERT_GE(cornerX, 0) << "every place lies over a press: chat at " << chatAt << ", list tab " << list.x + tabX
                           << "," << list.y + tabY << ", bar's 聊天 " << main.x + chatX << "," << main.y + chatY;
    XMoveWindow(top.display(), lottery, cornerX, cornerY);
    XSync(top.display(), False);
    xtest::XTopLevels::Geometry away;
    ASSERT_TRUE(XPlayer::waitFor([&] {
        away = top.geometry(lottery);
        return std::abs(away.x - cornerX) <= 40 && std::abs(away.y - cornerY) <= 40;
    })) << "the lottery at " << away;
    for (const auto& p : presses) {
        SCOPED_TRACE(p.name);
        ASSERT_FALSE(p.x >= away.x && p.x < away.x + away.w && p.y >= away.y && p.y < away.y + away.h)
            << "under the lottery at " << away;
        // The window pressed comes in front first, as a window manager brings
        // it on the press (without one, the test brings a pane above the
        // lottery, and gives the keyboard to the window pressed).
        if (!xstacking::underWindowManager()) {
            if (p.window != main.window)
                XRaiseWindow(top.display(), p.window);
            XSetInputFocus(top.display(), p.window, RevertToParent, CurrentTime);
            XSync(top.display(), False);
        }
        m_x.shortClick(p.x, p.y, 20);
        // Above the window pressed, the lobby and its panes; without a window
        // manager with the keyboard too (a window manager gives it as it sees fit).
        EXPECT_TRUE(XPlayer::waitFor([&] {
            const bool withKeys = xstacking::inFront(top.display(), lottery, {p.window, main.window, list.window, chat});
            return withKeys || (xstacking::underWindowManager() && xstacking::above(top.display(), lottery, {p.window, main.window, list.window, chat}));
        })) << "the lottery in front of the window pressed; active " << xstacking::active(top.display());
    }
    letGoOn(pressed);
    ASSERT_TRUE(logged("atrium script: lottery done")) << log();
    EXPECT_NE(log().find("atrium script: room state chat 1 tab 0 seat 0"), std::string::npos)
        << "a press was taken while the lottery was up\n" << log();
    EXPECT_EQ(top.title(list.window), "玩家列表");
    // The lottery gone, the lobby takes the same presses again.
    std::string title;
    EXPECT_TRUE(XPlayer::waitFor([&] {
        if ((title = top.title(list.window)) != "好友列表")
            m_x.shortClick(list.x + tabX, list.y + tabY, 20);
        return XPlayer::waitFor([&] { return (title = top.title(list.window)) == "好友列表"; }, 2000);
    })) << "the list's tab after the lottery: " << title;
    m_x.shortClick(main.x + chatX, main.y + chatY, 20);
    EXPECT_TRUE(XPlayer::waitFor([&] { return !chatShown(); })) << "the bar's 聊天 after the lottery";
    letGoOn(done);
    EXPECT_EQ(finish(atrium), 0) << log();
}

// A chair seen through the band just above the room's control bar, where
// nothing of the bar is drawn, is no chair to the pointer: in the idle room
// the arrow shows over it, whether the pointer comes from a chair above,
// from outside the lobby's window or from the player list's own window, and
// the hand over the chair above, whichever way the pointer came. A press on it asks for no seat; a press on
// a chair above the band then asks for that one. The room's clock runs
// meanwhile, as while anything in the room moves, so that every frame reads
// the mouse.
TEST_F(AtriumInput, AChairSeenThroughTheBandAboveTheBarTakesNoPress)
{
    const std::string looked = m_dir.file("band-looked");
    const pid_t atrium
        = start(kToTheCity + "room 1001;wait-view 5;aim-band;wait-file " + looked + ";wait-seat;wait-game;quit");
    ASSERT_TRUE(logged("atrium script: aim-band done")) << log();
    int bandX = 0, bandY = 0, otherX = 0, otherY = 0;
    long long bandChair = 0, otherChair = 0;
    ASSERT_TRUE(toldPoint(1, bandX, bandY)) << log();
    ASSERT_TRUE(toldPoint(2, otherX, otherY)) << log();
    ASSERT_TRUE(toldNumber("chair", 1, bandChair)) << log();
    ASSERT_TRUE(toldNumber("chair", 2, otherChair)) << log();
    const XPlayer::Area main = mainWindow();
    closeSystemMessage();
    shot(main, "input-band.ppm");
    const xcursor::Image hand = xcursor::fontShape(m_x.display(), XC_hand2),
                         arrow = xcursor::fontShape(m_x.display(), XC_left_ptr);
    // Right of the lobby's window, on the screen's bare ground.
    const int outsideX = main.width + 40, outsideY = main.height / 2;
    ASSERT_LT(main.x + outsideX, DisplayWidth(m_x.display(), DefaultScreen(m_x.display())));
    // The middle of the player list, a window of its own over the room.
    XPlayer::Area list;
    ASSERT_TRUE(XPlayer::waitFor([&] { return m_x.find("玩家列表", list); })) << m_x.titles();
    const int listX = list.x - main.x + list.width / 2, listY = list.y - main.y + list.height / 2;
    const struct {
        const char* name;
        int x, y;
        const xcursor::Image* shows; // null: not looked at
    } rows[] = {
        {"over the chair above the band", otherX, otherY, &hand},
        {"over the chair in the band, from the chair above", bandX, bandY, &arrow},
        {"over the chair above the band again", otherX, otherY, &hand},
        {"outside the lobby's window", outsideX, outsideY, nullptr},
        {"over the chair in the band, from outside", bandX, bandY, &arrow},
        {"outside the lobby's window again", outsideX, outsideY, nullptr},
        {"over the chair above the band, from outside", otherX, otherY, &hand},
        {"over the player list", listX, listY, nullptr},
        {"over the chair in the band, from the player list", bandX, bandY, &arrow},
        {"over the player list again", listX, listY, nullptr},
        {"over the chair above the band, from the player list", otherX, otherY, &hand},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        m_x.moveTo(main.x + row.x + 3, main.y + row.y);
        m_x.moveTo(main.x + row.x, main.y + row.y);
        if (row.shows)
            EXPECT_TRUE(XPlayer::waitFor([&] { return xcursor::current(m_x.display()) == *row.shows; }, 30000))
                << "at " << row.x << "," << row.y;
    }
    letGoOn(looked);
    // Each pressed for a few frames, the band's chair first.
    m_x.shortClick(main.x + bandX, main.y + bandY, 300);
    m_x.shortClick(main.x + otherX, main.y + otherY, 300);
    ASSERT_TRUE(logged("atrium script: wait-seat done")) << log();
    long long seat = 0;
    ASSERT_TRUE(toldNumber("seat", 1, seat)) << log();
    EXPECT_EQ(seat, otherChair) << "the chair in the band (" << bandChair << ") took the press";
    EXPECT_EQ(finish(atrium), 0) << log();
}

// The player list's window is titled after the tab it shows: a press on
// "好友列表" titles it so, a press on "玩家列表" back again, as X reports
// the window's name to the window manager and the taskbars.
TEST_F(AtriumInput, ThePlayerListsTitleFollowsItsTab)
{
    start(kToTheCity + "room 1001;wait-view 5;where tabs;sleep 29000;sleep 29000");
    ASSERT_TRUE(logged("atrium script: where done")) << log();
    std::vector<std::pair<int, int>> tabs;
    const std::string all = log();
    for (size_t at = all.find("atrium script: tab "); at != std::string::npos; at = all.find("atrium script: tab ", at + 1)) {
        int x = 0, y = 0;
        if (std::sscanf(all.c_str() + at, "atrium script: tab %d %d", &x, &y) == 2)
            tabs.emplace_back(x, y);
    }
    ASSERT_EQ(tabs.size(), 2u) << log();
    XPlayer::Area pane;
    ASSERT_TRUE(XPlayer::waitFor([&] { return m_x.find("玩家列表", pane); })) << m_x.titles();
    xtest::XTopLevels top;
    ASSERT_TRUE(top.ok());
    closeSystemMessage();
    const struct {
        const char* name;
        size_t tab;
        const char* title;
    } rows[] = {
        {"the friends' tab", 1, "好友列表"},
        {"the players' tab", 0, "玩家列表"},
        {"the friends' tab again", 1, "好友列表"},
        {"the players' tab again", 0, "玩家列表"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        m_x.shortClick(pane.x + tabs[row.tab].first, pane.y + tabs[row.tab].second, 20);
        std::string title;
        EXPECT_TRUE(XPlayer::waitFor([&] { return (title = top.title(pane.window)) == row.title; }))
            << "the window is titled " << title;
    }
}

// A room pane closed from the window manager (its close box) hides, and the
// bar's button for it then offers to show it again: one press brings it
// back. Each pane is first shown with its button, so that the look of the
// button offering to show it is known.
TEST_F(AtriumInput, APaneClosedFromTheWindowManagerComesBackWithOnePressOnTheBar)
{
    start(kToTheCity + "room 1001;wait-view 5;where show-chat;where show-list;sleep 29000;sleep 29000");
    ASSERT_TRUE(logged("atrium script: where done", 2)) << log();
    int chatX = 0, chatY = 0, listX = 0, listY = 0;
    ASSERT_TRUE(toldPoint(1, chatX, chatY)) << log();
    ASSERT_TRUE(toldPoint(2, listX, listY)) << log();
    const XPlayer::Area main = mainWindow();
    xtest::XTopLevels top;
    ASSERT_TRUE(top.ok());
    // The text in the middle of a bar button as the screen shows it: where
    // it differs from the button's face (whatever colour the pointer over it
    // gives the face), the pointer moved away over the room's top middle.
    auto face = [&](int x, int y) {
        m_x.moveTo(main.x + main.width / 2 + 40, main.y + 60);
        const Picture p = m_x.picture({0, main.x + x - 30, main.y + y - 10, 60, 20});
        std::map<uint32_t, size_t> colours;
        for (uint32_t py = 0; py < p.height; ++py)
            for (uint32_t px = 0; px < p.width; ++px)
                ++colours[p.at(px, py)];
        if (colours.empty())
            return std::string();
        const uint32_t ground = std::max_element(colours.begin(), colours.end(), [](const auto& a, const auto& b) {
                                    return a.second < b.second;
                                })->first;
        std::string text;
        for (uint32_t py = 0; py < p.height; ++py)
            for (uint32_t px = 0; px < p.width; ++px)
                text += p.at(px, py) == ground ? '.' : '#';
        return text;
    };
    auto rows = [](const std::string& face) {
        std::string out;
        for (size_t i = 0; i < face.size(); i += 60)
            out += face.substr(i, 60) + "\n";
        return out;
    };
    // Once drawn and still (two looks a moment apart agree), and not other.
    auto stillFace = [&](int x, int y, std::string& out, const std::string& other) {
        std::string before;
        return XPlayer::waitFor([&] {
            out = face(x, y);
            const bool drawn = std::count(out.begin(), out.end(), '#') > 20;
            const bool still = drawn && out == before && out != other;
            before = out;
            return still;
        });
    };
    const struct {
        const char* name;
        const char* title;
        int x, y;
        bool shownAtFirst;
    } panes[] = {{"chat", "游戏聊天", chatX, chatY, false}, {"player list", "玩家列表", listX, listY, true}};
    for (const auto& p : panes) {
        SCOPED_TRACE(p.name);
        auto shows = [&] {
            const ::Window w = top.byTitle(p.title);
            return w && top.viewable(w);
        };
        ASSERT_TRUE(XPlayer::waitFor([&] { return shows() == p.shownAtFirst; })) << m_x.titles();
        closeSystemMessage();
        std::string hideFace, showFace;
        if (p.shownAtFirst) {
            ASSERT_TRUE(stillFace(p.x, p.y, hideFace, {}));
            m_x.shortClick(main.x + p.x, main.y + p.y, 20);
            ASSERT_TRUE(XPlayer::waitFor([&] { return !shows(); })) << "the bar hides it";
        }
        ASSERT_TRUE(stillFace(p.x, p.y, showFace, hideFace));
        m_x.shortClick(main.x + p.x, main.y + p.y, 20);
        ASSERT_TRUE(XPlayer::waitFor(shows)) << "the bar shows it";
        ASSERT_TRUE(stillFace(p.x, p.y, hideFace, showFace)) << "the bar offers to hide it";

        XPlayer::Area pane;
        ASSERT_TRUE(m_x.find(p.title, pane)) << m_x.titles();
        m_x.close(pane);
        ASSERT_TRUE(XPlayer::waitFor([&] { return !shows(); })) << "the close box hides it";
        // The face reads as the show text, not the hide text: nearer the one
        // than the other, pixel by pixel (a focus mark or the pointer's
        // highlight may differ from the first look).
        auto apart = [](const std::string& a, const std::string& b) {
            size_t n = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
            for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
                n += a[i] != b[i];
            return n;
        };
        std::string now;
        const bool offered = XPlayer::waitFor([&] {
            now = face(p.x, p.y);
            return std::count(now.begin(), now.end(), '#') > 20 && apart(now, showFace) < apart(now, hideFace);
        });
        std::string exposed, over;
        if (!offered) {
            // Whether the bar holds the wrong button or only was not drawn
            // again: a window of the test's own covers the button until the
            // screen shows it, and what the program draws there once it goes
            // is read. And which window X shows at the button's place.
            const XPlayer::Area place{0, main.x + p.x - 40, main.y + p.y - 15, 80, 30};
            const bool covered = m_x.cover(place, 0xFF00FF);
            m_x.uncover();
            std::string before;
            XPlayer::waitFor([&] {
                exposed = face(p.x, p.y);
                const bool still = std::count(exposed.begin(), exposed.end(), '#') > 20 && exposed == before;
                before = exposed;
                return still;
            });
            over = covered ? "" : "(the cover never showed) ";
            const std::vector<::Window> order = top.stacking();
            for (auto w = order.rbegin(); w != order.rend(); ++w) {
                const xtest::XTopLevels::Geometry g = top.client(*w);
                if (top.viewable(*w) && main.x + p.x >= g.x && main.x + p.x < g.x + g.w && main.y + p.y >= g.y
                    && main.y + p.y < g.y + g.h) {
                    over += "[" + top.title(*w) + "]";
                    break;
                }
            }
        }
        EXPECT_TRUE(offered) << "the bar offers to show it; its face now, then the show and hide faces, then the face "
                                "drawn again once uncovered:\n"
                             << rows(now) << "\n" << rows(showFace) << "\n" << rows(hideFace) << "\n" << rows(exposed)
                             << "X shows at the button's place the window " << over << "\n"
                             << log();
        m_x.shortClick(main.x + p.x, main.y + p.y, 20);
        EXPECT_TRUE(XPlayer::waitFor(shows)) << "one press shows it again";
    }
}

// The player works in a pane and turns straight to the bar or to the pane's
// close box: a press on the bar's button right after a click in the pane
// hides the pane, as a close from the window manager does, and the next press
// shows it again, every time. (The pane may still have the keyboard when the
// press comes: no grab of the pointer for it takes the press away.)
TEST_F(AtriumInput, APressOnTheBarRightAfterAClickInAPaneIsTaken)
{
    pid_t atrium = -1;
    const std::vector<RoomPane> panes = enterRoomWithPanes(atrium);
    ASSERT_FALSE(panes.empty()) << log();
    const XPlayer::Area main = mainWindow();
    xtest::XTopLevels top;
    ASSERT_TRUE(top.ok());
    constexpr int kRounds = 8;
    for (const auto& p : panes) {
        SCOPED_TRACE(p.name);
        auto shows = [&] {
            const ::Window w = top.byTitle(p.title);
            return w && top.viewable(w);
        };
        closeSystemMessage();
        if (!shows())
            m_x.shortClick(main.x + p.x, main.y + p.y, 20);
        ASSERT_TRUE(XPlayer::waitFor(shows)) << "the bar shows it";
        int hidden = 0, shownAgain = 0;
        for (int round = 0; round < kRounds; ++round) {
            XPlayer::Area pane;
            ASSERT_TRUE(m_x.find(p.title, pane)) << m_x.titles();
            m_x.shortClick(pane.x + pane.width / 2, pane.y + pane.height / 2, 20);
            if (round % 2)
                m_x.close(pane);
            else
                m_x.shortClick(main.x + p.x, main.y + p.y, 20);
            if (!XPlayer::waitFor([&] { return !shows(); }, 10000))
                break;
            ++hidden;
            m_x.shortClick(main.x + p.x, main.y + p.y, 20);
            if (!XPlayer::waitFor(shows, 10000))
                break;
            ++shownAgain;
        }
        EXPECT_EQ(hidden, kRounds) << "presses and closes that hid it, of " << kRounds;
        EXPECT_EQ(shownAgain, kRounds) << "presses that showed it again, of " << kRounds;
    }
}

// The right move button stands beside the player list while the list covers
// its place at the room's right edge. The list moved 20 pixels further into
// the room: the button comes out beside it again, and a press on it moves the
// camera to the right.
TEST_F(AtriumInput, TheRightMoveButtonFollowsThePlayerList)
{
    const std::string moved = m_dir.file("list-moved");
    start(kToTheCity + "room 1001;wait-view 5;where room;where right;wait-file " + moved
          + ";where right;wait-camera;sleep 29000;sleep 29000");
    ASSERT_TRUE(logged("atrium script: where done", 2)) << log();
    int roomLeft = 0, roomTop = 0, roomWidth = 0, roomHeight = 0;
    ASSERT_TRUE(toldRoom(roomLeft, roomTop, roomWidth, roomHeight)) << log();
    const XPlayer::Area main = mainWindow();
    xtest::XTopLevels top;
    ASSERT_TRUE(top.ok());
    ::Window list = 0;
    ASSERT_TRUE(XPlayer::waitFor([&] { return (list = top.byTitle("玩家列表")) && top.viewable(list); }))
        << m_x.titles();
    xtest::XTopLevels::Geometry at = top.geometry(list);
    at.x -= 20;
    XMoveWindow(top.display(), list, at.x, at.y);
    XFlush(top.display());
    ASSERT_TRUE(XPlayer::waitFor([&] { return top.geometry(list) == at; })) << top.geometry(list) << " not " << at;
    letGoOn(moved);
    // The list's own left edge on the screen, the button's middle 13 pixels left of it.
    int listLeft = 0, listTop = 0;
    ::Window child = 0;
    XTranslateCoordinates(top.display(), list, DefaultRootWindow(top.display()), 0, 0, &listLeft, &listTop, &child);
    const int buttonX = listLeft - 13, buttonY = main.y + roomTop + roomHeight / 2;
    ASSERT_LT(listTop, buttonY) << "the list still covers the edge's middle";
    ASSERT_GT(main.x + roomLeft + roomWidth, listLeft + 25) << "and the button's place at the edge";
    // Pressed until the camera moves (the lobby takes the list's move in a
    // moment); the welcome's system message, which may show over that place,
    // closed first as the player closes it.
    bool movedCamera = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(100);
    while (!movedCamera && std::chrono::steady_clock::now() < deadline) {
        XPlayer::Area message;
        if (m_x.find("系统消息", message))
            m_x.close(message);
        m_x.shortClick(buttonX, buttonY, 20);
        movedCamera = XPlayer::waitFor([&] { return count(log(), "atrium script: wait-camera done") > 0; }, 3000);
    }
    int toldX = 0, toldY = 0;
    toldPoint(2, toldX, toldY);
    ASSERT_TRUE(movedCamera) << "a press beside the list moves the camera; pressed at " << buttonX << "," << buttonY
                             << ", the lobby tells the button at " << main.x + toldX << "," << main.y + toldY << "\n"
                             << log();
    // The camera as the room stood before the press, and after it (the last told).
    float eye[2][4] = {};
    const std::string all = log();
    const size_t first = all.find("atrium script: camera "), last = all.rfind("atrium script: camera ");
    ASSERT_NE(first, last) << all;
    ASSERT_EQ(std::sscanf(all.c_str() + first, "atrium script: camera %f %f %f %f", &eye[0][0], &eye[0][1], &eye[0][2],
                          &eye[0][3]), 4);
    ASSERT_EQ(std::sscanf(all.c_str() + last, "atrium script: camera %f %f %f %f", &eye[1][0], &eye[1][1], &eye[1][2],
                          &eye[1][3]), 4);
    EXPECT_GT(eye[1][0], eye[0][0]) << "to the right";
    EXPECT_FLOAT_EQ(eye[1][1], eye[0][1]) << "no nearer, no further";
}


// The room's "离开" pressed while a chair's answer is on its way, in every
// game: held at lobbyd until the lobby has left (the answer comes late), or
// given at once with the game client held at its start until the lobby has
// left (the client comes up late). Either way the player stays on the city
// map: no game client runs for the chair and none of its windows (its table
// or a question) shows, and the server holds the chair for nobody. One
// community, one lobby, the rows one after another.
class AtriumLateLeave : public AtriumInput {
protected:
    void SetUp() override
    {
        registerLobbyCommands();
        AtriumInput::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // The pig and mahjong servers link to lobbyd, which learns from them
        // where their tables are and confirms each join they are sent.
        for (const auto& [gamed, game] : {std::pair{&m_pig, "pig"}, std::pair{&m_mahjong, "mahjong"}}) {
            e2e::ServerProcess* server = gamed;
            ASSERT_TRUE(server->start(GAMED_PATH,
                                      {"--game", game, "--port", "0", "--ticket-key", m_dir.file("ticket.key"),
                                       "--locations", m_dir.file("LocationCfg/locations.xml"), "--lobby",
                                       "127.0.0.1:" + std::to_string(m_lobbyd.port(0)), "--bot-wait-ms", "100",
                                       "--bot-act-ms", "10"},
                                      m_dir.file(std::string("gamed-") + game + ".log")));
            ASSERT_NE(server->port(0), 0) << server->log();
            const auto linked = [&] { return server->log().find("linked to the lobby server") != std::string::npos; };
            ASSERT_TRUE(XPlayer::waitFor(linked, 60000)) << server->log();
        }
        ASSERT_TRUE(addAccount("watcher", "watch-pass1"));
    }

    // The processes the lobby started that still run (its game clients).
    static std::vector<pid_t> childrenOf(pid_t parent)
    {
        std::vector<pid_t> found;
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            const std::string stat = readAll((entry.path() / "stat").string());
            const size_t close = stat.rfind(')');
            char state = 0;
            int ppid = 0;
            if (close == std::string::npos || std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) != 2)
                continue;
            if (ppid == parent && state != 'Z')
                found.push_back(static_cast<pid_t>(std::atoi(entry.path().filename().c_str())));
        }
        return found;
    }
    // The shown top-level windows of every process but the lobby: the game
    // clients' tables and boxes.
    std::vector<std::string> othersShown(xtest::XTopLevels& top, pid_t lobby)
    {
        std::vector<std::string> shown;
        for (::Window w : top.stacking()) {
            if (!top.viewable(w))
                continue;
            const long pid = top.pid(w);
            if (pid > 0 && pid != lobby)
                shown.push_back(top.title(w) + " (process " + std::to_string(pid) + ")");
        }
        return shown;
    }
    // Who sits on the chair as lobbyd tells another player (0: nobody).
    int64_t sitterOf(uint32_t chairId)
    {
        NzMessaging::CzMsgChannel channel;
        if (channel.connect(platform::net::loopbackAddress(), m_lobbyd.port(0)) != 0)
            return -1;
        CmLogin login;
        login.userName = NzFoundation::CzString("watcher");
        login.password = NzFoundation::CzString("watch-pass1");
        login.domain = 1;
        if (!dynamic_cast<CmLoginOp*>(ask(channel, login).get()))
            return -1;
        CmGetOneUserIdFormLocations where;
        where.setLocations(&chairId, 1);
        auto answer = ask(channel, where);
        auto* one = dynamic_cast<CmGetOneUserIdFormLocationsOp*>(answer.get());
        return one && one->count == 1 ? int64_t(one->userId(0)) : -1;
    }
    // Sends one command and waits for the one answering it.
    static NzMessaging::CzCommandPtr ask(NzMessaging::CzMsgChannel& channel, NzMessaging::CzCommand& command)
    {
        static uint32_t next = 1;
        command.requestId = next++;
        NzMessaging::CzMessage frame;
        frame.setCommand(command);
        if (channel.send(frame, 2000) != 0)
            return nullptr;
        NzMessaging::CzCommandPtr answer;
        XPlayer::waitFor([&] {
            NzMessaging::CzMessage in;
            while (!answer && channel.receive(in) == NzMessaging::kChannelOk)
                while (NzMessaging::CzCommandPtr c = in.takeCommand())
                    if (c->sourceId == command.requestId)
                        answer = std::move(c);
            return answer != nullptr;
        }, 60000);
        return answer;
    }

    e2e::ServerProcess m_pig, m_mahjong;
};

TEST_F(AtriumLateLeave, TheRoomsLeaveTakesEffectHoweverLateTheChairsAnswerOrTheClientsStartComes)
{
    enum class Late { Answer, ClientStart };
    struct Row {
        const char* game;
        const char* quarter;
        uint32_t room;
        uint32_t chair; // as the script's aim counts them
        Late late;
    };
    const Row rows[] = {
        {"landlord", "POKER", 1001, 3, Late::Answer}, {"landlord", "POKER", 1001, 4, Late::ClientStart},
        {"pig", "POKER", 1101, 4, Late::Answer},      {"pig", "POKER", 1101, 5, Late::ClientStart},
        {"mahjong", "MJ", 1501, 4, Late::Answer},     {"mahjong", "MJ", 1501, 5, Late::ClientStart},
    };
    const size_t n = sizeof rows / sizeof rows[0];
    const std::string startHold = m_dir.file("start-hold");
    ::setenv("ATRIUM_TEST_START_HOLD", startHold.c_str(), 1);
    auto hold = [](const std::string& file, bool on) {
        if (on)
            std::ofstream(file) << "hold\n";
        else
            std::filesystem::remove(file);
    };
    std::string script = kToTheCity;
    for (size_t i = 0; i < n; ++i)
        script += std::string("map ") + rows[i].quarter + ";room " + std::to_string(rows[i].room) + ";wait-view 5;aim "
                  + std::to_string(rows[i].chair) + ";where exit;wait-view 3;wait-file "
                  + m_dir.file("row-" + std::to_string(i)) + ";";
    hold(seatHold(), rows[0].late == Late::Answer);
    hold(startHold, rows[0].late == Late::ClientStart);
    // The clients' boxes are shown as to a player, where X sees them.
    const pid_t atrium = start(script + "quit", false);
    ::unsetenv("ATRIUM_TEST_START_HOLD");
    xtest::XTopLevels top;
    ASSERT_TRUE(top.ok());
    size_t answersTaken = 0, answersHeld = 0;
    for (size_t i = 0; i < n; ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(std::string(row.game) + (row.late == Late::Answer ? ": the answer late" : ": the client late"));
        ASSERT_TRUE(logged("atrium script: where done", i + 1)) << log();
        int chairX = 0, chairY = 0, exitX = 0, exitY = 0;
        long long chairId = 0;
        ASSERT_TRUE(toldPoint(2 * i + 1, chairX, chairY) && toldPoint(2 * i + 2, exitX, exitY)) << log();
        ASSERT_TRUE(toldNumber("chair", i + 1, chairId)) << log();
        const XPlayer::Area main = mainWindow();
        closeSystemMessage();
        m_x.shortClick(main.x + chairX, main.y + chairY);
        if (row.late == Late::Answer) {
            // lobbyd has the sit and holds its answer.
            ++answersHeld;
            ASSERT_TRUE(XPlayer::waitFor([&] { return count(m_lobbyd.log(), " held") >= answersHeld; }, 60000))
                << "the tap on the chair was lost\n" << m_lobbyd.log() << log();
        } else {
            // The answer came and the lobby started the client, which waits at its start.
            ASSERT_TRUE(XPlayer::waitFor([&] { return !childrenOf(atrium).empty(); }, 60000))
                << "the tap on the chair was lost\n" << log();
        }
        m_x.shortClick(main.x + exitX, main.y + exitY);
        ASSERT_TRUE(logged("atrium script: wait-view done", 2 * i + 4)) << "离开 was not taken\n" << log();
        ++answersTaken;
        // Now the late part comes.
        if (row.late == Late::Answer) {
            hold(seatHold(), false);
            EXPECT_TRUE(logged("atrium script: answer to a seat taken", answersTaken)) << m_lobbyd.log() << log();
        } else {
            hold(startHold, false);
        }
        // Whatever the late part started ends, and nothing of a game shows
        // meanwhile (looked at every few milliseconds: a window shown for a
        // moment takes a press meant for the lobby).
        std::vector<std::string> shown, everShown;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        bool ended = false;
        while (!ended && std::chrono::steady_clock::now() < deadline) {
            shown = othersShown(top, atrium);
            everShown.insert(everShown.end(), shown.begin(), shown.end());
            ended = shown.empty() && childrenOf(atrium).empty();
            if (!ended)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(ended) << "game clients running: " << childrenOf(atrium).size();
        EXPECT_TRUE(everShown.empty()) << ::testing::PrintToString(everShown);
        // And nothing comes a few seconds later either.
        EXPECT_FALSE(XPlayer::waitFor([&] {
            shown = othersShown(top, atrium);
            return !shown.empty() || !childrenOf(atrium).empty();
        }, 3000)) << "game clients running: " << childrenOf(atrium).size()
                   << "; shown: " << ::testing::PrintToString(shown);
        // The lobby on the city map: its title names no place.
        XPlayer::Area city;
        const std::string cityEnd = "Orvane社区 ";
        const auto onTheCityMap = [&](const std::string& t) {
            return t.size() > cityEnd.size() && t.compare(t.size() - cityEnd.size(), cityEnd.size(), cityEnd) == 0;
        };
        EXPECT_TRUE(m_x.find(onTheCityMap, city)) << m_x.titles();
        EXPECT_EQ(sitterOf(static_cast<uint32_t>(chairId)), 0) << "the chair is held";
        // The next row holds its own late part.
        if (i + 1 < n) {
            hold(seatHold(), rows[i + 1].late == Late::Answer);
            hold(startHold, rows[i + 1].late == Late::ClientStart);
        }
        letGoOn(m_dir.file("row-" + std::to_string(i)));
    }
    EXPECT_EQ(finish(atrium), 0) << log();
}

// A quick change of chair in a landlord room, as a player who changes his
// mind: chair A, then chair B a moment later, while the game client the lobby
// starts for them is still coming up (held at its start until both answers
// reached the lobby, as a client takes a second to show). The player sits at
// B with one table in front of the lobby, never a table asking to reconnect
// or any other window of the game; 离开, pressed with the lobby brought back
// in front, takes the table from the screen and leaves its program hidden for
// the next seat, which the same program takes (the row of one chair). 离开
// pressed before the client is up leaves nothing of the game. The landlord
// server is linked to lobbyd, which confirms each join it is sent, so a join
// for a chair the player has left is refused as the community runs it. 离开
// is pressed once the screen shows it as it was before the first press. The
// rows one after another, in one lobby.
class AtriumChairChange : public AtriumLateLeave {
protected:
    AtriumChairChange() { m_linkLord = true; }

    // The lobby's main window brought in front as the player brings it back:
    // through the window manager's taskbar request, or raised without one.
    bool lobbyInFront(xtest::XTopLevels& top, ::Window lobby, ::Window table)
    {
        if (xstacking::underWindowManager()) {
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = lobby;
            e.xclient.message_type = XInternAtom(top.display(), "_NET_ACTIVE_WINDOW", False);
            e.xclient.format = 32;
            e.xclient.data.l[0] = 2;
            XSendEvent(top.display(), DefaultRootWindow(top.display()), False,
                       SubstructureRedirectMask | SubstructureNotifyMask, &e);
        } else {
            XRaiseWindow(top.display(), lobby);
        }
        XSync(top.display(), False);
        return XPlayer::waitFor([&] { return above(top, lobby, table); });
    }
    static bool above(xtest::XTopLevels& top, ::Window upper, ::Window lower)
    {
        const std::vector<::Window> order = top.stacking();
        const auto u = std::find(order.begin(), order.end(), upper), l = std::find(order.begin(), order.end(), lower);
        return u != order.end() && l != order.end() && u > l;
    }
    // The shown windows of the game clients, as (window, title).
    std::vector<std::pair<::Window, std::string>> gameWindows(xtest::XTopLevels& top, pid_t lobby)
    {
        std::vector<std::pair<::Window, std::string>> shown;
        for (::Window w : top.stacking()) {
            const long pid = top.viewable(w) ? top.pid(w) : -1;
            if (pid > 0 && pid != lobby)
                shown.emplace_back(w, top.title(w));
        }
        return shown;
    }
};

TEST_F(AtriumChairChange, TheLastChairPressedSeatsThePlayerAndTheRoomsLeaveLeavesNoClientBehind)
{
    enum class Leave { BeforeTheClient, Seated };
    enum class Client { New, Hidden };
    struct Row {
        const char* name;
        // As the script's aim counts them (chairB -1: one chair only); a row
        // begins with another chair than the last row's last, which the
        // script's aim would take as focused already.
        int chairA, chairB;
        int pauseMs; // between the two presses
        Client client;
        Leave leave;
        bool endClient; // the hidden client ends after the row (the next starts a new one)
    };
    const Row rows[] = {
        {"A then B 100 ms apart, 离开 before the client is up", 3, 4, 100, Client::New, Leave::BeforeTheClient, false},
        {"A then B 50 ms apart", 3, 4, 50, Client::New, Leave::Seated, true},
        {"A then B 300 ms apart", 5, 3, 300, Client::New, Leave::Seated, true},
        {"A then B 600 ms apart", 4, 5, 600, Client::New, Leave::Seated, false},
        {"one chair, the hidden client", 3, -1, 0, Client::Hidden, Leave::Seated, false},
    };
    const size_t n = sizeof rows / sizeof rows[0];
    const std::string startHold = m_dir.file("start-hold");
    ::setenv("ATRIUM_TEST_START_HOLD", startHold.c_str(), 1);
    std::string script = kToTheCity;
    for (size_t i = 0; i < n; ++i) {
        script += "map POKER;room 1001;wait-view 5;aim " + std::to_string(rows[i].chairA) + ";";
        if (rows[i].chairB >= 0)
            script += "aim " + std::to_string(rows[i].chairB) + ";";
        script += "where exit;wait-view 3;wait-file " + m_dir.file("row-" + std::to_string(i)) + ";";
    }
    // The clients' boxes are shown as to a player, where X sees them.
    const pid_t atrium = start(script + "quit", false);
    ::unsetenv("ATRIUM_TEST_START_HOLD");
    xtest::XTopLevels top;
    ASSERT_TRUE(top.ok());
    size_t points = 0, chairs = 0;
    pid_t client = 0;
    for (size_t i = 0; i < n; ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        const bool change = row.chairB >= 0;
        ASSERT_TRUE(logged("atrium script: where done", i + 1)) << log();
        int ax = 0, ay = 0, bx = 0, by = 0, exitX = 0, exitY = 0;
        long long chairA = 0, chairB = 0;
        ASSERT_TRUE(toldPoint(++points, ax, ay) && toldNumber("chair", ++chairs, chairA)) << log();
        if (change)
            ASSERT_TRUE(toldPoint(++points, bx, by) && toldNumber("chair", ++chairs, chairB)) << log();
        ASSERT_TRUE(toldPoint(++points, exitX, exitY)) << log();
        const long long last = change ? chairB : chairA;
        const XPlayer::Area main = mainWindow();
        closeSystemMessage();
        ASSERT_EQ(childrenOf(atrium).empty(), row.client == Client::New);

        // Every window of the game looked at every few milliseconds from the
        // first press on: one shown for a moment takes a press meant for the lobby.
        std::vector<std::string> everShown;
        ::Window table = 0;
        size_t mostAtOnce = 0;
        auto watch = [&](const std::function<bool()>& done, int ms) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
            for (;;) {
                const auto shown = gameWindows(top, atrium);
                mostAtOnce = std::max(mostAtOnce, shown.size());
                for (const auto& [w, title] : shown) {
                    if (std::find(everShown.begin(), everShown.end(), title) == everShown.end())
                        everShown.push_back(title);
                    if (title == "斗地主")
                        table = w;
                }
                if (done() || std::chrono::steady_clock::now() > deadline)
                    return done();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        };
        const auto onlyTheTable = [&] {
            return std::all_of(everShown.begin(), everShown.end(), [](const std::string& t) { return t == "斗地主"; });
        };

        // 离开 as the screen shows it before anything of the game can come.
        const XPlayer::Area exitArea{main.window, main.x + exitX - 16, main.y + exitY - 6, 32, 12};
        const Picture exitDrawn = m_x.picture(exitArea);
        ASSERT_FALSE(exitDrawn.rgb.empty());
        const auto exitShows = [&] {
            return XPlayer::waitFor([&] { return m_x.picture(exitArea).rgb == exitDrawn.rgb; }, 30000);
        };
        const size_t answers = count(log(), "atrium script: answer to a seat taken");
        if (row.client == Client::New)
            std::ofstream(startHold) << "hold\n";
        m_x.shortClick(main.x + ax, main.y + ay);
        if (change) {
            // The player's pace between the two chairs.
            std::this_thread::sleep_for(std::chrono::milliseconds(row.pauseMs));
            m_x.shortClick(main.x + bx, main.y + by);
        }
        // lobbyd has the player at the last chair (two presses between two
        // frames of the room are one, at the place of the last), the lobby
        // took an answer, and the new client waits at its start.
        ASSERT_TRUE(XPlayer::waitFor([&] { return sitterOf(static_cast<uint32_t>(last)) > 0; }, 60000)) << log();
        ASSERT_TRUE(logged("atrium script: answer to a seat taken", answers + 1)) << m_lobbyd.log() << log();
        ASSERT_TRUE(watch([&] { return childrenOf(atrium).size() == 1; }, 60000)) << log();
        if (row.leave == Leave::BeforeTheClient) {
            EXPECT_TRUE(exitShows()) << "离开 covered";
            m_x.shortClick(main.x + exitX, main.y + exitY);
            ASSERT_TRUE(logged("atrium script: wait-view done", 2 * i + 4)) << "离开 was not taken\n" << log();
            std::filesystem::remove(startHold);
            EXPECT_TRUE(watch([&] { return gameWindows(top, atrium).empty() && childrenOf(atrium).empty(); }, 120000))
                << "game clients running: " << childrenOf(atrium).size();
            EXPECT_TRUE(everShown.empty()) << ::testing::PrintToString(everShown);
            EXPECT_EQ(sitterOf(static_cast<uint32_t>(last)), 0) << "the chair is held";
        } else {
            std::filesystem::remove(startHold);
            // Seated at the last chair: its table above the lobby, and lobbyd
            // has the player there and not on the chair he left.
            const bool seated = watch([&] {
                return !onlyTheTable() || (table && top.viewable(table) && above(top, table, main.window));
            }, 120000);
            ASSERT_TRUE(seated && onlyTheTable()) << "shown: " << ::testing::PrintToString(everShown) << "\n"
                                                  << m_gamed.log() << log();
            EXPECT_GT(sitterOf(static_cast<uint32_t>(last)), 0)
                << "seated at the chair pressed last\n" << m_gamed.log() << m_lobbyd.log() << log();
            if (change)
                EXPECT_EQ(sitterOf(static_cast<uint32_t>(chairA)), 0) << "the chair left is free";
            const std::vector<pid_t> running = childrenOf(atrium);
            ASSERT_EQ(running.size(), 1u);
            if (row.client == Client::Hidden)
                EXPECT_EQ(running[0], client) << "the hidden client takes the next seat";
            client = running[0];
            // Nothing else of the game comes a moment later (a refused join's
            // box, a broken link's question).
            EXPECT_FALSE(watch([&] { return !onlyTheTable(); }, 3000))
                << ::testing::PrintToString(everShown) << "\n" << m_gamed.log() << log();
            EXPECT_EQ(mostAtOnce, 1u) << "one table";

            ASSERT_TRUE(lobbyInFront(top, main.window, table));
            EXPECT_TRUE(exitShows()) << "离开 covered";
            m_x.shortClick(main.x + exitX, main.y + exitY);
            ASSERT_TRUE(logged("atrium script: wait-view done", 2 * i + 4)) << "离开 was not taken\n" << log();
            EXPECT_TRUE(watch([&] { return gameWindows(top, atrium).empty(); }, 60000)) << "the table stays shown";
            // The client stays, hidden, for the next seat.
            EXPECT_FALSE(watch([&] { return childrenOf(atrium) != std::vector<pid_t>{client}; }, 3000))
                << "the client after 离开: " << ::testing::PrintToString(childrenOf(atrium));
            EXPECT_TRUE(onlyTheTable()) << ::testing::PrintToString(everShown);
            EXPECT_TRUE(XPlayer::waitFor([&] { return sitterOf(static_cast<uint32_t>(last)) == 0; }, 60000))
                << "the chair is held";
        }
        // Nothing of the game shows after 离开, now or a moment later.
        const size_t seenBefore = everShown.size();
        EXPECT_FALSE(watch([&] { return everShown.size() > seenBefore || !gameWindows(top, atrium).empty(); }, 3000))
            << ::testing::PrintToString(everShown);
        // The lobby on the city map: its title names no place.
        XPlayer::Area city;
        const std::string cityEnd = "Orvane社区 ";
        EXPECT_TRUE(m_x.find([&](const std::string& t) {
            return t.size() > cityEnd.size() && t.compare(t.size() - cityEnd.size(), cityEnd.size(), cityEnd) == 0;
        }, city)) << m_x.titles();
        if (row.endClient) {
            // The session of that client ends; the lobby takes note.
            platform::os::terminate(client);
            EXPECT_TRUE(watch([&] { return childrenOf(atrium).empty(); }, 60000)) << "the client ended";
        }
        letGoOn(m_dir.file("row-" + std::to_string(i)));
    }
    EXPECT_EQ(finish(atrium), 0) << log();
}

}

namespace {

using namespace e2e;

// A box over a box in the lobby: the lobby server is lost while the exit
// lottery or another box is up. The server-lost box comes in front of it
// with the keyboard and the player's Return answers it; the exit lottery
// then stands in front of every box still up, and the player's press on its
// "退出大厅" ends the lobby (the lobby never freezes with every window
// keeping input from the player).
struct BoxUp {
    const char* name;
    const char* steps; // the script's steps that put it up
    bool lottery;      // the box up is the exit lottery (else the About box)
};

class AtriumBoxOverBox : public AtriumInput, public ::testing::WithParamInterface<BoxUp> {};

TEST_P(AtriumBoxOverBox, TheServerLostBoxComesInFrontAndTheLotteryEndsTheLobby)
{
    const BoxUp& row = GetParam();
    const pid_t atrium = start(kToTheCity + row.steps + "sleep 29000;sleep 29000;sleep 29000;sleep 29000", false);
    xtest::XTopLevels top;
    ASSERT_TRUE(top.ok());
    const XPlayer::Area main = mainWindow();
    ASSERT_NE(main.window, 0u);
    closeSystemMessage();
    // The first box, in front with the keyboard.
    ::Window first = 0;
    if (row.lottery) {
        first = exitLottery(top);
    } else {
        XPlayer::Area about;
        if (m_x.waitWindow("About", about))
            first = about.window;
    }
    ASSERT_NE(first, 0u) << m_x.titles() << log();
    EXPECT_TRUE(XPlayer::waitFor([&] { return xstacking::inFront(top.display(), first, {}); }))
        << "the first box in front";

    m_lobbyd.kill();
    // The server-lost box: titled as the lobby, a window of its own.
    XPlayer::Area lost;
    ASSERT_TRUE(XPlayer::waitFor([&] {
        return m_x.find([](const std::string& t) { return t.find("Orvane社区") != std::string::npos; }, lost,
                        [&](const XPlayer::Area& a) { return a.window != main.window; });
    })) << m_x.titles() << log();
    EXPECT_TRUE(XPlayer::waitFor([&] { return xstacking::inFront(top.display(), lost.window, {first}); }))
        << "the server-lost box in front of the first box, with the keyboard; active "
        << xstacking::active(top.display()) << ", lost box " << lost.window << ", first " << first;
    m_x.key(XK_Return);
    ASSERT_TRUE(XPlayer::waitFor([&] { return !top.viewable(lost.window); })) << "Return answered the server-lost box";

    // The exit lottery, in front of the box still up, and its 退出大厅 pressed.
    const ::Window lottery = row.lottery ? first : exitLottery(top);
    ASSERT_NE(lottery, 0u) << m_x.titles() << log();
    std::vector<::Window> below;
    if (!row.lottery && top.viewable(first))
        below.push_back(first);
    EXPECT_TRUE(XPlayer::waitFor([&] { return xstacking::inFront(top.display(), lottery, below); }))
        << "the exit lottery in front with the keyboard";
    EXPECT_TRUE(top.hasState(lottery, "_NET_WM_STATE_SKIP_TASKBAR") || !xstacking::underWindowManager())
        << "the lottery is kept off the taskbar";
    int left = 0, upper = 0;
    ::Window child = 0;
    ASSERT_TRUE(XTranslateCoordinates(top.display(), lottery, DefaultRootWindow(top.display()), 0, 0, &left, &upper,
                                      &child));
    // 退出大厅: the movie's right button, at the foot of the window.
    const int x = left + 752 - 110, y = upper + top.geometry(lottery).h - 26;
    EXPECT_TRUE(XPlayer::waitFor([&] {
        m_x.click(x, y);
        return XPlayer::waitFor([&] { return !top.viewable(lottery); }, 3000);
    }, 60000)) << "a press on 退出大厅 ended the lottery\n" << log();
    EXPECT_EQ(finish(atrium), 0) << log();
}

INSTANTIATE_TEST_SUITE_P(BoxesUp, AtriumBoxOverBox,
                         ::testing::Values(BoxUp{"lottery", "close;wait-lottery;", true},
                                           BoxUp{"about", "about;", false}),
                         [](const ::testing::TestParamInfo<BoxUp>& info) { return std::string(info.param.name); });

}

// Whole system: every card client at a table of the real gamed, started by
// the pipe harness as the lobby starts it, and the ways its table leaves the
// screen as X reports them. The room's 离开 between hands hides the table
// at once and the lobby's next seat shows the same window again; a move to
// another chair of the server keeps it shown; every seat brings it in front
// of the lobby. The quit question the room's
// 离开 raises during a hand comes above the lobby (here a window of the
// test's own that had the player's attention) and holds its table; the
// player who turns back to the lobby the moment it came keeps the keyboard
// there, however late the program draws the question; the
// table's close asks nothing more, and a press on the table brings the
// question back in front. The result and history windows
// of a table go with it however it leaves. A table the player minimised
// comes back restored at the next seat, without those windows.
#include "CardTableRun.h"
#include "XPlayer.h"
#include "XStacking.h"

#include <csignal>
#include <fstream>
#include <functional>
#include <poll.h>
#include <sys/stat.h>

namespace {

using e2e::XPlayer;

struct LeaveCase {
    const char* game;
    const char* program;
    uint32_t seatForm;
    uint32_t firstUser;
    const char* launchParameter;
    const char* title; // the table window's
    // A picture alice takes while the hand runs (her first decision, or a trick to follow).
    const char* midHandShot;
    // Hands at the pace of the reconnect test's tables: a hand lasts while the lobby's order comes.
    std::vector<std::string> steadyArgs;
    // Quick hands: the server's players act at once; the table then rests between hands.
    std::vector<std::string> quickArgs;
    // The table shows its result window (金榜) at a hand's end; the dice table only offers its history.
    bool showsResult;
    // How a table without a result window shows a hand's end: a line of its log.
    const char* handOverLine;
    // The take-over shows its notice over the table (it takes the table's clicks).
    bool takeOverNotice;
};

std::string caseName(const ::testing::TestParamInfo<LeaveCase>& info) { return info.param.game; }
void PrintTo(const LeaveCase& c, std::ostream* out) { *out << c.game; }

const LeaveCase kCases[] = {
    {"lord", LORD_PATH, 4, 101, "", "斗地主", "midhand",
     {"--bot-wait-ms", "200", "--bot-act-ms", "500", "--turn-seconds", "30", "--next-hand-ms", "2000", "--seed", "11"},
     {"--bot-wait-ms", "200", "--bot-act-ms", "20", "--turn-seconds", "30", "--next-hand-ms", "600000", "--seed", "11"},
     true, "hand over", true},
    {"pig", PIG_PATH, 4, 101, "", "拱猪", "trick",
     {"--rule-mode", "0", "--bot-wait-ms", "200", "--bot-act-ms", "150", "--turn-seconds", "30", "--trick-pause-ms", "300",
      "--next-hand-ms", "2000", "--seed", "7"},
     {"--rule-mode", "0", "--bot-wait-ms", "200", "--bot-act-ms", "20", "--turn-seconds", "30", "--trick-pause-ms", "20",
      "--next-hand-ms", "600000", "--seed", "7"},
     true, "hand over", true},
    {"crest", CREST_PATH, 4, 101, "", "冠徽", "midhand",
     {"--bot-wait-ms", "200", "--bot-act-ms", "500", "--turn-seconds", "30", "--next-hand-ms", "2000", "--seed", "7"},
     {"--bot-wait-ms", "200", "--bot-act-ms", "20", "--turn-seconds", "30", "--next-hand-ms", "600000", "--seed", "7"},
     true, "deal over", true},
    {"ladder", LADDER_PATH, 10, 201, "3", "攀梯", "midhand",
     {"--bot-wait-ms", "200", "--bot-act-ms", "300", "--turn-seconds", "20", "--next-hand-ms", "1000", "--seed", "21"},
     {"--bot-wait-ms", "200", "--bot-act-ms", "20", "--turn-seconds", "20", "--next-hand-ms", "600000", "--seed", "21"},
     true, nullptr, true},
    {"dice", DICE_PATH, 4, 301, "", "酒吧骰子", "turn",
     {"--bot-wait-ms", "200", "--bot-act-ms", "500", "--turn-seconds", "20", "--next-hand-ms", "1000", "--seed", "5"},
     {"--bot-wait-ms", "200", "--bot-act-ms", "20", "--turn-seconds", "20", "--next-hand-ms", "600000", "--seed", "5"},
     false, "hand over", false},
};

// What X says of one window, read afresh.
bool viewable(XPlayer& x, ::Window w)
{
    XWindowAttributes a{};
    return XGetWindowAttributes(x.display(), w, &a) && a.map_state == IsViewable;
}
// Unmapped (hidden or withdrawn), or gone.
bool unmapped(XPlayer& x, ::Window w)
{
    XWindowAttributes a{};
    return !XGetWindowAttributes(x.display(), w, &a) || a.map_state == IsUnmapped;
}

// A window property of 32-bit items, on w.
std::vector<unsigned long> windowList(XPlayer& x, ::Window w, const char* property)
{
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> out;
    if (XGetWindowProperty(x.display(), w, XInternAtom(x.display(), property, False), 0, 4096, False, AnyPropertyType,
                           &type, &format, &items, &after, &data) == Success
        && data && format == 32) {
        const unsigned long* v = reinterpret_cast<const unsigned long*>(data);
        out.assign(v, v + items);
    }
    if (data)
        XFree(data);
    return out;
}

// Where w stands among the top-level windows, bottom first (-1: not there).
int stackIndex(XPlayer& x, ::Window w)
{
    const std::vector<::Window> order = xstacking::order(x.display());
    auto at = std::find(order.begin(), order.end(), w);
    return at == order.end() ? -1 : static_cast<int>(at - order.begin());
}

// The keyboard coming to a small top-level window made from now on (a
// question), heard the moment X tells it on a connection of its own.
class KeyboardWatch {
public:
    KeyboardWatch() : m_display(XPlayer::openDisplay())
    {
        if (m_display) {
            XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
            XSync(m_display, False);
        }
    }
    ~KeyboardWatch()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    KeyboardWatch(const KeyboardWatch&) = delete;
    KeyboardWatch& operator=(const KeyboardWatch&) = delete;
    bool ok() const { return m_display != nullptr; }

    // The small window that has the keyboard, once one has (0 at the deadline);
    // between looks at X, pump runs.
    ::Window waitKeyboard(int ms, const std::function<void()>& pump)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < deadline) {
            pump();
            pollfd p{ConnectionNumber(m_display), POLLIN, 0};
            ::poll(&p, 1, 20);
            while (XPending(m_display)) {
                XEvent e;
                XNextEvent(m_display, &e);
                if (e.type == CreateNotify && e.xcreatewindow.parent == DefaultRootWindow(m_display)
                    && e.xcreatewindow.width < 400 && e.xcreatewindow.height < 200) {
                    m_made.push_back(e.xcreatewindow.window);
                    XSelectInput(m_display, e.xcreatewindow.window, FocusChangeMask);
                    XFlush(m_display);
                }
            }
            // Asked of X as well: a focus given before the watch of a window reached X brought no event.
            ::Window focus = 0;
            int revert = 0;
            XGetInputFocus(m_display, &focus, &revert);
            if (std::find(m_made.begin(), m_made.end(), focus) != m_made.end())
                return focus;
        }
        return 0;
    }

private:
    Display* m_display;
    std::vector<::Window> m_made;
};

// A program held still (SIGSTOP) until let go, as a loaded machine holds it; let go at the latest when this goes.
class HeldStill {
public:
    explicit HeldStill(pid_t pid) : m_pid(pid) { ::kill(m_pid, SIGSTOP); }
    ~HeldStill() { letGo(); }
    HeldStill(const HeldStill&) = delete;
    HeldStill& operator=(const HeldStill&) = delete;
    // Once the kernel reports it stopped.
    bool stopped() const
    {
        std::ifstream in("/proc/" + std::to_string(m_pid) + "/stat");
        std::string line;
        std::getline(in, line);
        const size_t close = line.rfind(')');
        return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'T';
    }
    void letGo()
    {
        if (std::exchange(m_pid, 0) > 0)
            ::kill(m_pid, SIGCONT);
    }

private:
    pid_t m_pid;
};

class CardTableLeaveE2e : public e2e::CardTableRun, public ::testing::WithParamInterface<LeaveCase> {
protected:
    void SetUp() override
    {
        GamedRun::SetUp();
        setUpClients(GetParam().program, GetParam().seatForm, {"alice"});
        setenv("ATRIUM_PAUSE_PERCENT", "1", 1);
    }
    void TearDown() override
    {
        unsetenv("ATRIUM_MSGBOX_GATE");
        unsetenv("ATRIUM_MSGBOX_GATE_ANSWER");
        setenv("ATRIUM_MSGBOX", "auto", 1);
        CardTableRun::TearDown();
    }
    void startAlice() { startSeat(0, GetParam().firstUser, GetParam().launchParameter); }
    // The table window while X shows it (0 when it does not within ms).
    ::Window shownTable(int ms)
    {
        XPlayer::Area a;
        return m_x.waitWindow(GetParam().title, a, ms) ? a.window : 0;
    }
    int lines(const std::string& what) { return e2e::occurrences(clientLog(0), what); }

    XPlayer m_x;
};

// Each seat the lobby gives brings the table in front of the lobby (here a
// window of the test's own that has the player's attention when the seat is
// given), active: the first seat, the next seat after the room's 离开, and a
// move to another chair of the server. Alice sits at a full table with no hand
// running (she never presses 开始). The room's 离开 takes the table from the
// screen at once; the lobby's next seat brings the same window of the same
// program back. The move (the program quits the old chair and joins the new;
// the server's notice of the old chair's leave comes after) keeps the table on
// the screen throughout, never unmapped.
TEST_P(CardTableLeaveE2e, TheLobbysLeaveBetweenHandsHidesTheTableAndEverySeatBringsItInFront)
{
    const LeaveCase& c = GetParam();
    ASSERT_TRUE(m_x.ok());
    ASSERT_TRUE(startGamed(c.game, c.quickArgs));
    const bool managed = xstacking::underWindowManager();
    ::Window table = 0;
    int pid = 0;
    // The player looks at the lobby, which covers the screen and has the keyboard.
    auto lobbyInFront = [&] {
        m_x.turnAway(1280, 1024, 0x203040);
        return XPlayer::waitFor([&] {
            const auto active = windowList(m_x, DefaultRootWindow(m_x.display()), "_NET_ACTIVE_WINDOW");
            return m_x.awayHasFocus() && (!managed || active == std::vector<unsigned long>{m_x.awayWindow()})
                   && (table == 0 || unmapped(m_x, table) || stackIndex(m_x, m_x.awayWindow()) > stackIndex(m_x, table));
        }, 10000);
    };

    enum class Seat { First, AfterLeave, Move };
    const struct {
        const char* name;
        Seat seat;
    } rows[] = {
        {"the first seat", Seat::First},
        {"the next seat after the room's 离开", Seat::AfterLeave},
        {"a move to another chair", Seat::Move},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        e2e::ClientSeat* alice = m_seats[0].harness ? &m_seats[0] : nullptr;
        switch (row.seat) {
        case Seat::First:
            ASSERT_TRUE(lobbyInFront());
            setenv("ATRIUM_AUTOPLAY", "0", 1);
            startAlice();
            setenv("ATRIUM_AUTOPLAY", "1", 1);
            alice = &m_seats[0];
            table = shownTable(120000);
            ASSERT_NE(table, 0u) << m_x.titles() << clientLog(0);
            pid = alice->harness->processId();
            break;
        case Seat::AfterLeave: {
            // The room's 离开.
            ASSERT_TRUE(alice->harness->sendQuit());
            const auto asked = std::chrono::steady_clock::now();
            ASSERT_TRUE(pumpUntil([&] { return unmapped(m_x, table); }, 30000)) << clientLog(0);
            const auto ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked).count();
            std::fprintf(stderr, "%s: the table was unmapped %lld ms after the lobby's leave\n", c.game,
                         static_cast<long long>(ms));
            EXPECT_TRUE(alice->harness->isAlive()) << "the program waits for the next seat";
            // The next seat: the same program and window, shown.
            ASSERT_TRUE(lobbyInFront());
            ASSERT_TRUE(alice->harness->sendJoin(2, 0));
            ASSERT_TRUE(pumpUntil([&] { return viewable(m_x, table); }, 120000)) << m_x.titles() << clientLog(0);
            EXPECT_EQ(alice->harness->processId(), pid);
            ASSERT_EQ(shownTable(1000), table);
            break;
        }
        case Seat::Move: {
            ASSERT_TRUE(lobbyInFront());
            // Watched for any unmap from now on.
            XSelectInput(m_x.display(), table, StructureNotifyMask);
            XSync(m_x.display(), False);
            const int ignoredBefore = lines("which the player sits on no more");
            const int filledBefore = lines("every seat taken");
            const int joinsBefore = alice->joinsForwarded;
            ASSERT_TRUE(alice->harness->sendJoin(3, 0));
            ASSERT_TRUE(pumpUntil([&] {
                return lines("which the player sits on no more") > ignoredBefore && alice->joinsForwarded > joinsBefore;
            }, 120000)) << clientLog(0);
            // Shown, with the new table's seats filled (the server's players sit after a moment).
            ASSERT_TRUE(pumpUntil([&] { return viewable(m_x, table) && lines("every seat taken") > filledBefore; }, 120000))
                << clientLog(0);
            XSync(m_x.display(), False);
            int unmaps = 0;
            while (XPending(m_x.display())) {
                XEvent e;
                XNextEvent(m_x.display(), &e);
                unmaps += e.type == UnmapNotify && e.xunmap.window == table;
            }
            EXPECT_EQ(unmaps, 0) << "the table left the screen during the move";
            break;
        }
        }
        // Above the lobby, and the window the player works in.
        EXPECT_TRUE(pumpUntil([&] {
            const bool above = viewable(m_x, table) && stackIndex(m_x, table) > stackIndex(m_x, m_x.awayWindow());
            const bool active = managed ? windowList(m_x, DefaultRootWindow(m_x.display()), "_NET_ACTIVE_WINDOW")
                                              == std::vector<unsigned long>{table}
                                        : m_x.inputFocus() == table;
            return above && active;
        }, 30000)) << "table " << stackIndex(m_x, table) << ", lobby " << stackIndex(m_x, m_x.awayWindow()) << ", focus "
                   << m_x.inputFocus() << "\n"
                   << clientLog(0);
    }
}

// During a hand the room's 离开 brings up the table's 您确定要退出么？ while the
// player looks at the lobby: the question comes in front of it, with the
// keyboard, above its own table. The player turns back to the lobby at once,
// before the program has drawn the question: it leaves him there. While it is
// up, the table's close asks no second question, and a press on the table
// brings the question back.
TEST_P(CardTableLeaveE2e, TheQuestionTheLobbysLeaveRaisesComesAboveTheLobby)
{
    const LeaveCase& c = GetParam();
    ASSERT_TRUE(m_x.ok());
    ASSERT_TRUE(startGamed(c.game, c.steadyArgs));
    // Its questions show as windows; a question with 是 and 否 waits for ever.
    unsetenv("ATRIUM_MSGBOX");
    setenv("ATRIUM_MSGBOX_GATE", (m_folder + "/never").c_str(), 1);
    startAlice();
    e2e::ClientSeat& alice = m_seats[0];
    const std::string midHand = m_shots + "/alice-" + c.midHandShot + ".ppm";
    struct stat st;
    ASSERT_TRUE(pumpUntil([&] { return ::stat(midHand.c_str(), &st) == 0; }, 150000)) << clientLog(0);
    const ::Window table = shownTable(10000);
    ASSERT_NE(table, 0u);

    // The player turns to the lobby (a window of the test's own), and leaves the room there.
    m_x.turnAway(1280, 1024, 0x203040);
    ASSERT_TRUE(XPlayer::waitFor([&] { return m_x.awayHasFocus(); }, 10000));
    KeyboardWatch watch;
    ASSERT_TRUE(watch.ok());
    ASSERT_TRUE(alice.harness->sendQuit());
    // The question: a small window of its own among the top-level ones (it
    // shows its table's title), with the keyboard. The moment it has it, its
    // program is held still, as a loaded machine may hold it before it has
    // drawn the question.
    const ::Window question = watch.waitKeyboard(60000, [&] {
        for (e2e::ClientSeat& s : m_seats)
            s.pump();
    });
    ASSERT_NE(question, 0u) << m_x.titles() << clientLog(0);
    HeldStill held(alice.harness->processId());
    ASSERT_TRUE(XPlayer::waitFor([&] { return held.stopped(); }));
    const ::Window lobby = m_x.awayWindow();
    // Above the lobby and its table, and the one the player works in.
    const bool managed = xstacking::underWindowManager();
    EXPECT_TRUE(pumpUntil([&] {
        const int q = stackIndex(m_x, question);
        const bool above = q > stackIndex(m_x, lobby) && q > stackIndex(m_x, table);
        const bool active = managed ? windowList(m_x, DefaultRootWindow(m_x.display()), "_NET_ACTIVE_WINDOW")
                                          == std::vector<unsigned long>{question}
                                    : m_x.inputFocus() == question;
        return above && active;
    }, 30000)) << "question " << stackIndex(m_x, question) << ", lobby " << stackIndex(m_x, lobby) << ", table "
               << stackIndex(m_x, table) << "\n"
               << clientLog(0);
    // The player turns to the lobby at once. The program goes on and draws
    // the question: he is left where he works.
    m_x.turnAway();
    ASSERT_TRUE(XPlayer::waitFor([&] { return m_x.awayHasFocus(); }, 10000));
    held.letGo();
    ASSERT_TRUE(pumpUntil([&] { return lines("the quit question is up") > 0; }, 60000)) << clientLog(0);
    EXPECT_TRUE(m_x.awayHasFocus()) << "the keyboard went to " << m_x.inputFocus() << " (the question is " << question
                                    << ")";

    // The question holds its table. The player turns to the lobby again,
    // closes the table from the window manager and presses on the table (off
    // the question): no second question maps, and the press brings the
    // question back in front, above the table and the lobby.
    m_x.turnAway();
    ASSERT_TRUE(XPlayer::waitFor([&] { return m_x.awayHasFocus(); }, 10000));
    // The question bears its table's title: each is told by its window.
    auto areaOf = [&](::Window w, XPlayer::Area& out) {
        return m_x.find([](const std::string&) { return true; }, out, [&](const XPlayer::Area& a) { return a.window == w; });
    };
    XPlayer::Area tableArea, asked;
    ASSERT_TRUE(areaOf(table, tableArea));
    ASSERT_TRUE(areaOf(question, asked));
    // A point of the table left of the question, or right of it.
    const int pressX = asked.x > tableArea.x + 40 ? tableArea.x + 20 : tableArea.x + tableArea.width - 20;
    const int asksBefore = lines("the quit question is open");
    m_x.close(tableArea);
    m_x.click(pressX, tableArea.y + tableArea.height / 2);
    EXPECT_TRUE(pumpUntil([&] { return xstacking::inFront(m_x.display(), question, {table, lobby}); }, 30000))
        << "question " << stackIndex(m_x, question) << ", lobby " << stackIndex(m_x, lobby) << ", table "
        << stackIndex(m_x, table) << ", active " << xstacking::active(m_x.display()) << "\n"
        << clientLog(0);
    // The press came after the close: a question the close asked would be mapped by now.
    int questions = 0;
    for (::Window w : xstacking::order(m_x.display())) {
        XWindowAttributes a{};
        questions += w != table && w != lobby && XGetWindowAttributes(m_x.display(), w, &a) && a.map_state == IsViewable
                     && a.width < 400 && a.height < 200;
    }
    EXPECT_EQ(questions, 1) << "the quit questions mapped\n" << clientLog(0);
    EXPECT_EQ(lines("the quit question is open"), asksBefore) << clientLog(0);
    EXPECT_TRUE(alice.harness->isAlive());
}

// The hand's result (金榜, where the table shows it) and the history (战绩)
// open at the hand's end, then the table leaves in each way a player meets:
// both windows go from the screen with it.
TEST_P(CardTableLeaveE2e, TheResultAndHistoryWindowsGoWithTheTableHoweverItLeaves)
{
    const LeaveCase& c = GetParam();
    ASSERT_TRUE(m_x.ok());
    ASSERT_TRUE(startGamed(c.game, c.quickArgs));
    // A question with 是 and 否 (the reconnect question) is answered 否 at once.
    const std::string gate = m_folder + "/answer";
    std::ofstream(gate).put('\n');
    setenv("ATRIUM_MSGBOX_GATE", gate.c_str(), 1);
    setenv("ATRIUM_MSGBOX_GATE_ANSWER", "no", 1);
    startAlice();

    uint32_t nextTable = 2;
    int handsSeen = 0;
    // The hand at the table ends; its windows are opened; their X windows.
    auto openPopups = [&](std::vector<::Window>& popups) {
        popups.clear();
        XPlayer::Area a;
        ++handsSeen;
        if (c.showsResult) {
            ASSERT_TRUE(m_x.waitWindow("金榜", a, 300000)) << m_x.titles() << clientLog(0);
            popups.push_back(a.window);
        } else {
            ASSERT_TRUE(pumpUntil([&] { return lines(c.handOverLine) >= handsSeen; }, 300000)) << clientLog(0);
        }
        XPlayer::Area table;
        ASSERT_TRUE(m_x.find(c.title, table));
        if (c.showsResult) {
            // The player drags the result aside, down to the screen's bottom left,
            // off the middle of the table.
            const int y = DisplayHeight(m_x.display(), DefaultScreen(m_x.display())) - a.height - 40;
            XMoveWindow(m_x.display(), a.window, 0, y);
            XSync(m_x.display(), False);
            ASSERT_TRUE(XPlayer::waitFor([&] { return m_x.find("金榜", a) && a.y > y - 60; }, 30000));
        }
        // The take-over's notice in the table's middle takes every click on the
        // table: its 取消托管 first (331 x 128 in the middle, the button 60
        // pixels down it); then the history button on the bar at the table's
        // bottom right (45 x 58, its left edge 149 pixels from the right).
        ASSERT_TRUE(XPlayer::waitFor([&] {
            if (m_x.find("战绩", a))
                return true;
            if (c.takeOverNotice) {
                m_x.click(table.x + table.width / 2, table.y + (table.height - 128) / 2 + 60 + 11);
                std::this_thread::sleep_for(std::chrono::milliseconds(200)); // a frame of the table's, to take it
            }
            m_x.click(table.x + table.width - 149 + 22, table.y + table.height - 61 + 29);
            return XPlayer::waitFor([&] { return m_x.find("战绩", a); }, 2000);
        }, 60000)) << m_x.titles() << clientLog(0);
        popups.push_back(a.window);
    };
    auto allGone = [&](const std::vector<::Window>& popups) {
        return std::all_of(popups.begin(), popups.end(), [&](::Window w) { return unmapped(m_x, w); });
    };
    auto nextSeat = [&] {
        ASSERT_TRUE(m_seats[0].harness->sendJoin(nextTable++, 0));
        ASSERT_NE(shownTable(120000), 0u) << clientLog(0);
    };

    enum class Way { Move, LobbyLeave, QuitButton, ReconnectNo, WindowClose, Sigterm };
    struct Row {
        const char* name;
        Way way;
    };
    const Row rows[] = {
        {"a move to another chair", Way::Move},
        {"the room's 离开", Way::LobbyLeave},
        {"退出", Way::QuitButton},
        {"否 on the reconnect question", Way::ReconnectNo},
        {"the window manager's close", Way::WindowClose},
        {"SIGTERM", Way::Sigterm},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        e2e::ClientSeat& alice = m_seats[0];
        std::vector<::Window> popups;
        openPopups(popups);
        if (HasFatalFailure())
            return;
        XPlayer::Area table;
        ASSERT_TRUE(m_x.find(c.title, table));
        bool tableStays = false, programEnds = false;
        switch (row.way) {
        case Way::Move:
            ASSERT_TRUE(alice.harness->sendJoin(nextTable++, 0));
            tableStays = true;
            break;
        case Way::LobbyLeave: ASSERT_TRUE(alice.harness->sendQuit()); break;
        case Way::QuitButton: m_x.click(table.x + table.width - 100 + 22, table.y + table.height - 61 + 29); break;
        case Way::ReconnectNo: ASSERT_TRUE(killGamed()); break;
        case Way::WindowClose:
            m_x.close(table);
            programEnds = true;
            break;
        case Way::Sigterm:
            alice.harness->terminate();
            programEnds = true;
            break;
        }
        EXPECT_TRUE(pumpUntil([&] { return allGone(popups); }, 60000)) << m_x.titles() << clientLog(0);
        if (tableStays)
            EXPECT_TRUE(viewable(m_x, table.window));
        else if (!programEnds)
            EXPECT_TRUE(pumpUntil([&] { return unmapped(m_x, table.window); }, 60000)) << clientLog(0);
        if (programEnds) {
            EXPECT_GE(alice.harness->wait(60000), 0) << "still running";
            alice.harness.reset();
            if (row.way != Way::Sigterm)
                startAlice();
        } else if (row.way == Way::ReconnectNo) {
            ASSERT_TRUE(launchGamed(std::to_string(m_port)));
            nextSeat();
        } else if (!tableStays) {
            nextSeat();
        }
    }
}

// The player minimises the table (as a taskbar asks it) to reach the room,
// with the hand's result (金榜, where the table shows it) and the history
// (战绩) open over it. Then the room's 离开 withdraws the table and its
// windows from the window manager (nothing is left on a taskbar to restore),
// or a move to another chair comes. The next seat, the move included, shows
// the table restored, in front of the room and active, and the windows that
// went with the table stay gone. Only a window manager minimises.
TEST_P(CardTableLeaveE2e, AMinimisedTableComesBackRestoredWithoutTheWindowsItLeftWith)
{
    const LeaveCase& c = GetParam();
    ASSERT_TRUE(m_x.ok());
    if (!xstacking::underWindowManager())
        GTEST_SKIP() << "nothing minimises a window without a window manager";
    ASSERT_TRUE(startGamed(c.game, c.quickArgs));
    startAlice();
    Display* d = m_x.display();
    const ::Window root = DefaultRootWindow(d);
    auto iconic = [&](::Window w) {
        const std::vector<unsigned long> state = windowList(m_x, w, "WM_STATE");
        return !state.empty() && state[0] == IconicState;
    };
    auto managed = [&](::Window w) {
        const std::vector<unsigned long> clients = windowList(m_x, root, "_NET_CLIENT_LIST");
        return std::find(clients.begin(), clients.end(), w) != clients.end();
    };

    uint32_t nextTable = 2;
    int handsSeen = 0;
    // The hand at the table ends; the player opens its windows (as in the test above).
    auto openPopups = [&](std::vector<::Window>& popups) {
        popups.clear();
        XPlayer::Area a;
        ++handsSeen;
        if (c.showsResult) {
            ASSERT_TRUE(m_x.waitWindow("金榜", a, 300000)) << m_x.titles() << clientLog(0);
            popups.push_back(a.window);
        } else {
            ASSERT_TRUE(pumpUntil([&] { return lines(c.handOverLine) >= handsSeen; }, 300000)) << clientLog(0);
        }
        XPlayer::Area table;
        ASSERT_TRUE(m_x.find(c.title, table));
        if (c.showsResult) {
            // Dragged aside, off the table's middle.
            const int y = DisplayHeight(m_x.display(), DefaultScreen(m_x.display())) - a.height - 40;
            XMoveWindow(m_x.display(), a.window, 0, y);
            XSync(m_x.display(), False);
            ASSERT_TRUE(XPlayer::waitFor([&] { return m_x.find("金榜", a) && a.y > y - 60; }, 30000));
        }
        ASSERT_TRUE(XPlayer::waitFor([&] {
            if (m_x.find("战绩", a))
                return true;
            if (c.takeOverNotice) {
                m_x.click(table.x + table.width / 2, table.y + (table.height - 128) / 2 + 60 + 11);
                std::this_thread::sleep_for(std::chrono::milliseconds(200)); // a frame of the table's, to take it
            }
            m_x.click(table.x + table.width - 149 + 22, table.y + table.height - 61 + 29);
            return XPlayer::waitFor([&] { return m_x.find("战绩", a); }, 2000);
        }, 60000)) << m_x.titles() << clientLog(0);
        popups.push_back(a.window);
    };

    enum class Way { LeaveAndSeat, Move };
    const struct {
        const char* name;
        Way way;
    } rows[] = {
        {"the room's 离开, then the next seat", Way::LeaveAndSeat},
        {"a move to another chair", Way::Move},
        {"the room's 离开 once more, then the next seat", Way::LeaveAndSeat},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        e2e::ClientSeat& alice = m_seats[0];
        std::vector<::Window> popups;
        openPopups(popups);
        if (HasFatalFailure())
            return;
        XPlayer::Area tableArea;
        ASSERT_TRUE(m_x.find(c.title, tableArea));
        const ::Window table = tableArea.window;
        // Minimised, as a taskbar asks; its windows go with it.
        XIconifyWindow(d, table, DefaultScreen(d));
        XSync(d, False);
        ASSERT_TRUE(pumpUntil([&] { return iconic(table) && !viewable(m_x, table); }, 30000)) << clientLog(0);
        ASSERT_TRUE(pumpUntil([&] {
            return std::none_of(popups.begin(), popups.end(), [&](::Window w) { return viewable(m_x, w); });
        }, 30000));
        // The player is in the room.
        m_x.turnAway(1280, 1024, 0x203040);
        ASSERT_TRUE(XPlayer::waitFor([&] { return m_x.awayHasFocus(); }, 10000));
        const int shownBefore = lines("every seat taken");
        if (row.way == Way::LeaveAndSeat) {
            ASSERT_TRUE(alice.harness->sendQuit());
            // Withdrawn, the windows with it: no taskbar holds any of them.
            EXPECT_TRUE(pumpUntil([&] {
                return !managed(table)
                       && std::none_of(popups.begin(), popups.end(), [&](::Window w) { return managed(w); });
            }, 30000)) << "table held " << managed(table) << "\n" << clientLog(0);
        }
        ASSERT_TRUE(alice.harness->sendJoin(nextTable++, 0));
        ASSERT_TRUE(pumpUntil([&] { return lines("every seat taken") > shownBefore; }, 120000)) << clientLog(0);
        // Restored, above the room, active.
        EXPECT_TRUE(pumpUntil([&] {
            return viewable(m_x, table) && !iconic(table) && xstacking::inFront(d, table, {m_x.awayWindow()})
                   && windowList(m_x, root, "_NET_ACTIVE_WINDOW") == std::vector<unsigned long>{table};
        }, 60000)) << "viewable " << viewable(m_x, table) << ", iconic " << iconic(table) << ", table "
                   << stackIndex(m_x, table) << ", room " << stackIndex(m_x, m_x.awayWindow()) << "\n"
                   << clientLog(0);
        // The screen shows the table there, not the room.
        EXPECT_TRUE(XPlayer::waitFor([&] {
            const atriume2e::Picture p = m_x.picture(tableArea);
            return p.count(0, 0, p.width, p.height, [](uint32_t rgb) { return rgb == 0x203040; }) < 1000;
        }, 30000)) << "the room shows where the table is";
        for (::Window w : popups)
            EXPECT_FALSE(viewable(m_x, w)) << "a window the table left with came back";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryCardClient, CardTableLeaveE2e, ::testing::ValuesIn(kCases), caseName);

}

// Whole system: the buttons on a card table's bar pressed with real X input,
// the client started as the lobby starts it at a table of the real gamed,
// bare and under a window manager. The history window (战绩) shut with its
// close box leaves the screen, and its button brings it back with the
// records drawn, as often as the player does it. The recharge button hands
// the operator's page to the player's browser (a stand-in for xdg-open on
// the program's PATH), or, where no browser opens it, a box gives its address.
// The short-message window closes on Escape and Return, and moves when dragged.
#include "CardTableRun.h"

#include "platform/movie/RecordTableMovie.h"

#include "XPlayer.h" // after the movie's header: Xlib's macros
#include "XStacking.h"

#include <fstream>
#include <sys/stat.h>

namespace {

using e2e::XPlayer;

struct ButtonsCase {
    const char* game;
    const char* program;
    uint32_t seatForm;
    uint32_t firstUser;
    const char* launchParameter;
    const char* title; // the table window's
    // Quick hands: the server's players act at once; the table then rests between hands.
    std::vector<std::string> quickArgs;
    // A line of the client's log at each hand's end.
    const char* handOverLine;
    // The take-over shows its notice over the table (it takes the table's clicks).
    bool takeOverNotice;
};

std::string caseName(const ::testing::TestParamInfo<ButtonsCase>& info) { return info.param.game; }
void PrintTo(const ButtonsCase& c, std::ostream* out) { *out << c.game; }

const ButtonsCase kCases[] = {
    {"lord", LORD_PATH, 4, 101, "", "斗地主",
     {"--bot-wait-ms", "200", "--bot-act-ms", "20", "--turn-seconds", "30", "--next-hand-ms", "600000", "--seed", "11"},
     "hand over", true},
    {"pig", PIG_PATH, 4, 101, "", "拱猪",
     {"--rule-mode", "0", "--bot-wait-ms", "200", "--bot-act-ms", "20", "--turn-seconds", "30", "--trick-pause-ms", "20",
      "--next-hand-ms", "600000", "--seed", "7"},
     "hand over", true},
    {"crest", CREST_PATH, 4, 101, "", "冠徽",
     {"--bot-wait-ms", "200", "--bot-act-ms", "20", "--turn-seconds", "30", "--next-hand-ms", "600000", "--seed", "7"},
     "deal over", true},
    {"ladder", LADDER_PATH, 10, 201, "3", "攀梯",
     {"--bot-wait-ms", "200", "--bot-act-ms", "20", "--turn-seconds", "20", "--next-hand-ms", "600000", "--seed", "21"},
     nullptr, true},
    {"dice", DICE_PATH, 4, 301, "", "酒吧骰子",
     {"--bot-wait-ms", "200", "--bot-act-ms", "20", "--turn-seconds", "20", "--next-hand-ms", "600000", "--seed", "5"},
     "hand over", false},
};

bool viewable(XPlayer& x, ::Window w)
{
    XWindowAttributes a{};
    return XGetWindowAttributes(x.display(), w, &a) && a.map_state == IsViewable;
}

// Where a button of the bar at the table's bottom right is pressed: its left
// edge fromRight pixels from the table's right, 61 pixels up.
// The pointer comes to it from the table's middle, as a hand brings it.
void pressBarButton(XPlayer& x, const XPlayer::Area& table, int fromRight, int width)
{
    x.moveTo(table.x + table.width / 2, table.y + table.height / 2);
    x.click(table.x + table.width - fromRight + width / 2, table.y + table.height - 61 + 29);
}

class CardTableButtonsE2e : public e2e::CardTableRun, public ::testing::WithParamInterface<ButtonsCase> {
protected:
    void SetUp() override
    {
        GamedRun::SetUp();
        setUpClients(GetParam().program, GetParam().seatForm, {"alice"});
        setenv("ATRIUM_PAUSE_PERCENT", "1", 1);
    }
    void TearDown() override
    {
        setenv("ATRIUM_MSGBOX", "auto", 1);
        if (!m_path.empty())
            setenv("PATH", m_path.c_str(), 1);
        CardTableRun::TearDown();
    }
    void startAlice() { startSeat(0, GetParam().firstUser, GetParam().launchParameter); }
    int lines(const std::string& what) { return e2e::occurrences(clientLog(0), what); }

    XPlayer m_x;
    std::string m_path; // the test's own PATH, while the programs get another
};

// The history window shut by its close box (and, under a window manager, by
// the manager's close) goes from the screen; the history button then brings
// it back, drawn, every time.
TEST_P(CardTableButtonsE2e, TheHistoryComesBackByItsButtonAfterItsCloseBox)
{
    const ButtonsCase& c = GetParam();
    ASSERT_TRUE(m_x.ok());
    ASSERT_TRUE(startGamed(c.game, c.quickArgs));
    startAlice();
    XPlayer::Area table;
    ASSERT_TRUE(pumpUntil([&] { return m_x.find(c.title, table) && table.width == 1028; }, 120000))
        << m_x.titles() << clientLog(0);
    // The first hand ends; the table rests.
    if (c.handOverLine)
        ASSERT_TRUE(pumpUntil([&] { return lines(c.handOverLine) >= 1; }, 300000)) << clientLog(0);
    else
        ASSERT_TRUE(pumpUntil([&] { return m_x.find("金榜", table); }, 300000)) << m_x.titles() << clientLog(0);
    // The hand's result shows over the table's middle: the player drags it
    // aside, down to the screen's bottom left.
    XPlayer::Area result;
    if (c.game != std::string("dice") && m_x.waitWindow("金榜", result, 30000)) {
        const int y = DisplayHeight(m_x.display(), DefaultScreen(m_x.display())) - result.height - 40;
        XMoveWindow(m_x.display(), result.window, 0, y);
        XSync(m_x.display(), False);
        ASSERT_TRUE(XPlayer::waitFor([&] { return m_x.find("金榜", result) && result.y > y - 60; }, 30000));
    }
    ASSERT_TRUE(m_x.find(c.title, table));

    // The history as the player opens it: the take-over's notice in the
    // table's middle takes every click on the table, its 取消托管 first (331 x
    // 128 in the middle, the button 60 pixels down it); then the history
    // button (45 x 58, its left edge 149 pixels from the right).
    XPlayer::Area history;
    auto openHistory = [&] {
        return XPlayer::waitFor([&] {
            if (m_x.find("战绩", history))
                return true;
            if (c.takeOverNotice) {
                m_x.click(table.x + table.width / 2, table.y + (table.height - 128) / 2 + 60 + 11);
                std::this_thread::sleep_for(std::chrono::milliseconds(200)); // a frame of the table's, to take it
            }
            pressBarButton(m_x, table, 149, 45);
            return XPlayer::waitFor([&] { return m_x.find("战绩", history); }, 2000);
        }, 60000);
    };
    using platform::movie::RecordTableMovie;
    const auto header = [](uint32_t rgb) { return rgb == (RecordTableMovie::kHeader & 0xFFFFFF); };
    auto drawn = [&] {
        return XPlayer::waitFor([&] {
            const atriume2e::Picture p = m_x.picture(history);
            return p.count(0, 0, p.width, p.height, header) > 1500;
        }, 60000);
    };
    ASSERT_TRUE(openHistory()) << m_x.titles() << clientLog(0);
    ASSERT_TRUE(drawn()) << "the records on the first opening";

    const bool managed = xstacking::underWindowManager();
    struct Row {
        const char* name;
        bool managedOnly;
        void (XPlayer::*close)(const XPlayer::Area&);
    };
    const Row rows[] = {
        {"the close box", false, &XPlayer::close},
        {"the close box once more", false, &XPlayer::close},
        {"the window manager's close", true, &XPlayer::closeFromTaskbar},
    };
    for (const Row& row : rows) {
        if (row.managedOnly && !managed)
            continue;
        SCOPED_TRACE(row.name);
        const ::Window shown = history.window;
        (m_x.*row.close)(history);
        EXPECT_TRUE(XPlayer::waitFor([&] { return !viewable(m_x, shown); }, 30000)) << "still on the screen";
        // The button brings it back (pressed again while it does not: a
        // press can come before the table has heard of the close).
        EXPECT_TRUE(XPlayer::waitFor([&] {
            pressBarButton(m_x, table, 149, 45);
            return XPlayer::waitFor([&] { return m_x.find("战绩", history); }, 2000);
        }, 60000)) << m_x.titles() << clientLog(0);
        EXPECT_TRUE(drawn()) << "the records again";
    }
}

// The recharge button (60 x 58, its left edge 262 pixels from the table's
// right) gives the operator's page to the browser; where the browser cannot
// open it, a box over the table says the address. Alice sits at a full
// table and never starts a hand: nothing covers the bar.
TEST_P(CardTableButtonsE2e, TheRechargeButtonOpensThePageOrSaysWhereItIs)
{
    const ButtonsCase& c = GetParam();
    ASSERT_TRUE(m_x.ok());
    ASSERT_TRUE(startGamed(c.game, c.quickArgs));
    // The player's browser: an xdg-open of the test's own, first on the
    // program's PATH, that writes down each address it is given and answers
    // as the file "answer" says.
    const std::string bin = m_folder + "/bin", opened = m_folder + "/opened", answer = m_folder + "/answer";
    ASSERT_EQ(::mkdir(bin.c_str(), 0700), 0);
    {
        std::ofstream script(bin + "/xdg-open");
        // The answer is read first: the test writes the next row's once it sees the address.
        script << "#!/bin/sh\nanswer=$(cat \"" << answer << "\")\nprintf '%s\\n' \"$1\" >> \"" << opened
               << "\"\nexit \"$answer\"\n";
    }
    ASSERT_EQ(::chmod((bin + "/xdg-open").c_str(), 0700), 0);
    m_path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    setenv("PATH", (bin + ":" + m_path).c_str(), 1);
    // Its boxes show as windows.
    unsetenv("ATRIUM_MSGBOX");
    setenv("ATRIUM_AUTOPLAY", "0", 1);
    startAlice();
    setenv("PATH", m_path.c_str(), 1);
    XPlayer::Area table;
    ASSERT_TRUE(pumpUntil([&] { return m_x.find(c.title, table) && table.width == 1028; }, 120000))
        << m_x.titles() << clientLog(0);

    auto addresses = [&] {
        std::vector<std::string> out;
        std::ifstream in(opened);
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    };
    // The top-level windows X shows.
    auto shownWindows = [&] {
        std::vector<::Window> out;
        for (::Window w : xstacking::order(m_x.display()))
            if (viewable(m_x, w))
                out.push_back(w);
        return out;
    };
    // A window shown that was not before the press (the box).
    std::vector<::Window> shownBefore;
    auto findBox = [&](::Window& box) {
        box = 0;
        for (::Window w : shownWindows())
            if (std::find(shownBefore.begin(), shownBefore.end(), w) == shownBefore.end())
                box = w;
        return box != 0;
    };
    const struct {
        const char* name;
        const char* answer; // xdg-open's exit status
        bool box;
    } rows[] = {
        {"a browser opens the page", "0", false},
        {"no browser opens it", "3", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::ofstream(answer) << row.answer << "\n";
        const size_t before = addresses().size();
        shownBefore = shownWindows();
        // Pressed again while nothing came of it: the first press on a window
        // that has not had the pointer may only bring it forward.
        ::Window box = 0;
        ASSERT_TRUE(XPlayer::waitFor([&] {
            if (addresses().size() > before)
                return true;
            pressBarButton(m_x, table, 262, 60);
            // Long enough that a press the program took is not pressed twice.
            return XPlayer::waitFor([&] { return addresses().size() > before; }, 10000);
        }, 60000)) << clientLog(0);
        const std::vector<std::string> got = addresses();
        for (size_t i = before; i < got.size(); ++i) {
            EXPECT_EQ(got[i].rfind("http://", 0), 0u) << got[i];
            EXPECT_TRUE(got[i].size() > 14 && got[i].compare(got[i].size() - 14, 14, "/recharge.html") == 0) << got[i];
        }
        if (row.box) {
            ASSERT_TRUE(pumpUntil([&] { return findBox(box); }, 30000)) << m_x.titles() << clientLog(0);
            EXPECT_TRUE(pumpUntil([&] { return xstacking::above(m_x.display(), box, {table.window}); }, 30000));
            // Its text is written on it.
            XPlayer::Area boxArea;
            ASSERT_TRUE(m_x.find([](const std::string&) { return true; }, boxArea,
                                 [&](const XPlayer::Area& a) { return a.window == box; }));
            EXPECT_TRUE(XPlayer::waitFor([&] {
                const atriume2e::Picture p = m_x.picture(boxArea);
                return p.count(0, 0, p.width, p.height, atriume2e::isDark) > 300;
            }, 30000)) << "the address on the box";
            // Return answers it.
            ASSERT_TRUE(XPlayer::waitFor([&] {
                m_x.focus(boxArea);
                m_x.key(XK_Return);
                return XPlayer::waitFor([&] { return !viewable(m_x, box); }, 2000);
            }, 30000));
        } else {
            EXPECT_FALSE(findBox(box)) << "a box where the browser opened the page";
        }
    }
}

// The short-message window (短信 on the side bar along the table's right
// edge, 51 pixels wide, its first button 8 pixels down and 64 high) opens
// over the table's middle. Escape and Return close it, with the keyboard in
// it; a drag on the window itself (its strip below the page) moves it, bare
// as under a window manager; 短信 opens it again each time. What stood under
// it shows again once it is closed.
TEST_P(CardTableButtonsE2e, TheShortMessageWindowClosesOnItsKeysAndMoves)
{
    const ButtonsCase& c = GetParam();
    ASSERT_TRUE(m_x.ok());
    ASSERT_TRUE(startGamed(c.game, c.quickArgs));
    setenv("ATRIUM_AUTOPLAY", "0", 1);
    startAlice();
    XPlayer::Area table;
    ASSERT_TRUE(pumpUntil([&] { return m_x.find(c.title, table) && table.width == 1028; }, 120000))
        << m_x.titles() << clientLog(0);
    const auto isMessages = [](const std::string& t) { return t.find("的短消息") != std::string::npos; };
    XPlayer::Area messages;
    // 短信 pressed until the window shows (the table knows the player's name
    // a moment after it shows).
    auto open = [&] {
        return XPlayer::waitFor([&] {
            if (m_x.find(isMessages, messages))
                return true;
            m_x.click(table.x + table.width - 51 + 25, table.y + 8 + 32);
            return XPlayer::waitFor([&] { return m_x.find(isMessages, messages); }, 2000);
        }, 60000);
    };
    auto gone = [&](::Window w) { return XPlayer::waitFor([&] { return !viewable(m_x, w); }, 30000); };

    enum class Way { Escape, Return, DragThenEscape };
    const struct {
        const char* name;
        Way way;
    } rows[] = {
        {"Escape", Way::Escape},
        {"Return", Way::Return},
        {"a drag, then Escape", Way::DragThenEscape},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(open()) << m_x.titles() << clientLog(0);
        const ::Window w = messages.window;
        if (row.way == Way::DragThenEscape) {
            // Pressed on the strip below the page, dragged up and left.
            const int fromX = messages.x + messages.width / 2, fromY = messages.y + messages.height - 12;
            const int dx = -160, dy = -90;
            m_x.moveTo(fromX, fromY);
            XTestFakeButtonEvent(m_x.display(), 1, True, 0);
            XSync(m_x.display(), False);
            for (int step = 1; step <= 10; ++step) {
                m_x.moveTo(fromX + dx * step / 10, fromY + dy * step / 10);
                std::this_thread::sleep_for(std::chrono::milliseconds(30)); // a hand's pace between moves
            }
            XTestFakeButtonEvent(m_x.display(), 1, False, 0);
            XSync(m_x.display(), False);
            XPlayer::Area moved;
            EXPECT_TRUE(XPlayer::waitFor([&] {
                return m_x.find(isMessages, moved) && std::abs(moved.x - (messages.x + dx)) <= 2
                       && std::abs(moved.y - (messages.y + dy)) <= 2;
            }, 30000)) << "at " << moved.x << "," << moved.y << " from " << messages.x << "," << messages.y;
            messages = moved;
        }
        // Drawn: its own grey strip below the page shows.
        atriume2e::Picture covered;
        const auto grey = [](uint32_t rgb) { return rgb == 0xF0F0F0; };
        ASSERT_TRUE(XPlayer::waitFor([&] {
            covered = m_x.picture(messages);
            return covered.count(0, 0, covered.width, covered.height, grey) > 5000;
        }, 30000)) << "the window is not drawn";
        ASSERT_TRUE(m_x.focusHeld(messages));
        // Pressed again while the window stays: the program hears of its
        // keyboard a moment after X gives it.
        EXPECT_TRUE(XPlayer::waitFor([&] {
            m_x.key(row.way == Way::Return ? XK_Return : XK_Escape);
            return XPlayer::waitFor([&] { return !viewable(m_x, w); }, 2000);
        }, 30000)) << "still open";
        EXPECT_TRUE(gone(w));
        // The table under it shows again: nothing of the window's grey is left there.
        atriume2e::Picture after;
        EXPECT_TRUE(XPlayer::waitFor([&] {
            after = m_x.picture(messages);
            return after.count(0, 0, after.width, after.height, grey) < 100;
        }, 30000)) << "the screen still shows the window";
        e2e::writePpm(m_shots + "/messages-" + std::to_string(int(row.way)) + "-open.ppm", covered);
        e2e::writePpm(m_shots + "/messages-" + std::to_string(int(row.way)) + "-closed.ppm", after);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryCardClient, CardTableButtonsE2e, ::testing::ValuesIn(kCases), caseName);

}

// Whole system: the chat beside every card table. Two players' real clients
// sit at one table of the real gamed, started by the pipe harness as the
// lobby starts them, and talk through the real chat server (its own port,
// the servers' ticket key). The chat is a window of its own, as X reports
// it: titled with the game's chat title, transient for the player's table,
// a utility window with a sizing frame, off the taskbar, hidden until the
// table's chat button shows it, first at the table's bottom left corner. A
// line typed on the table (no click into the chat) with Return reaches the
// other player's chat, under the name the server gives it; it moves and
// resizes with its pane filling it, a close from the window manager hides it
// as the button does, and it goes with the table when the lobby's leave
// takes the table away.
#include "CardTableRun.h"
#include "ServerProcess.h"
#include "XPlayer.h"
#include "XTopLevels.h"

#include <fstream>

namespace {

using e2e::XPlayer;
using Geometry = xtest::XTopLevels::Geometry;

struct ChatCase {
    const char* game;
    const char* program;
    uint32_t seatForm;
    uint32_t firstUser;
    const char* launchParameter;
    const char* title;     // the table window's
    const char* chatTitle; // the chat window's
    int buttonFromRight;   // the chat button's left edge, from the table's right edge
    std::vector<std::string> gamedArgs;
};

std::string caseName(const ::testing::TestParamInfo<ChatCase>& info) { return info.param.game; }
void PrintTo(const ChatCase& c, std::ostream* out) { *out << c.game; }

// Nobody presses 开始: the table stays between hands, its empty seats taken by the server's players.
const ChatCase kCases[] = {
    {"lord", LORD_PATH, 4, 101, "", "斗地主", "斗地主聊天", 342, {"--bot-wait-ms", "200", "--turn-seconds", "30"}},
    {"pig", PIG_PATH, 4, 101, "", "拱猪", "拱猪聊天", 341, {"--rule-mode", "0", "--bot-wait-ms", "200", "--turn-seconds", "30"}},
    {"crest", CREST_PATH, 4, 101, "", "冠徽", "冠徽聊天", 342, {"--bot-wait-ms", "200", "--turn-seconds", "30"}},
    {"ladder", LADDER_PATH, 10, 201, "3", "攀梯", "攀梯聊天", 342, {"--bot-wait-ms", "200", "--turn-seconds", "20"}},
    {"dice", DICE_PATH, 4, 301, "", "酒吧骰子", "骰子聊天", 342, {"--bot-wait-ms", "200", "--turn-seconds", "20"}},
};

// The chat's line heads are blue, its lines black, on the log's white.
bool blue(uint32_t c)
{
    const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
    return b > 150 && r < 110 && g < 110;
}
bool white(uint32_t c) { return c == 0xFFFFFF; }

class CardTableChatE2e : public e2e::CardTableRun, public ::testing::WithParamInterface<ChatCase> {
protected:
    static constexpr int kBobTableTop = 200;

    void SetUp() override
    {
        GamedRun::SetUp();
        setUpClients(GetParam().program, GetParam().seatForm, {"alice", "bob"});
        // The chat server the lobby's configuration names, on a port of its own choosing.
        std::ofstream(m_folder + "/AtriumConfig.xml")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n  <chatSrv><ip>127.0.0.1</ip></chatSrv>\n</config>\n";
        ASSERT_TRUE(m_chatd.start(CHATD_PATH, {"--port", "0", "--ticket-key", m_keyPath}, m_folder + "/chatd.log"));
        const uint16_t port = m_chatd.port(0, 60000);
        ASSERT_NE(port, 0) << m_chatd.log();
        setenv("ATRIUM_TABLE_CHAT_PORT", std::to_string(port).c_str(), 1);
        setenv("ATRIUM_AUTOPLAY", "0", 1);
    }
    void TearDown() override
    {
        m_chatd.stop(); // its log whole for a failure's copy
        unsetenv("ATRIUM_TABLE_CHAT_PORT");
        setenv("ATRIUM_AUTOPLAY", "1", 1);
        CardTableRun::TearDown();
    }

    // Seat i's shown window of that title (0: none).
    ::Window shown(size_t i, const char* title)
    {
        const long pid = m_seats[i].harness ? m_seats[i].harness->processId() : -1;
        for (::Window w : x().stacking())
            if (x().title(w) == title && x().pid(w) == pid && x().viewable(w))
                return w;
        return 0;
    }
    ::Window table(size_t i) { return shown(i, GetParam().title); }
    ::Window chat(size_t i) { return shown(i, GetParam().chatTitle); }
    XPlayer::Area area(::Window w)
    {
        const Geometry g = x().client(w);
        return {w, g.x, g.y, g.w, g.h};
    }
    // Seat i's table in front of the other's, as the player picks it on the taskbar.
    bool inFront(size_t i)
    {
        const ::Window mine = table(i), other = table(1 - i);
        if (!mine || !other)
            return false;
        return XPlayer::waitFor([&] {
            if (xstacking::above(x().display(), mine, {other}))
                return true;
            m_hands.sendClientMessage(DefaultRootWindow(m_hands.display()), mine, "_NET_ACTIVE_WINDOW",
                                      SubstructureRedirectMask | SubstructureNotifyMask, 2, CurrentTime);
            XRaiseWindow(m_hands.display(), mine);
            XSync(m_hands.display(), False);
            return XPlayer::waitFor([&] { return xstacking::above(x().display(), mine, {other}); }, 1000);
        }, 30000) && ownedAbove(i);
    }
    // Without a window manager nothing keeps seat i's chat above its table
    // when the test raises the table: it raises the chat too, as the program
    // raises its own windows.
    bool ownedAbove(size_t i)
    {
        if (const ::Window pane = chat(i); pane && !xstacking::underWindowManager()) {
            XRaiseWindow(m_hands.display(), pane);
            XSync(m_hands.display(), False);
        }
        return true;
    }
    // Presses seat i's chat button until its chat window shows; a press is
    // repeated only when it was long without effect.
    bool showChat(size_t i)
    {
        for (int press = 0; press < 3; ++press) {
            if (!inFront(i))
                return false;
            const XPlayer::Area t = area(table(i));
            m_hands.click(t.x + t.width - GetParam().buttonFromRight + 37, t.y + t.height - 15);
            if (XPlayer::waitFor([&] { return chat(i) != 0; }, 20000))
                return true;
        }
        return false;
    }
    // The blue of line heads in seat i's chat log (its client area above the input bar).
    size_t heads(size_t i)
    {
        const ::Window w = chat(i);
        if (!w)
            return 0;
        const XPlayer::Area a = area(w);
        const atriume2e::Picture p = m_hands.picture(a);
        return p.width == 0 ? 0 : p.count(0, 0, p.width, p.height > 27 ? p.height - 27 : 0, blue);
    }

    // The test's own look at X, opened when the test starts: a server busy
    // taking in the connections of programs just started can refuse one for a moment.
    xtest::XTopLevels& x() { return *m_top; }
    bool openDisplay()
    {
        return XPlayer::waitFor([&] {
            m_top = std::make_unique<xtest::XTopLevels>();
            return m_top->ok();
        }, 10000);
    }

    e2e::ServerProcess m_chatd;
    std::unique_ptr<xtest::XTopLevels> m_top;
    XPlayer m_hands;
};

TEST_P(CardTableChatE2e, TheChatIsAToolWindowOfTheTableAndCarriesALineToTheOtherPlayer)
{
    const ChatCase& c = GetParam();
    ASSERT_TRUE(openDisplay() && m_hands.ok());
    ASSERT_TRUE(startGamed(c.game, c.gamedArgs));
    startSeat(0, c.firstUser, c.launchParameter);
    startSeat(1, c.firstUser + 1, c.launchParameter);
    ASSERT_TRUE(pumpUntil([&] { return table(0) && table(1); }, 120000)) << m_hands.titles() << clientLog(0);
    const bool managed = xstacking::underWindowManager();

    // Bob's table stands lower on the screen (as he moved it), so that his
    // chat, beside its bottom left corner, is on the screen whole and apart
    // from alice's.
    const ::Window bobTable = table(1);
    {
        const Geometry at = x().geometry(bobTable);
        XMoveWindow(x().display(), bobTable, at.x, kBobTableTop);
        XFlush(x().display());
        ASSERT_TRUE(XPlayer::waitFor([&] { return std::abs(x().geometry(bobTable).y - kBobTableTop) <= 2; }, 20000))
            << x().geometry(bobTable);
    }

    // Each chat: hidden until its button shows it; then a tool window of its
    // table, first at the table's bottom left corner, wherever the table stands.
    const ::Window aliceTable = table(0);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "alice" : "bob");
        EXPECT_EQ(chat(i), 0u) << "the chat shows unasked";
        ASSERT_TRUE(showChat(i)) << m_hands.titles() << clientLog(i);
        const ::Window pane = chat(i), owner = table(i);
        EXPECT_EQ(x().transientFor(pane), owner) << "owned by the table";
        EXPECT_TRUE(x().hasType(pane, "_NET_WM_WINDOW_TYPE_UTILITY")) << "a tool window";
        EXPECT_TRUE(x().sizable(pane)) << "a sizing frame";
        EXPECT_TRUE(XPlayer::waitFor([&] { return x().hasState(pane, "_NET_WM_STATE_SKIP_TASKBAR"); }, 20000))
            << "on the taskbar";
        const Geometry view = x().client(owner);
        const Geometry first{view.x + 2, view.y + view.h - 235, 240, 233};
        Geometry got;
        EXPECT_TRUE(XPlayer::waitFor([&] { return (got = x().geometry(pane)) == first; }, 20000))
            << "at " << got << ", not " << first;
    }
    const ::Window aliceChat = chat(0), bobChat = chat(1);
    ASSERT_TRUE(aliceChat && bobChat);

    // Alice types on her table, not in the chat, and presses Return; the line
    // comes back into her chat and reaches bob's, each under a blue head.
    // Typed again only while it has not (a pane takes lines once it is in the
    // table's chat on the server).
    ASSERT_TRUE(inFront(1));
    const size_t bobBlank = heads(1);
    ASSERT_TRUE(inFront(0));
    const size_t aliceBlank = heads(0);
    bool seen = false;
    for (int attempt = 0; attempt < 12 && !seen; ++attempt) {
        ASSERT_TRUE(inFront(0));
        // The keyboard on her table (a window manager may hand it on after a raise).
        ASSERT_TRUE(m_hands.focusHeld(area(aliceTable)));
        m_hands.type("hello bob");
        m_hands.key(XK_Return);
        if (!XPlayer::waitFor([&] { return heads(0) > aliceBlank + 20; }, 10000))
            continue;
        ASSERT_TRUE(inFront(1));
        seen = XPlayer::waitFor([&] { return heads(1) > bobBlank + 20; }, 10000);
    }
    if (!seen) // what the players saw, kept with the logs
        for (size_t i = 0; i < 2; ++i)
            if (chat(i))
                e2e::writePpm(m_folder + "/" + m_names[i] + "-chat.ppm", m_hands.picture(area(chat(i))));
    ASSERT_TRUE(seen) << "alice's line: " << heads(0) << " blue in her chat, " << heads(1) << " in bob's\n"
                      << clientLog(0) << "\n--- chatd ---\n" << m_chatd.log();
    {
        const atriume2e::Picture p = m_hands.picture(area(bobChat));
        ASSERT_GT(p.height, 27u);
        EXPECT_GT(p.count(0, 0, p.width, p.height - 27, atriume2e::isDark), 10u) << "the line's text";
    }
    // Each entered the table's chat with the seat ticket the lobby signed, whose name the server gives the line.
    EXPECT_EQ(e2e::occurrences(m_chatd.log(), "without a valid ticket"), 0) << m_chatd.log();

    // Alice resizes her chat from its border; the pane fills it: the log's
    // white reaches its new right edge above the input bar.
    ASSERT_TRUE(inFront(0));
    const Geometry before = x().geometry(aliceChat);
    Geometry resized = before;
    resized.w = 330, resized.h = 300;
    if (managed) {
        // Alt and the right button: the window manager's resize, dragged in steps.
        Display* d = m_hands.display();
        const XPlayer::Area from = area(aliceChat);
        const KeyCode alt = XKeysymToKeycode(d, XK_Alt_L);
        m_hands.moveTo(from.x + from.width - 10, from.y + from.height - 10);
        XTestFakeKeyEvent(d, alt, True, 0);
        XTestFakeButtonEvent(d, 3, True, 0);
        XSync(d, False);
        constexpr int steps = 12;
        for (int s = 1; s <= steps; ++s) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30)); // a hand's pace
            m_hands.moveTo(from.x + from.width - 10 + (resized.w - from.width) * s / steps,
                           from.y + from.height - 10 + (resized.h - from.height) * s / steps);
        }
        XTestFakeButtonEvent(d, 3, False, 0);
        XTestFakeKeyEvent(d, alt, False, 0);
        XSync(d, False);
    } else {
        XResizeWindow(x().display(), aliceChat, unsigned(resized.w), unsigned(resized.h));
        XFlush(x().display());
    }
    Geometry got;
    ASSERT_TRUE(XPlayer::waitFor([&] {
        got = x().geometry(aliceChat);
        return std::abs(got.w - resized.w) <= 3 && std::abs(got.h - resized.h) <= 3;
    }, 20000)) << "not resized: " << got;
    EXPECT_TRUE(XPlayer::waitFor([&] {
        const atriume2e::Picture p = m_hands.picture(area(aliceChat));
        if (p.width < 300 || p.height < 270)
            return false;
        // Right of where the pane first ended, down the log: its white.
        const uint32_t right = p.count(250, 4, p.width - 4, p.height - 32, white);
        return right > (p.width - 254) * (p.height - 36) * 8 / 10;
    }, 20000)) << "the pane does not fill the resized window";
    if (std::getenv("E2E_KEEP"))
        e2e::writePpm(m_folder + "/resized.ppm", m_hands.picture(area(aliceChat)));

    if (managed) {
        // He moves it by its caption (the window manager's frame above it).
        const Geometry at = x().geometry(aliceChat);
        const std::vector<long> frame = x().frameExtents(aliceChat);
        ASSERT_EQ(frame.size(), 4u);
        const int grabX = at.x + int(frame[0]) + 60, grabY = at.y + int(frame[2]) / 2;
        Display* d = m_hands.display();
        m_hands.moveTo(grabX, grabY);
        XTestFakeButtonEvent(d, 1, True, 0);
        XSync(d, False);
        constexpr int steps = 12;
        for (int s = 1; s <= steps; ++s) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30)); // a hand's pace
            m_hands.moveTo(grabX + 200 * s / steps, grabY + 100 * s / steps);
        }
        XTestFakeButtonEvent(d, 1, False, 0);
        XSync(d, False);
        const Geometry moved{at.x + 200, at.y + 100, at.w, at.h};
        EXPECT_TRUE(XPlayer::waitFor([&] { return (got = x().geometry(aliceChat)) == moved; }, 20000))
            << "at " << got << ", not moved to " << moved;
    }
    const Geometry kept = x().geometry(aliceChat);

    // A close from the window manager hides it as the button does: one press brings it back, where he left it.
    m_hands.close(area(aliceChat));
    ASSERT_TRUE(XPlayer::waitFor([&] { return chat(0) == 0; }, 20000)) << "the close left the chat";
    ASSERT_TRUE(showChat(0));
    EXPECT_TRUE(XPlayer::waitFor([&] { return x().geometry(chat(0)) == kept; }, 20000)) << x().geometry(chat(0));

    // The lobby's leave takes the table away, and its chat with it.
    ASSERT_TRUE(m_seats[0].harness->sendQuit());
    EXPECT_TRUE(pumpUntil([&] { return table(0) == 0 && chat(0) == 0; }, 30000)) << "the chat stayed without its table";
    // Bob's chat stays at his table.
    EXPECT_NE(chat(1), 0u);
}

INSTANTIATE_TEST_SUITE_P(EveryCardGame, CardTableChatE2e, ::testing::ValuesIn(kCases), caseName);

}

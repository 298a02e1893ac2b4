// Whole system: the records popup (战绩) of a card client after a session
// longer than the popup shows, paged through with the keys a player presses
// on it. Alice plays alone with the real gamed's players, her program started
// as the lobby starts it and connected through a relay that holds the table
// between two hands once the session is long enough. She opens the popup
// with its button on the table, the popup gets the X keyboard, and the keys go
// to it through X. What the screen shows over the popup is compared.
#include "CardTableRun.h"
#include "LinkCutter.h"

#include "cardgame/commands/CardGameCommands.h"
#include "platform/movie/RecordTableMovie.h"

#include "XPlayer.h" // after the movie's header: Xlib's macros

#include <atomic>

namespace {

using platform::movie::RecordTableMovie;

struct RecordsCase {
    const char* game;
    const char* program;
    std::vector<std::string> gamedArgs;
    const char* title; // the table window's
};

std::string caseName(const ::testing::TestParamInfo<RecordsCase>& info) { return info.param.game; }

// Quick hands: the server's players act at once and the next hand follows soon.
const RecordsCase kCases[] = {
    {"lord", LORD_PATH,
     {"--bot-wait-ms", "200", "--bot-act-ms", "20", "--turn-seconds", "30", "--next-hand-ms", "300", "--seed", "11"},
     "斗地主"},
    {"pig", PIG_PATH,
     {"--rule-mode", "0", "--bot-wait-ms", "200", "--bot-act-ms", "20", "--turn-seconds", "30", "--trick-pause-ms",
      "20", "--next-hand-ms", "300", "--seed", "7"},
     "拱猪"},
};

// More hands than the popup has rows for (it shows twelve under its header),
// so that the later hands and the total lie below its bottom.
constexpr int kHands = 14;

// Pixels that differ between two pictures of one size (all when the sizes differ).
size_t differing(const atriume2e::Picture& a, const atriume2e::Picture& b)
{
    if (a.width != b.width || a.height != b.height)
        return size_t(std::max(a.width * a.height, b.width * b.height));
    size_t n = 0;
    for (size_t i = 0; i + 2 < a.rgb.size(); i += 3)
        n += a.rgb.compare(i, 3, b.rgb, i, 3) != 0;
    return n;
}

class CardRecordsE2e : public e2e::CardTableRun, public ::testing::WithParamInterface<RecordsCase> {
protected:
    void SetUp() override
    {
        GamedRun::SetUp();
        setUpClients(GetParam().program, 4, {"alice"});
        // The table's own pauses (deal steps, a finished trick shown) as short as they go.
        setenv("ATRIUM_PAUSE_PERCENT", "1", 1);
    }
    e2e::XPlayer m_x;
};

TEST_P(CardRecordsE2e, TheKeysPageThroughTheRecordsWhileThePopupHasTheKeyboard)
{
    const RecordsCase& c = GetParam();
    ASSERT_TRUE(m_x.ok());
    ASSERT_TRUE(startGamed(c.game, c.gamedArgs));
    registerCardGameCommands();
    // The relay passes the next-hand notice after the last hand's scores on
    // and then holds the link: the table rests between hands, its take-over
    // ended, while the player looks at the records.
    std::atomic<int> scores{0};
    std::atomic<bool> held{false}, release{false};
    e2e::LinkCutter relay(platform::net::loopbackAddress(), m_port, [&](int, bool toClient, NzMessaging::CzCommand& command) {
        if (toClient && dynamic_cast<CmGameScore*>(&command))
            ++scores;
        if (toClient && dynamic_cast<CmNextGameCanStart*>(&command) && scores >= kHands) {
            held = true;
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(20)); // until the test ends
        }
        return false;
    });
    struct Release {
        std::atomic<bool>& flag;
        ~Release() { flag = true; }
    } releaseAtEnd{release};
    ASSERT_TRUE(relay.ok());
    const uint16_t server = m_port;
    m_port = relay.port();
    startSeat(0, 101);
    m_port = server;
    ASSERT_TRUE(pumpUntil([&] { return held.load(); }, 900000)) << clientLog(0);

    e2e::XPlayer::Area table;
    ASSERT_TRUE(m_x.find(c.title, table)) << m_x.titles();
    // The history button on the bar at the table's bottom right (45 x 58, its
    // left edge 149 pixels from the right).
    e2e::XPlayer::Area popup;
    ASSERT_TRUE(e2e::XPlayer::waitFor([&] {
        if (m_x.find("战绩", popup))
            return true;
        m_x.click(table.x + table.width - 149 + 22, table.y + table.height - 61 + 29);
        return e2e::XPlayer::waitFor([&] { return m_x.find("战绩", popup); }, 2000);
    }, 60000)) << m_x.titles() << clientLog(0);

    // What the screen shows over the popup once it stays the same from one look to the next.
    const auto settled = [&](atriume2e::Picture& out) {
        const atriume2e::Picture before = m_x.picture(popup);
        out = m_x.picture(popup);
        return differing(before, out) == 0;
    };
    // The history drawn: its header and rows of both shades down to its
    // bottom (the result popup at the same place has a few rows only).
    const auto header = [](uint32_t rgb) { return rgb == (RecordTableMovie::kHeader & 0xFFFFFF); };
    const auto oddRow = [](uint32_t rgb) { return rgb == (RecordTableMovie::kRowOdd & 0xFFFFFF); };
    atriume2e::Picture top;
    ASSERT_TRUE(e2e::XPlayer::waitFor([&] {
        return settled(top) && top.count(0, 0, top.width, top.height, header) > 1500
               && top.count(0, 0, top.width, top.height, oddRow) > 50000;
    }, 60000)) << "the history is drawn";
    e2e::writePpm(m_shots + "/records-top.ppm", top);

    // The popup gets the keyboard, as a window manager gives it on a click.
    m_x.focus(popup);
    ASSERT_EQ(m_x.inputFocus(), popup.window);
    const auto looksLike = [&](const atriume2e::Picture& p) { return differing(m_x.picture(popup), p) < 20; };
    const auto movedFrom = [&](const atriume2e::Picture& p) {
        atriume2e::Picture now;
        return settled(now) && differing(now, p) > 500;
    };

    // Each key moves the rows off the first hands, End and PageDown to the
    // last ones and the total (the history is shorter than two pages), Down
    // by one; its counterpart brings the first hands back.
    struct Way {
        const char* name;
        KeySym forth, back;
        bool toTheEnd;
    };
    const Way ways[] = {
        {"End, and back with Home", XK_End, XK_Home, true},
        {"PageDown, and back with PageUp", XK_Next, XK_Prior, true},
        {"Down, and back with Up", XK_Down, XK_Up, false},
    };
    atriume2e::Picture end;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        if (way.forth == XK_End) {
            // The program hears of its keyboard a moment after X gives it: End
            // is pressed again while nothing moves (it goes to the end however often).
            ASSERT_TRUE(e2e::XPlayer::waitFor([&] {
                m_x.key(way.forth);
                return e2e::XPlayer::waitFor([&] { return movedFrom(top); }, 1000);
            }, 30000)) << "the rows move";
            ASSERT_TRUE(e2e::XPlayer::waitFor([&] { return settled(end); }, 30000));
        } else {
            m_x.key(way.forth);
            ASSERT_TRUE(e2e::XPlayer::waitFor([&] { return movedFrom(top); }, 30000)) << "the rows move";
        }
        atriume2e::Picture shown;
        ASSERT_TRUE(e2e::XPlayer::waitFor([&] { return settled(shown); }, 30000));
        e2e::writePpm(m_shots + "/records-" + std::to_string(way.forth) + ".ppm", shown);
        if (way.toTheEnd)
            EXPECT_LT(differing(shown, end), 20u) << "the last hands and the total";
        else
            EXPECT_GT(differing(shown, end), 500u) << "one row on, not at the end";
        m_x.key(way.back);
        EXPECT_TRUE(e2e::XPlayer::waitFor([&] { return looksLike(top); }, 30000)) << "back at the first hands";
    }
}

INSTANTIATE_TEST_SUITE_P(LongSessions, CardRecordsE2e, ::testing::ValuesIn(kCases), caseName);

}

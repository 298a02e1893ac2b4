// A message box's caption on the screen, bare and under openbox: where the
// window manager draws a caption (a box it may close, under a manager) X
// reports the box's title on a framed caption; where it draws none (a
// yes/no box asks for none, and without a manager nobody draws one) the box
// shows its title itself across its top, read back here as the glyphs of
// its first character, and a drag on that band moves the box, also when its
// press comes as the second of two quick ones (a double click: a player who
// presses twice, or whose next box opens under his last press). An untitled
// box shows its owner's title, as the window manager would.
#include "platform/controls/MessageBox.h"

#include "foundation/core/Utf8.h"

#include "platform/controls/ControlCanvas.h"
#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "BoxCaption.h" // last: the X headers' macros
#include "XTopLevels.h"

using namespace platform::controls;
namespace pw = platform::window;

namespace {

// The height of the band a box draws its caption on.
constexpr int kBand = 24;

// The owner: while a box is up its timer looks for it on the screen, one
// look a tick (the box paints between them), reads what the row asks, then
// drags its band when it has one and answers it with Return.
class Table : public pw::Window {
public:
    ~Table() override { destroy(); }
    e2e::XPlayer* player = nullptr;
    xtest::XTopLevels* x = nullptr;
    std::string shown;     // the title the box shows
    char32_t firstGlyph{}; // its first character
    bool ownBand = false;  // the box draws its caption itself
    bool twice = false;    // the drag's press the second of two quick ones
    // What was seen.
    std::string title;
    bool framedCaption = false;
    double glyphScore = 0, otherScore = 0;
    size_t bandGround = 0;
    int movedX = 0, movedY = 0;
    bool answered = false, timedOut = false;
    std::chrono::steady_clock::time_point deadline;

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t, intptr_t, bool& handled) override
    {
        handled = msg == pw::MsgTimer;
        if (!handled || answered)
            return 0;
        e2e::XPlayer::Area box;
        // The box, not its owner, when both carry the owner's title.
        const bool found = player->find([this](const std::string& t) { return t == shown; }, box,
                                       [](const e2e::XPlayer::Area& a) { return a.width < 600; });
        const bool late = std::chrono::steady_clock::now() > deadline;
        if (!found) {
            if (late) { // whatever happened, the box must go for the test to go on
                timedOut = answered = true;
                if (pw::Window* focus = pw::WindowSystem::focus(); focus && focus->topLevel() != this)
                    focus->topLevel()->destroy();
            }
            return 0;
        }
        title = x->title(box.window);
        if (!ownBand) {
            const std::vector<long> extents = x->frameExtents(box.window);
            framedCaption = extents.size() == 4 && extents[2] > extents[3];
            if (!framedCaption && !late)
                return 0;
            return answer(box);
        }
        if (m_step == 0) {
            const atriume2e::Picture band = player->picture({box.window, box.x, box.y, box.width, kBand});
            bandGround = band.count(0, 0, band.width, band.height,
                                    [](uint32_t c) { return c == (colors::kBorderDefault & 0xFFFFFF); });
            const e2e::CaptionBandSeen seen = e2e::captionBand(*player, box, firstGlyph);
            glyphScore = seen.glyph, otherScore = seen.other;
            if (glyphScore < 0.6 && !late)
                return 0; // not drawn yet
            // Dragged by its band as a caption is, a step a tick as a
            // player's hand moves: pressed, 40 right and 30 down, let go.
            // Pressed twice, the second press comes well within the
            // double-click time, at the same point; the first long after
            // the last row's press there (the boxes open in one place), so
            // that it starts a double click of its own.
            const auto now = std::chrono::steady_clock::now();
            if (twice && now - m_lastPress < std::chrono::milliseconds(1500) && !late)
                return 0;
            m_lastPress = now;
            m_fromX = box.x, m_fromY = box.y;
            player->moveTo(box.x + box.width / 2, box.y + kBand / 2);
            if (twice) {
                XTestFakeButtonEvent(player->display(), 1, True, 0);
                XTestFakeButtonEvent(player->display(), 1, False, 0);
            }
            XTestFakeButtonEvent(player->display(), 1, True, 0);
            XSync(player->display(), False);
            ++m_step;
            return 0;
        }
        if (m_step == 1) {
            // Once the box took the press (a window manager may hold it a
            // moment, to give the box the keyboard first).
            if (!pw::WindowSystem::capture() && !late)
                return 0;
            player->moveTo(m_fromX + box.width / 2 + 40, m_fromY + kBand / 2 + 30);
            ++m_step;
            return 0;
        }
        if (m_step == 2) {
            XTestFakeButtonEvent(player->display(), 1, False, 0);
            XSync(player->display(), False);
            ++m_step;
            return 0;
        }
        movedX = box.x - m_fromX, movedY = box.y - m_fromY;
        if ((movedX != 40 || movedY != 30) && !late)
            return 0;
        return answer(box);
    }

public:
    void prepare()
    {
        answered = timedOut = false;
        m_step = 0;
        title.clear();
        framedCaption = false;
        glyphScore = otherScore = 0;
        bandGround = 0;
        movedX = movedY = 0;
        deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    }

private:
    intptr_t answer(const e2e::XPlayer::Area& box)
    {
        answered = true;
        player->focus(box);
        player->key(XK_Return);
        return 0;
    }

    int m_step = 0; // of the drag: look and press, move, let go, see where it went
    std::chrono::steady_clock::time_point m_lastPress;
    int m_fromX = 0, m_fromY = 0;
};

TEST(MessageBoxCaption, EveryBoxShowsItsCaptionWhereverTheWindowManagerDrawsNone)
{
    MessageBox::answerAllUnseen(false);
    e2e::XPlayer player;
    ASSERT_TRUE(player.ok());
    xtest::XTopLevels x;
    ASSERT_TRUE(x.ok());
    const bool manager = xstacking::underWindowManager();
    Table table;
    ASSERT_TRUE(table.createTopLevel("牌桌", {300, 300, 900, 700}));
    table.player = &player;
    table.x = &x;

    const struct Row {
        const char* name;
        std::u16string text, caption;
        uint32_t type;
        const char* shown;
        char32_t first;
        bool closable;
        int expected;
        bool twice = false; // the band pressed twice quickly before the drag
    } rows[] = {
        {"the broken link's question", u"与服务器的连接断开，是否重连？", u"提示", BoxYesNo, "提示", U'提', false, ResultYes},
        {"an untitled question (the broken link's at the mahjong table)", u"链接已中断，请尝试重新链接或退出", u"",
         BoxYesNo, "牌桌", U'牌', false, ResultYes},
        {"a notice", u"好友列表上传失败，请检查网络连接后再试", u"信息", BoxOk, "信息", U'信', true, ResultOk},
        {"a question with cancel", u"确定离开吗？", u"离开", BoxOkCancel, "离开", U'离', true, ResultOk},
        {"the broken link's question, its band pressed twice quickly", u"与服务器的连接断开，是否重连？", u"提示",
         BoxYesNo, "提示", U'提', false, ResultYes, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        table.shown = row.shown;
        table.firstGlyph = row.first;
        table.ownBand = !row.closable || !manager;
        table.twice = row.twice;
        table.prepare();
        table.setTimer(1, 50);
        const int answer = MessageBox::show(&table, row.text, row.caption, row.type);
        table.killTimer(1);
        EXPECT_FALSE(table.timedOut) << "the box never showed";
        EXPECT_EQ(answer, row.expected) << MessageBox::answerName(answer);
        EXPECT_EQ(table.title, row.shown) << "the title X reports";
        if (table.ownBand) {
            EXPECT_GT(table.glyphScore, 0.6) << "the caption's first character on the box's band";
            EXPECT_GT(table.glyphScore, table.otherScore + 0.2) << "another character matches as well";
            EXPECT_GT(table.bandGround, size_t(kBand) * 100) << "the band's ground";
            EXPECT_EQ(table.movedX, 40) << "dragged by its band";
            EXPECT_EQ(table.movedY, 30) << "dragged by its band";
        } else {
            EXPECT_TRUE(table.framedCaption) << "the window manager's caption";
        }
    }
}

}

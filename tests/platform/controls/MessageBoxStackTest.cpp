// Boxes over boxes, and the window a box holds made active, as a player meets
// them on the screen: the newest box stands in front with the keyboard, and
// the keys the player types (through XTEST) answer it, whatever brought the
// held window forward. Runs on bare Xvfb and under openbox.
#include "platform/controls/MessageBox.h"

#include "foundation/core/Utf8.h"

#include "platform/window/ModalRun.h"
#include "platform/window/NativeProps.h"
#include "platform/window/Window.h"
#include "platform/window/WindowAttention.h"
#include "platform/window/WindowSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "XPlayer.h" // last: the X headers' macros
#include "XTopLevels.h"

using namespace platform::controls;
namespace pw = platform::window;

namespace {

// The table that asks: its timer runs the test's steps in order while the
// boxes are up (a step that is not yet true is tried again at the next tick),
// and ends every box once the deadline passes, so the test goes on.
class Table : public pw::Window {
public:
    ~Table() override { destroy(); }
    using Step = std::function<bool()>;
    std::vector<Step> steps;
    size_t next = 0;
    std::string failedAt; // the step the deadline stopped, when one did
    std::chrono::steady_clock::time_point deadline;

    void run(std::vector<Step> script)
    {
        steps = std::move(script);
        next = 0;
        failedAt.clear();
        deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        setTimer(1, 30);
    }

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t, intptr_t, bool& handled) override
    {
        handled = false;
        if (msg != pw::MsgTimer)
            return 0;
        handled = true;
        if (next < steps.size() && std::chrono::steady_clock::now() > deadline) {
            failedAt = "step " + std::to_string(next + 1);
            next = steps.size();
            pw::ModalRun::endAll();
            return 0;
        }
        // A step may show a box of its own, whose loop runs the next steps;
        // it moves `next` on itself before it does.
        while (next < steps.size()) {
            const size_t at = next;
            if (!steps[at]())
                break;
            if (next == at)
                ++next;
        }
        return 0;
    }
};

class BoxStack : public ::testing::Test {
protected:
    void SetUp() override
    {
        MessageBox::answerAllUnseen(false);
        ASSERT_TRUE(player.ok());
        ASSERT_TRUE(x.ok());
        ASSERT_TRUE(table.createTopLevel("牌桌", {200, 200, 800, 600}));
        pw::bringToForeground(table);
        e2e::XPlayer::Area area;
        ASSERT_TRUE(player.waitWindow("牌桌", area));
        tableWindow = area.window;
    }

    // A step: true once the box titled caption is on the screen (remembered in box).
    std::function<bool()> shows(const std::string& caption, e2e::XPlayer::Area& box)
    {
        return [this, caption, &box] { return player.find(caption, box); };
    }
    // A step: true once box is the window the player works in, above each of below.
    std::function<bool()> inFront(const e2e::XPlayer::Area& box, std::vector<const e2e::XPlayer::Area*> below)
    {
        return [this, &box, below] {
            std::vector<::Window> windows{tableWindow};
            for (const e2e::XPlayer::Area* b : below)
                windows.push_back(b->window);
            return xstacking::inFront(x.display(), box.window, windows);
        };
    }
    std::function<bool()> key(KeySym sym)
    {
        return [this, sym] {
            player.key(sym);
            return true;
        };
    }

    // Asks the window manager for an unmapped window's frame extents the
    // first time, and is true once it has set them: it takes requests in
    // their order, so whatever was asked of it before is done.
    bool managerAnswered()
    {
        if (!probe) {
            probe = XCreateSimpleWindow(x.display(), DefaultRootWindow(x.display()), 0, 0, 10, 10, 0, 0, 0);
            XSync(x.display(), False); // made before the request about it goes on another connection
            player.sendClientMessage(DefaultRootWindow(x.display()), probe, "_NET_REQUEST_FRAME_EXTENTS",
                                     SubstructureRedirectMask | SubstructureNotifyMask, 0, 0);
        }
        if (x.frameExtents(probe).size() != 4)
            return false;
        XDestroyWindow(x.display(), probe);
        probe = 0;
        return true;
    }

    e2e::XPlayer player;
    xtest::XTopLevels x;
    Table table;
    ::Window probe = 0;
    ::Window tableWindow = 0;
};

// A box shown while another is up is the newest: it comes in front of the
// older one with the keyboard, the player's Return answers it, and then the
// older one is in front again and answers the next Return. Boxes three deep
// unwind the same way.
TEST_F(BoxStack, ABoxShownOverABoxComesInFrontAndTheKeysAnswerTheNewestFirst)
{
    for (int depth : {2, 3}) {
        SCOPED_TRACE(std::to_string(depth) + " boxes");
        std::vector<e2e::XPlayer::Area> boxes(size_t(depth) + 1);
        std::vector<int> answers(size_t(depth) + 1, -1);
        std::vector<Table::Step> script;
        auto caption = [](int level) { return "第" + std::to_string(level) + "问"; };
        // Each box, once it shows in front, shows the next from inside its own loop.
        for (int level = 2; level <= depth; ++level) {
            script.push_back(shows(caption(level - 1), boxes[size_t(level - 1)]));
            script.push_back([this, level, &answers, &caption] {
                ++table.next;
                answers[size_t(level)] = MessageBox::show(&table, u"服务器连接中断", NzFoundation::utf8ToUtf16(caption(level)),
                                                          BoxOk);
                return true;
            });
        }
        // The newest first: in front of every older box, and Return answers it.
        for (int level = depth; level >= 1; --level) {
            std::vector<const e2e::XPlayer::Area*> older;
            for (int below = 1; below < level; ++below)
                older.push_back(&boxes[size_t(below)]);
            if (level == depth)
                script.push_back(shows(caption(level), boxes[size_t(level)]));
            script.push_back(inFront(boxes[size_t(level)], older));
            script.push_back(key(XK_Return));
            // Answered: the next Return must not reach it (its loop is gone
            // once the older box's loop runs the next step).
            if (level > 1)
                script.push_back([&answers, level] { return answers[size_t(level)] == ResultOk; });
        }
        table.run(script);
        answers[1] = MessageBox::show(&table, u"牌局尚未结束。是否强行退出？", NzFoundation::utf8ToUtf16(caption(1)), BoxOk);
        table.killTimer(1);
        EXPECT_EQ(table.failedAt, "") << "the steps stopped there; windows: " << player.titles();
        for (int level = 1; level <= depth; ++level)
            EXPECT_EQ(answers[size_t(level)], ResultOk) << caption(level);
        EXPECT_TRUE(table.receivesInput()) << "the table takes input again once every box went";
    }
}

// Whatever makes the window a box holds active while the box is up (a
// taskbar's or a pager's activation through the window manager, another
// program's focus, the program's own bring-in-front, a window of the program
// shown meanwhile), the box ends in front with the keyboard, and the
// player's Escape answers it.
TEST_F(BoxStack, AHeldWindowMadeActiveLeavesTheBoxInFrontWithTheKeyboard)
{
    pw::Window pane;
    struct Row {
        const char* name;
        bool needsManager;
        std::function<void()> act;
    };
    const Row rows[] = {
        {"a taskbar activates the table", true,
         [&] {
             player.sendClientMessage(DefaultRootWindow(x.display()), tableWindow, "_NET_ACTIVE_WINDOW",
                                      SubstructureRedirectMask | SubstructureNotifyMask, 2, CurrentTime);
         }},
        {"an application activates the table", true,
         [&] {
             player.sendClientMessage(DefaultRootWindow(x.display()), tableWindow, "_NET_ACTIVE_WINDOW",
                                      SubstructureRedirectMask | SubstructureNotifyMask, 1, CurrentTime);
         }},
        {"another program gives the table the keyboard", false,
         [&] {
             XSetInputFocus(x.display(), tableWindow, RevertToParent, CurrentTime);
             XSync(x.display(), False);
         }},
        {"the program brings the table in front", false, [&] { pw::bringToForeground(table); }},
        {"the program shows a window of its own", false,
         [&] {
             pane.destroy();
             pane.createTopLevel("战绩", {850, 200, 1050, 400}, pw::StyleHidden, &table);
             pane.showWindow(pw::ShowState::Normal);
         }},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.needsManager && !xstacking::underWindowManager())
            continue;
        const std::string caption = "询问 " + std::to_string(++n);
        e2e::XPlayer::Area box;
        table.run({shows(caption, box), inFront(box, {}),
                   [&] {
                       row.act();
                       return true;
                   },
                   // The window manager has taken the act once it has
                   // answered a request sent after it.
                   [&] { return !xstacking::underWindowManager() || managerAnswered(); }, inFront(box, {}),
                   key(XK_Escape)});
        const int answer = MessageBox::show(&table, u"与服务器的连接断开，是否重连？", NzFoundation::utf8ToUtf16(caption),
                                            BoxOkCancel);
        table.killTimer(1);
        EXPECT_EQ(table.failedAt, "") << "the steps stopped there; windows: " << player.titles();
        EXPECT_EQ(answer, ResultCancel) << MessageBox::answerName(answer);
        pane.destroy();
    }
}

}

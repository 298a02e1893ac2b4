// What a player's keys and the close box do to a message box on the screen.
// Escape and the close box answer a box that has Cancel, or a single button.
// A yes/no box (the questions after a broken link among them) ends only with
// one of its buttons: it offers the window manager no close (under openbox:
// no caption of the manager's, whose close box would be drawn whatever the
// box offers; the box draws its caption itself),
// leaves a close unanswered and ignores Escape, so the Return typed after
// them answers the focused default button. Keys come through XTEST, as a
// player types.
#include "platform/controls/MessageBox.h"

#include "foundation/core/Utf8.h"

#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "XPlayer.h" // last: the X headers' macros
#include "XTopLevels.h"

using namespace platform::controls;
namespace pw = platform::window;

namespace {

// What the player does once the box shows: the keys alone, or first a close
// (the close box's WM_DELETE_WINDOW sent to the box, or _NET_CLOSE_WINDOW
// asked of the window manager).
enum class Act { Keys, CloseBox, WmClose };

// The owner: while a box is up its timer finds it on the screen and does
// the row's act once (the keys go, in their order, to the box's window).
class Table : public pw::Window {
public:
    ~Table() override { destroy(); }
    e2e::XPlayer* player = nullptr;
    xtest::XTopLevels* x = nullptr;
    // What X reports of the box once it shows.
    bool offersClose = true, titleBar = true;
    std::string frame, actions;
    std::string caption;
    Act act = Act::Keys;
    std::vector<KeySym> keys;
    bool acted = false;
    bool timedOut = false; // the box stayed up until the deadline
    std::chrono::steady_clock::time_point deadline;

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t, intptr_t, bool& handled) override
    {
        handled = false;
        if (msg != pw::MsgTimer)
            return 0;
        handled = true;
        if (std::chrono::steady_clock::now() > deadline) {
            // Whatever happened, the box must go for the test to go on.
            timedOut = true;
            if (pw::Window* focus = pw::WindowSystem::focus(); focus && focus->topLevel() != this)
                focus->topLevel()->destroy();
            return 0;
        }
        e2e::XPlayer::Area box;
        if (acted || !player->find(caption, box))
            return 0;
        acted = true;
        offersClose = x->offersFunction(box.window, 32);
        if (xstacking::underWindowManager()) {
            std::vector<long> extents;
            e2e::XPlayer::waitFor([&] { return (extents = x->frameExtents(box.window)).size() == 4; }, 10000);
            titleBar = extents.size() == 4 && extents[2] > extents[3];
            for (long e : extents)
                frame += std::to_string(e) + " ";
            actions = x->allowedActions(box.window);
        }
        player->focus(box);
        if (act == Act::CloseBox)
            player->close(box);
        if (act == Act::WmClose) {
            x->askClose(box.window);
            // The manager has passed the close on (or ignored it) once it has
            // taken the request asked after it.
            if (xstacking::underWindowManager()) {
                x->askState(box.window, true, "_NET_WM_STATE_ABOVE");
                e2e::XPlayer::waitFor([&] { return x->hasState(box.window, "_NET_WM_STATE_ABOVE"); }, 10000);
            }
        }
        for (KeySym k : keys)
            player->key(k);
        return 0;
    }
};

TEST(MessageBoxKeys, EscapeAndTheCloseAnswerOnlyABoxWithCancelOrOneButton)
{
    MessageBox::answerAllUnseen(false);
    e2e::XPlayer player;
    ASSERT_TRUE(player.ok());
    xtest::XTopLevels x;
    ASSERT_TRUE(x.ok());
    Table table;
    ASSERT_TRUE(table.createTopLevel("牌桌", {300, 300, 900, 700}));
    table.player = &player;
    table.x = &x;

    struct Row {
        const char* name;
        uint32_t type;
        Act act;
        std::vector<KeySym> keys;
        int expected;
        bool closable; // offers the window manager a close
    };
    const Row rows[] = {
        {"yes/no, Escape then Return", BoxYesNo, Act::Keys, {XK_Escape, XK_Return}, ResultYes, false},
        {"yes/no with No the default, Escape then Return", BoxYesNo | BoxDefaultButton2, Act::Keys,
         {XK_Escape, XK_Return}, ResultNo, false},
        {"yes/no, its close box then Return", BoxYesNo, Act::CloseBox, {XK_Return}, ResultYes, false},
        {"yes/no, closed through the window manager then Return", BoxYesNo, Act::WmClose, {XK_Return}, ResultYes,
         false},
        // Escape alone: a Return typed after it would be meant for whatever
        // has the keyboard once the box has answered (the next row's box).
        {"ok/cancel, Escape", BoxOkCancel, Act::Keys, {XK_Escape}, ResultCancel, true},
        {"yes/no/cancel, Escape", BoxYesNoCancel, Act::Keys, {XK_Escape}, ResultCancel, true},
        {"ok, Escape", BoxOk, Act::Keys, {XK_Escape}, ResultOk, true},
        {"ok/cancel, its close box", BoxOkCancel, Act::CloseBox, {}, ResultCancel, true},
        {"ok, closed through the window manager", BoxOk, Act::WmClose, {}, ResultOk, true},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.act == Act::WmClose && !xstacking::underWindowManager())
            continue; // no window manager to ask
        table.caption = "按键 " + std::to_string(++n);
        table.act = row.act;
        table.keys = row.keys;
        table.acted = false;
        table.timedOut = false;
        table.frame.clear(), table.actions.clear();
        table.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        table.setTimer(1, 50);
        const int answer = MessageBox::show(&table, u"与服务器的连接断开，是否重连？", NzFoundation::utf8ToUtf16(table.caption),
                                            row.type);
        table.killTimer(1);
        EXPECT_TRUE(table.acted) << "the box never showed";
        EXPECT_FALSE(table.timedOut) << "the keys did not answer the box";
        EXPECT_EQ(answer, row.expected) << MessageBox::answerName(answer);
        EXPECT_EQ(table.offersClose, row.closable) << "what the box offers the window manager";
        if (xstacking::underWindowManager())
            EXPECT_EQ(table.titleBar, row.closable) << "a caption (and its close box) in the frame " << table.frame
                                                    << "; the manager allows " << table.actions;
    }
}

}

// What a player's keys and the close box do to a message box on the screen.
// Escape answers a box that has Cancel, or a single button; a yes/no box
// (the questions after a broken link among them) ignores it, so the Return
// typed after it answers the focused default button. The window manager's
// close answers a yes/no box No. Keys come through XTEST, as a player types.
#include "platform/controls/MessageBox.h"

#include "foundation/core/Utf8.h"

#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "XPlayer.h" // last: the X headers' macros

using namespace platform::controls;
namespace pw = platform::window;

namespace {

// What the player does once the box shows.
enum class Act { Keys, CloseBox };

// The owner: while a box is up its timer finds it on the screen and does
// the row's act once (the keys go, in their order, to the box's window).
class Table : public pw::Window {
public:
    ~Table() override { destroy(); }
    e2e::XPlayer* player = nullptr;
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
                focus->topLevel()->postMessage(pw::MsgClose);
            return 0;
        }
        e2e::XPlayer::Area box;
        if (acted || !player->find(caption, box))
            return 0;
        acted = true;
        if (act == Act::CloseBox) {
            player->close(box);
            return 0;
        }
        player->focus(box);
        for (KeySym k : keys)
            player->key(k);
        return 0;
    }
};

TEST(MessageBoxKeys, EscapeAnswersOnlyABoxWithCancelOrOneButton)
{
    MessageBox::answerAllUnseen(false);
    e2e::XPlayer player;
    ASSERT_TRUE(player.ok());
    Table table;
    ASSERT_TRUE(table.createTopLevel("牌桌", {300, 300, 900, 700}));
    table.player = &player;

    struct Row {
        const char* name;
        uint32_t type;
        Act act;
        std::vector<KeySym> keys;
        int expected;
    };
    const Row rows[] = {
        {"yes/no, Escape then Return", BoxYesNo, Act::Keys, {XK_Escape, XK_Return}, ResultYes},
        {"yes/no with No the default, Escape then Return", BoxYesNo | BoxDefaultButton2, Act::Keys,
         {XK_Escape, XK_Return}, ResultNo},
        {"yes/no, closed by the window manager", BoxYesNo, Act::CloseBox, {}, ResultNo},
        // Escape alone: a Return typed after it would be meant for whatever
        // has the keyboard once the box has answered (the next row's box).
        {"ok/cancel, Escape", BoxOkCancel, Act::Keys, {XK_Escape}, ResultCancel},
        {"yes/no/cancel, Escape", BoxYesNoCancel, Act::Keys, {XK_Escape}, ResultCancel},
        {"ok, Escape", BoxOk, Act::Keys, {XK_Escape}, ResultOk},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        table.caption = "按键 " + std::to_string(++n);
        table.act = row.act;
        table.keys = row.keys;
        table.acted = false;
        table.timedOut = false;
        table.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        table.setTimer(1, 50);
        const int answer = MessageBox::show(&table, u"与服务器的连接断开，是否重连？", NzFoundation::utf8ToUtf16(table.caption),
                                            row.type);
        table.killTimer(1);
        EXPECT_TRUE(table.acted) << "the box never showed";
        EXPECT_FALSE(table.timedOut) << "the keys did not answer the box";
        EXPECT_EQ(answer, row.expected) << MessageBox::answerName(answer);
    }
}

}

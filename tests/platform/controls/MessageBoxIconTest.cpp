// Message boxes on the screen with the icon their style names, each read
// off the screen where the box stands: the error's red disc with its white
// cross, the question's blue disc with its hook, the warning's yellow
// triangle with its dark mark, the information's blue disc with its "i";
// a box of no icon shows none, below the caption the box draws where no
// window manager draws one. The box is answered with Return, as a player would.
#include "platform/controls/MessageBox.h"

#include "foundation/core/Utf8.h"

#include "platform/window/Window.h"
#include "platform/window/WindowAttention.h"
#include "platform/window/WindowSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "XPlayer.h" // last: the X headers' macros
#include "XStacking.h"

using namespace platform::controls;
namespace pw = platform::window;

namespace {

int channel(uint32_t c, int shift) { return int((c >> shift) & 0xFF); }
bool red(uint32_t c) { return channel(c, 16) > 170 && channel(c, 8) < 110 && channel(c, 0) < 110; }
bool blue(uint32_t c) { return channel(c, 0) > 150 && channel(c, 16) < 90 && channel(c, 8) < 150; }
bool yellow(uint32_t c) { return channel(c, 16) > 200 && channel(c, 8) > 160 && channel(c, 0) < 90; }
bool white(uint32_t c) { return channel(c, 16) > 230 && channel(c, 8) > 230 && channel(c, 0) > 230; }
bool dark(uint32_t c) { return channel(c, 16) + channel(c, 8) + channel(c, 0) < 200; }
bool coloured(uint32_t c) { return red(c) || blue(c) || yellow(c); }

// The icon's square in the box: 16 pixels in from its top left corner,
// below the caption band a box draws where no window manager draws its
// caption (a yes/no box always, every box without a manager).
constexpr uint32_t kIcon = 16, kSize = 32, kBand = 24;
uint32_t g_band = 0; // the band of the box looked at

// Counts over a part of the icon's square (icon coordinates).
size_t inIcon(const atriume2e::Picture& p, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, bool (*test)(uint32_t))
{
    return p.count(kIcon + x0, g_band + kIcon + y0, kIcon + x1, g_band + kIcon + y1, test);
}

// The owner: while a box is up its timer looks at the screen until the
// box shows what the row expects (or time runs out), then presses Return.
class Table : public pw::Window {
public:
    ~Table() override { destroy(); }
    e2e::XPlayer* player = nullptr;
    std::string caption;
    std::function<bool(const atriume2e::Picture&)> expected;
    atriume2e::Picture seen;
    bool matched = false, answered = false;
    std::chrono::steady_clock::time_point deadline;

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t, intptr_t, bool& handled) override
    {
        handled = false;
        if (msg != pw::MsgTimer)
            return 0;
        handled = true;
        e2e::XPlayer::Area box;
        if (!player->find(caption, box))
            return 0;
        if (!matched) {
            seen = player->picture(box);
            matched = expected(seen);
            if (!matched && std::chrono::steady_clock::now() < deadline)
                return 0;
        }
        player->focus(box);
        player->key(XK_Return);
        answered = true;
        if (std::chrono::steady_clock::now() > deadline + std::chrono::seconds(30))
            if (pw::Window* focus = pw::WindowSystem::focus()) // the key never came: the box still must go
                pw::WindowSystem::postMessageTo(focus->id(), pw::MsgKeyDown, pw::KeyReturn, 0);
        return 0;
    }
};

TEST(MessageBoxIcon, EachStyleShowsItsIcon)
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
        std::function<bool(const atriume2e::Picture&)> expected;
    };
    const Row rows[] = {
        {"error", BoxIconError,
         [](const atriume2e::Picture& p) {
             return inIcon(p, 0, 0, kSize, kSize, red) > 300 && inIcon(p, 12, 12, 20, 20, white) > 20;
         }},
        {"question", BoxYesNo | BoxIconQuestion,
         [](const atriume2e::Picture& p) {
             // The hook's right side, right of the middle and high up; the dot low in the middle.
             return inIcon(p, 0, 0, kSize, kSize, blue) > 300 && inIcon(p, 19, 8, 24, 15, white) > 6
                 && inIcon(p, 14, 23, 18, 27, white) > 4;
         }},
        {"warning", BoxIconWarning,
         [](const atriume2e::Picture& p) {
             return inIcon(p, 0, 0, kSize, kSize, yellow) > 150 && inIcon(p, 13, 8, 19, 28, dark) > 20
                 && inIcon(p, 0, 0, 6, 6, yellow) == 0; // a triangle: its top corners are empty
         }},
        {"information", BoxIconInformation,
         [](const atriume2e::Picture& p) {
             // Its "i" stands in the middle alone: no hook to the right.
             return inIcon(p, 0, 0, kSize, kSize, blue) > 300 && inIcon(p, 14, 6, 18, 12, white) > 6
                 && inIcon(p, 19, 8, 24, 15, white) == 0;
         }},
        {"none", BoxOk,
         [](const atriume2e::Picture& p) {
             return inIcon(p, 0, 0, kSize, kSize, coloured) == 0 && p.count(16, g_band + 16, 200, g_band + 40, dark) > 30;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        table.caption = std::string("图标 ") + row.name;
        g_band = (row.type & BoxButtonsMask) == BoxYesNo || !xstacking::underWindowManager() ? kBand : 0;
        table.expected = row.expected;
        table.matched = table.answered = false;
        table.seen = {};
        table.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        table.setTimer(1, 50);
        const int answer = MessageBox::show(&table, u"请选择要出的牌", NzFoundation::utf8ToUtf16(table.caption),
                                            row.type);
        table.killTimer(1);
        EXPECT_TRUE(table.answered);
        EXPECT_EQ(answer, (row.type & BoxButtonsMask) == BoxYesNo ? ResultYes : ResultOk);
        EXPECT_TRUE(table.matched) << "the box as seen: " << table.seen.width << "x" << table.seen.height;
        if (!table.matched && table.seen.width > 0)
            e2e::writePpm(std::string("message-box-") + row.name + ".ppm", table.seen);
    }
}

}

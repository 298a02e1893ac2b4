// The system-message window on the screen, worked by hand: its 关闭 button
// and Escape hide it, and the keyboard goes back to the lobby's field. On
// bare Xvfb the window has no close box of a window manager: these are the
// only ways to close it.
#include "atrium/app/CuSysMsgView.h"
#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "XPlayer.h" // last: the X headers' macros

using platform::window::Message;
using platform::window::MsgQuit;
using platform::window::WindowSystem;

namespace {

bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 30000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done() && std::chrono::steady_clock::now() < end) {
        Message m;
        while (WindowSystem::peekMessage(m, true) && m.id != MsgQuit)
            WindowSystem::dispatchMessage(m);
        WindowSystem::waitMessage(10);
    }
    return done();
}

class Plain : public platform::window::Window {
public:
    ~Plain() override { destroy(); }
};

TEST(SysMsgWindow, ItsButtonAndEscapeHideIt)
{
    Plain lobby, field;
    ASSERT_TRUE(lobby.createTopLevel("大厅", {0, 0, 640, 480}));
    ASSERT_TRUE(field.createChild(lobby, {10, 10, 200, 40}));
    field.setFocus();
    CuSysMsgView pane;
    ASSERT_TRUE(pane.create(0, &lobby));
    ASSERT_TRUE(pane.addMessage(u"今晚十点维护"));

    e2e::XPlayer player;
    ASSERT_TRUE(player.ok());
    struct Way {
        const char* name;
        std::function<void(const e2e::XPlayer::Area&)> close;
    };
    const Way ways[] = {
        // The button lies in the bottom right corner, above the window's edge.
        {"the button", [&](const e2e::XPlayer::Area& a) { player.click(a.x + a.width - 40, a.y + a.height - 18); }},
        {"Escape",
         [&](const e2e::XPlayer::Area& a) {
             player.focus(a);
             player.key(XK_Escape);
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        pane.showPane(true);
        e2e::XPlayer::Area area;
        ASSERT_TRUE(pumpUntil([&] { return player.find("系统消息", area); }));
        ASSERT_TRUE(pumpUntil([&] {
            way.close(area);
            return pumpUntil([&] { return !pane.isVisible(); }, 1000);
        })) << "the pane stays";
        EXPECT_TRUE(pane.isAlive()) << "closing only hides it";
        EXPECT_EQ(WindowSystem::focus(), &field) << "the field has the keys again";
        EXPECT_TRUE(pumpUntil([&] { return !player.find("系统消息", area); })) << "gone from the screen";
    }
    EXPECT_EQ(pane.messages().size(), 1u) << "the message stays";
}

}

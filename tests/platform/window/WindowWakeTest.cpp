// Windows closed while another thread wakes the UI thread, and X errors about
// windows that are already gone: neither may end the program.
#include "platform/window/NativeProps.h"
#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace pw = platform::window;
using pw::Message;
using pw::WindowSystem;

namespace {

constexpr uint32_t kWake = pw::MsgUser + 7;

class Counter : public pw::Window {
public:
    std::atomic<int> wakes{0};

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override
    {
        if (msg == kWake) {
            ++wakes;
            return 0;
        }
        return pw::Window::handleMessage(msg, wParam, lParam, handled);
    }
};

void pumpFor(int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        Message m;
        while (WindowSystem::peekMessage(m, true))
            WindowSystem::dispatchMessage(m);
        WindowSystem::waitMessage(2);
    }
}

Display* displayOf(pw::Window& w)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(w.nativeWindow()), &info) || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    return info.info.x11.display;
}

}

TEST(WindowWake, BoxesCloseWhileAnotherThreadWakesTheUiAtAHighRate)
{
    Counter frame;
    ASSERT_TRUE(frame.createTopLevel("frame", {0, 0, 300, 200})) << "no display";
    std::atomic<bool> stop{false};
    std::thread waker([&] {
        while (!stop) {
            WindowSystem::postMessageTo(frame.id(), kWake, 0, 0);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    // Each box is the newest window shown, then gone, while the wakes go on.
    for (int i = 0; i < 150; ++i) {
        pw::Window box;
        ASSERT_TRUE(box.createTopLevel("box", {40, 40, 240, 140}, 0, &frame));
        pumpFor(3);
        box.destroy();
        pumpFor(1);
    }
    stop = true;
    waker.join();
    pumpFor(50);
    EXPECT_GT(frame.wakes.load(), 0);
    frame.destroy();
}

TEST(WindowWake, AnXErrorAboutAWindowAlreadyGoneIsLoggedNotFatal)
{
    pw::Window alive, gone;
    ASSERT_TRUE(alive.createTopLevel("alive", {0, 0, 200, 100})) << "no display";
    ASSERT_TRUE(gone.createTopLevel("gone", {0, 0, 200, 100}));
    Display* display = displayOf(alive);
    ASSERT_NE(display, nullptr);
    const unsigned long goneId = pw::native::windowId(gone.nativeWindow());
    ASSERT_NE(goneId, 0u);
    gone.destroy();
    pumpFor(20);
    struct Row {
        const char* name;
        void (*request)(Display*, ::Window);
    } rows[] = {
        {"an event sent to it", [](Display* d, ::Window w) {
             XEvent e{};
             e.xclient.type = ClientMessage;
             e.xclient.window = w;
             e.xclient.format = 32;
             XSendEvent(d, w, False, NoEventMask, &e);
         }},
        {"a property read from it", [](Display* d, ::Window w) {
             XWindowAttributes a;
             XGetWindowAttributes(d, w, &a);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.request(display, goneId);
        XSync(display, False); // the error comes back here; the program goes on
    }
    pumpFor(20);
    EXPECT_TRUE(alive.isAlive());
    alive.destroy();
}

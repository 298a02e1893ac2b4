// Windows closed while another thread wakes the UI thread, X errors about
// windows that are already gone, and pictures put into a window of the
// program's own that the server refuses (sized for the window as it was
// before it changed): none may end the program.
#include "platform/window/NativeProps.h"
#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <atomic>
#include <functional>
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

TEST(WindowWake, APictureRefusedForTheProgramsOwnWindowIsLoggedNotFatal)
{
    pw::Window top;
    ASSERT_TRUE(top.createTopLevel("changing", {0, 0, 200, 100})) << "no display";
    Display* display = displayOf(top);
    ASSERT_NE(display, nullptr);
    const ::Window window = pw::native::windowId(top.nativeWindow());
    ASSERT_TRUE(XShmQueryExtension(display));
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(display, window, &a));
    GC gc = XCreateGC(display, window, 0, nullptr);

    // A shared image of the window's format, as the GL library shows frames with.
    XShmSegmentInfo segment{};
    XImage* shared = XShmCreateImage(display, a.visual, unsigned(a.depth), ZPixmap, nullptr, &segment, 200, 100);
    ASSERT_NE(shared, nullptr);
    segment.shmid = shmget(IPC_PRIVATE, size_t(shared->bytes_per_line) * shared->height, IPC_CREAT | 0600);
    ASSERT_GE(segment.shmid, 0);
    segment.shmaddr = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    shmctl(segment.shmid, IPC_RMID, nullptr);
    segment.readOnly = False;
    ASSERT_TRUE(XShmAttach(display, &segment));
    XSync(display, False);

    struct Row {
        const char* name;
        std::function<void()> put;
    } rows[] = {
        // A part counted from the bottom of a taller window: it starts 148
        // rows of 560 pixels before the image (the offset 0xfffaf100).
        {"a shared image's part before its start",
         [&] {
             shared->data = segment.shmaddr - 331520;
             XShmPutImage(display, window, gc, shared, 0, 0, 0, 0, 200, 100, False);
             shared->data = segment.shmaddr;
         }},
        {"an image of another depth", [&] {
             static char bits[8 * 8 / 8] = {};
             XImage* one = XCreateImage(display, a.visual, 1, ZPixmap, 0, bits, 8, 8, 8, 1);
             XPutImage(display, window, gc, one, 0, 0, 0, 0, 8, 8);
             one->data = nullptr; // the bits are not its own
             XDestroyImage(one);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.put();
        XSync(display, False); // the error comes back here; the program goes on
    }
    pumpFor(20);
    EXPECT_TRUE(top.isAlive());
    XShmDetach(display, &segment);
    XSync(display, False);
    XDestroyImage(shared);
    shmdt(segment.shmaddr);
    XFreeGC(display, gc);
    top.destroy();
}

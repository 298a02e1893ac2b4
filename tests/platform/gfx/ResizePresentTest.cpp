// A window resized on the display before the program has read the event of
// it (another program or the window manager sized it; the program was busy):
// presenting it then puts no picture the X server refuses. Its part sized for
// the size before would start above the back buffer, at a negative offset.
// A window resized after frames shown by copying their parts shows its new
// size whole at its next present, nothing of the size before.
#include "platform/gfx/WindowPresent.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <string>
#include <utility>
#include <vector>

#include <X11/Xlib.h> // last: the X headers' macros
#include <X11/Xutil.h>

namespace pw = platform::window;

namespace {

std::vector<std::string>& refused()
{
    static std::vector<std::string> errors;
    return errors;
}

int countError(Display*, XErrorEvent* e)
{
    refused().push_back("error " + std::to_string(e->error_code) + " in request " + std::to_string(e->request_code)
                        + "." + std::to_string(e->minor_code));
    return 0;
}

TEST(ResizePresent, AWindowResizedUnseenIsPresentedWithoutARefusedPicture)
{
    pw::Window top;
    ASSERT_TRUE(top.createTopLevel("resized", {0, 0, 560, 480}));
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(static_cast<SDL_Window*>(top.nativeWindow()), &info));
    ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
    Display* display = info.info.x11.display;

    struct Row {
        const char* name;
        int32_t width, height;         // as the program sizes it
        unsigned int newWidth, newHeight; // as the display then has it
    } rows[] = {{"shorter", 560, 480, 560, 300},
                {"narrower and shorter", 500, 420, 400, 200},
                {"taller", 520, 400, 520, 600}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Shown whole once at a size the program knows.
        top.setWindowPos({0, 0, row.width, row.height});
        SDL_PumpEvents();
        ASSERT_EQ(platform::gfx::presentWindow(top), platform::gfx::kOk);
        XSync(display, False);
        // Sized on the display; the program has not looked at its events since.
        XResizeWindow(display, info.info.x11.window, row.newWidth, row.newHeight);
        XSync(display, False);
        refused().clear();
        XErrorHandler before = XSetErrorHandler(countError);
        for (int frame = 0; frame < 3; ++frame) {
            platform::gfx::presentWindow(top);
            XSync(display, False);
        }
        XSetErrorHandler(before);
        EXPECT_TRUE(refused().empty()) << refused().front();
    }
}

TEST(ResizePresent, AResizedWindowShowsItsNewSizeWholeAtTheNextPresent)
{
    pw::Window top;
    ASSERT_TRUE(top.createTopLevel("resized", {0, 0, 245, 490}));
    top.showWindow(pw::ShowState::Normal);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(static_cast<SDL_Window*>(top.nativeWindow()), &info));
    ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
    Display* display = info.info.x11.display;
    // Its background, as the display shows it at (x, y) of the window.
    auto background = [&](int x, int y) {
        XSync(display, False);
        XImage* image = XGetImage(display, info.info.x11.window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return false;
        const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
        XDestroyImage(image);
        return pixel == (platform::gfx::kWindowBackground & 0xFFFFFF);
    };

    struct Row {
        const char* name;
        int32_t width, height; // the size the player then gives it
    } rows[] = {{"wider and shorter", 300, 400}, {"wider and taller", 340, 520}, {"back to its first size", 245, 490}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Shown whole, then a part of it (a control that changed) several times.
        ASSERT_EQ(platform::gfx::presentWindow(top), platform::gfx::kOk);
        for (int frame = 0; frame < 3; ++frame)
            ASSERT_EQ(platform::gfx::presentWindowArea(top, {10, 10, 60, 30}), platform::gfx::kOk);
        // Resized on the display; the program hears of it, and presents once.
        XResizeWindow(display, info.info.x11.window, unsigned(row.width), unsigned(row.height));
        XSync(display, False);
        pw::WindowRect r = top.windowRect();
        r.right = r.left + row.width, r.bottom = r.top + row.height;
        top.setWindowPos(r, pw::PosNoMove);
        SDL_PumpEvents();
        ASSERT_EQ(platform::gfx::presentWindow(top), platform::gfx::kOk);
        for (auto [x, y] : {std::pair{2, 2}, std::pair{row.width - 3, 2}, std::pair{2, row.height - 3},
                            std::pair{row.width - 3, row.height - 3}, std::pair{row.width / 2, row.height / 2}})
            EXPECT_TRUE(background(x, y)) << "at " << x << ", " << y;
    }
}

}

// A window resized on the display before the program has read the event of
// it (another program or the window manager sized it; the program was busy):
// presenting it then puts no picture the X server refuses. Its part sized for
// the size before would start above the back buffer, at a negative offset.
#include "platform/gfx/WindowPresent.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <string>
#include <vector>

#include <X11/Xlib.h> // last: the X headers' macros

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

}

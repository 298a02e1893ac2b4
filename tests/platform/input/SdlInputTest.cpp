// Mouse polling on a real window: a press and release that both fall between
// two reads (a touchpad tap, a click of a few milliseconds) still reads as a
// press, on every read until the next batch of input is taken in, also when
// the window was not in the foreground before it. A second press that comes
// while the first still reads as down reads as a press that began.
#include "platform/input/InputDevice.h"
#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

using namespace platform;

namespace {

class Plain : public window::Window {
public:
    ~Plain() override { destroy(); }
};

void click(window::Window& on, uint8_t button)
{
    const Uint32 id = SDL_GetWindowID(static_cast<SDL_Window*>(on.nativeWindow()));
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = id;
        e.button.button = button;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = 20;
        e.button.y = 20;
        SDL_PushEvent(&e);
    }
}

// The UI thread takes in the next batch of input (and drops the messages it makes).
void takeInput()
{
    window::Message m;
    while (window::WindowSystem::peekMessage(m, true)) {
        if (m.id == window::MsgPaint)
            if (window::Window* w = window::WindowSystem::find(m.window))
                w->validate();
    }
}

TEST(SdlInput, AShortPressReadsAsDownUntilTheNextBatchOfInputOnItsOwnWindowOnly)
{
    Plain room, other;
    ASSERT_TRUE(room.createTopLevel("room", {0, 0, 200, 100}));
    ASSERT_TRUE(other.createTopLevel("other", {300, 0, 500, 100}));
    auto input = input::createSdlInput(room);
    ASSERT_TRUE(input);
    input::MouseState s;
    input->readMouse(s);
    struct Row {
        const char* name;
        window::Window* clicked;
        uint8_t button;
        size_t index;
        uint8_t firstRead;
    } rows[] = {{"left on the room", &room, SDL_BUTTON_LEFT, 0, 0x80},
                {"right on the room", &room, SDL_BUTTON_RIGHT, 1, 0x80},
                {"left on another window", &other, SDL_BUTTON_LEFT, 0, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        click(*r.clicked, r.button);
        input->readMouse(s);
        EXPECT_EQ(s.buttons[r.index], r.firstRead);
        // A second read while the same input is handled (the room reads
        // again as it takes the press message) still sees the press.
        input->readMouse(s);
        EXPECT_EQ(s.buttons[r.index], r.firstRead) << "the same batch of input";
        takeInput();
        input->readMouse(s);
        EXPECT_EQ(s.buttons[r.index], 0) << "released by now";
    }
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

TEST(SdlInput, APressThatComesWhileTheLastStillReadsAsDownReadsAsBegun)
{
    Plain room;
    ASSERT_TRUE(room.createTopLevel("room", {0, 0, 200, 100}));
    auto input = input::createSdlInput(room);
    ASSERT_TRUE(input);
    input::MouseState s;
    input->readMouse(s);
    struct Step {
        const char* name;
        bool click, takeInput;
        uint8_t down, began;
    } steps[] = {
        {"the first press", true, false, 0x80, 1},
        {"the same press read again", false, false, 0x80, 0},
        {"a second press before a read saw a release", true, false, 0x80, 1},
        {"both over", false, true, 0, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.click)
            click(room, SDL_BUTTON_LEFT);
        if (step.takeInput)
            takeInput();
        input->readMouse(s);
        EXPECT_EQ(s.buttons[0], step.down);
        EXPECT_EQ(s.pressBegan[0], step.began);
    }
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

}

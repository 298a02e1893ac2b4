// Keys that come faster than the program takes them: a burst of native input
// events (a click or a Tab that moves the keyboard, then a hundred keys) is
// all in the window system's queue before the first of them is handed out.
// Each key goes to the control that has the keyboard when its turn comes, as
// the player meant it, whatever kind of edit control that is: the login
// window's name (a combo box's edit) and password boxes, and a plain edit box
// as the chat inputs and the page forms' fields are.
#include "platform/controls/ComboBox.h"
#include "platform/controls/EditBox.h"
#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <chrono>
#include <functional>
#include <string>

using namespace platform::window;
using namespace platform::controls;

namespace {

// A form as the login window and the page views are: Tab handed up by a
// field takes the keyboard to the next field.
class Form : public Window {
public:
    ~Form() override { destroy(); }
    std::vector<Window*> fields;

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t, bool& handled) override
    {
        handled = msg == MsgKeyDown && wParam == KeyTab;
        if (handled)
            for (size_t i = 0; i < fields.size(); ++i)
                if (fields[i] == WindowSystem::focus()) {
                    fields[(i + 1) % fields.size()]->setFocus();
                    break;
                }
        return 0;
    }
};

// The native events of a burst, queued with SDL as the display brings them.
class Burst {
public:
    explicit Burst(Window& top) : m_id(SDL_GetWindowID(static_cast<SDL_Window*>(top.nativeWindow()))) {}

    void click(int32_t x, int32_t y)
    {
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.windowID = m_id;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = x, e.button.y = y;
            push(e);
        }
    }
    void key(SDL_Keycode sym)
    {
        for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event e{};
            e.type = type;
            e.key.windowID = m_id;
            e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.key.keysym.sym = sym;
            push(e);
        }
        ++keys;
    }
    // A printable ASCII character: its key down, its text, its key up.
    void character(char c)
    {
        SDL_Event down{};
        down.type = SDL_KEYDOWN;
        down.key.windowID = m_id;
        down.key.state = SDL_PRESSED;
        down.key.keysym.sym = c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
        push(down);
        SDL_Event text{};
        text.type = SDL_TEXTINPUT;
        text.text.windowID = m_id;
        text.text.text[0] = c;
        push(text);
        SDL_Event up = down;
        up.type = SDL_KEYUP;
        up.key.state = SDL_RELEASED;
        push(up);
        ++keys;
    }
    // Every third character first mistyped and taken back with Backspace.
    void typeWithSlips(const std::string& text)
    {
        for (size_t i = 0; i < text.size(); ++i) {
            if (i % 3 == 1) {
                character(text[i] == 'q' ? 'w' : 'q');
                key(SDLK_BACKSPACE);
            }
            character(text[i]);
        }
    }

    size_t keys = 0;
    bool pushed = true;

private:
    void push(SDL_Event& e) { pushed = SDL_PushEvent(&e) == 1 && pushed; }
    Uint32 m_id;
};

// What an edit control holds, typed in ASCII.
std::string ascii(const std::u16string& text) { return std::string(text.begin(), text.end()); }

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

class KeyBurst : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(form.createTopLevel("burst", {40, 40, 440, 240}));
        form.showWindow(ShowState::Normal);
        ASSERT_TRUE(name.create(form, kNameRect, 1, ComboBox::Kind::DropDown, false));
        ASSERT_TRUE(password.create(form, kPasswordRect, 2));
        ASSERT_TRUE(plain.create(form, kPlainRect, 3));
        password.setPassword(true);
        form.fields = {name.editBox(), &password, &plain};
    }

    static constexpr WindowRect kNameRect{10, 10, 210, 30}, kPasswordRect{10, 50, 210, 70}, kPlainRect{10, 90, 390, 110};
    Form form;
    ComboBox name;
    EditBox password, plain;
};

}

TEST_F(KeyBurst, EveryKeyOfABurstReachesTheFieldThatHasTheKeyboardAtItsTurn)
{
    const std::string kName = "quick_fingers9", kPassword = "Fast!Keys#Reach@Every1Field$2026";
    // Sixty characters, a hundred keys with their slips.
    const std::string kLine = "every key typed reaches the field however fast, 0123456789ab";
    struct Row {
        const char* name;
        Window* startsIn;
        std::function<void(Burst&)> strike;
        std::string inName, inPassword, inPlain; // what each field holds after it
    } rows[] = {
        {"a click into the password box, then its keys", nullptr,
         [&](Burst& b) {
             b.click(kPasswordRect.left + 5, kPasswordRect.top + 5);
             b.typeWithSlips(kPassword);
             b.typeWithSlips(kPassword.substr(0, 28));
         },
         "", "Fast!Keys#Reach@Every1Field$2026Fast!Keys#Reach@Every1Field$", ""},
        {"the name, Tab, the password (the login window's way)", nullptr,
         [&](Burst& b) {
             b.click(kNameRect.left + 5, kNameRect.top + 5);
             b.typeWithSlips(kName);
             b.key(SDLK_TAB);
             b.typeWithSlips(kPassword);
             b.key(SDLK_TAB);
             b.typeWithSlips("hello, world");
         },
         "quick_fingers9", "Fast!Keys#Reach@Every1Field$2026", "hello, world"},
        {"a click into a combo box's edit from the password box", &password,
         [&](Burst& b) {
             b.click(kNameRect.left + 5, kNameRect.top + 5);
             b.typeWithSlips(kName + kName + kName + kName + "abcd");
         },
         "quick_fingers9quick_fingers9quick_fingers9quick_fingers9abcd", "", ""},
        {"a click into a plain edit box (a chat input, a page's field)", &password,
         [&](Burst& b) {
             b.click(kPlainRect.left + 5, kPlainRect.top + 5);
             b.typeWithSlips(kLine);
         },
         "", "", "every key typed reaches the field however fast, 0123456789ab"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        name.setText(u"");
        password.setText(u"");
        plain.setText(u"");
        (row.startsIn ? *row.startsIn : static_cast<Window&>(plain)).setFocus();
        Burst burst(form);
        row.strike(burst);
        ASSERT_TRUE(burst.pushed);
        EXPECT_EQ(burst.keys, 100u) << "a hundred keys";
        const auto all = [&] {
            return ascii(name.getText(999)) == row.inName && ascii(password.getText(999)) == row.inPassword
                && ascii(plain.getText(999)) == row.inPlain;
        };
        pumpUntil(all, 10000);
        EXPECT_EQ(ascii(name.getText(999)), row.inName);
        EXPECT_EQ(ascii(password.getText(999)), row.inPassword);
        EXPECT_EQ(ascii(plain.getText(999)), row.inPlain);
    }
}

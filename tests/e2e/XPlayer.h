#pragma once
// A player's hands on the X display the programs run on (Xvfb): finds their
// windows by title, moves the pointer, clicks and types through the XTEST
// extension, and takes pictures of windows off the screen. Test-only: the
// programs see nothing but ordinary X input.
#include "AtriumPicture.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

// libXtst has no headers on these machines; these are its calls as the X
// library documents them.
extern "C" {
int XTestFakeKeyEvent(Display*, unsigned int keycode, Bool isPress, unsigned long delay);
int XTestFakeButtonEvent(Display*, unsigned int button, Bool isPress, unsigned long delay);
int XTestFakeMotionEvent(Display*, int screen, int x, int y, unsigned long delay);
}

namespace e2e {

class XPlayer {
public:
    XPlayer() : m_display(openDisplay())
    {
        // A window may go between listing it and asking about it: the call
        // fails, the test goes on.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    ~XPlayer()
    {
        if (m_display && m_other)
            XDestroyWindow(m_display, m_other);
        if (m_display)
            XCloseDisplay(m_display);
    }
    XPlayer(const XPlayer&) = delete;
    XPlayer& operator=(const XPlayer&) = delete;

    bool ok() const { return m_display != nullptr; }
    Display* display() const { return m_display; }

    // The test's own connection to the display; a server busy taking in the
    // connections of the programs just started can refuse one for a moment.
    static Display* openDisplay()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        Display* display = XOpenDisplay(nullptr);
        while (!display && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100)); // before asking again
            display = XOpenDisplay(nullptr);
        }
        return display;
    }

    struct Area {
        ::Window window = 0;
        int x = 0, y = 0, width = 0, height = 0; // on the screen
    };

    // A shown top-level window whose title is title.
    bool find(const std::string& title, Area& out)
    {
        return find([&title](const std::string& t) { return t == title; }, out);
    }
    // accept (when given) passes over windows of the title it refuses.
    bool find(const std::function<bool(const std::string&)>& titleTest, Area& out,
              const std::function<bool(const Area&)>& accept = {})
    {
        if (!m_display)
            return false;
        ::Window root = DefaultRootWindow(m_display), parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_display, root, &root, &parent, &children, &count))
            return false;
        bool found = false;
        for (unsigned int i = count; i-- > 0 && !found;) { // topmost first
            XWindowAttributes a;
            if (!XGetWindowAttributes(m_display, children[i], &a) || a.map_state != IsViewable)
                continue;
            // A window manager's frame holds the program's window (at some depth).
            found = titled(children[i], titleTest, accept, out) || framed(children[i], titleTest, accept, out);
        }
        if (children)
            XFree(children);
        return found;
    }

    // Waits (with a deadline) until test holds; polls every 50 ms.
    static bool waitFor(const std::function<bool()>& test, int ms = 30000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!test()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }

    bool waitWindow(const std::string& title, Area& out, int ms = 30000)
    {
        return waitFor([&] { return find(title, out); }, ms);
    }
    // A shown window whose title holds part (a title that carries a name or a count).
    bool waitWindowTitledWith(const std::string& part, Area& out, int ms = 30000)
    {
        return waitFor([&] { return find([&](const std::string& t) { return t.find(part) != std::string::npos; }, out); },
                       ms);
    }

    // The keyboard to the window, as a window manager gives it on a click
    // (without one, the programs would hear keys but get no text).
    void focus(const Area& a)
    {
        XSetInputFocus(m_display, a.window, RevertToParent, CurrentTime);
        XSync(m_display, False);
    }

    // Gives the window the keyboard and waits until it holds it: a window
    // manager still settling a newly mapped window may hand the keyboard
    // elsewhere just after, so it is given again, as a player clicks again.
    bool focusHeld(const Area& a, int ms = 30000)
    {
        return waitFor([&] {
            if (inputFocus() == a.window)
                return true;
            focus(a);
            return waitFor([&] { return inputFocus() == a.window; }, 500);
        }, ms);
    }

    void moveTo(int x, int y)
    {
        XTestFakeMotionEvent(m_display, DefaultScreen(m_display), x, y, 0);
        XSync(m_display, False);
    }

    void click(int x, int y)
    {
        moveTo(x, y);
        XTestFakeButtonEvent(m_display, 1, True, 0);
        XSync(m_display, False);
        XTestFakeButtonEvent(m_display, 1, False, 0);
        XSync(m_display, False);
    }

    void key(KeySym sym, bool shift = false)
    {
        const KeyCode code = XKeysymToKeycode(m_display, sym);
        const KeyCode shiftCode = XKeysymToKeycode(m_display, XK_Shift_L);
        if (shift)
            XTestFakeKeyEvent(m_display, shiftCode, True, 0);
        XTestFakeKeyEvent(m_display, code, True, 0);
        XTestFakeKeyEvent(m_display, code, False, 0);
        if (shift)
            XTestFakeKeyEvent(m_display, shiftCode, False, 0);
        XSync(m_display, False);
    }

    // Printable ASCII, typed key by key (shifted where the keyboard needs it).
    void type(const std::string& text)
    {
        for (char c : text) {
            const KeySym sym = static_cast<KeySym>(static_cast<unsigned char>(c));
            const KeyCode code = XKeysymToKeycode(m_display, sym);
            key(sym, XkbKeycodeToKeysym(m_display, code, 0, 0) != sym);
        }
    }

    // Types text into the focused field of the window at a and waits until it
    // shows (more dark pixels); again while none of it does: the keyboard
    // focus a window is given reaches the program a moment later, and keys
    // typed before that bring no text. Text that has begun to show is only
    // waited for: a loaded machine draws it late, and typed twice it would
    // be another text.
    bool typeSeen(const Area& a, const std::string& text)
    {
        auto dark = [&] {
            const atriume2e::Picture p = picture(a);
            return p.count(0, 0, p.width, p.height, atriume2e::isDark);
        };
        const size_t caret = 20, whole = caret + 2 * text.size();
        for (int attempt = 0; attempt < 6; ++attempt) {
            const size_t before = dark();
            type(text);
            size_t now = before;
            if (waitFor([&] { return (now = dark()) > before + whole; }, 5000))
                return true;
            if (now > before + caret)
                return waitFor([&] { return dark() > before + whole; });
        }
        return false;
    }

    // What the screen shows over the area.
    atriume2e::Picture picture(const Area& a)
    {
        atriume2e::Picture p;
        XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), a.x, a.y, unsigned(a.width),
                                  unsigned(a.height), AllPlanes, ZPixmap);
        if (!image)
            return p;
        p.width = unsigned(a.width), p.height = unsigned(a.height);
        p.rgb.resize(size_t(p.width) * p.height * 3);
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) {
                const unsigned long px = XGetPixel(image, x, y);
                char* out = &p.rgb[(size_t(y) * p.width + size_t(x)) * 3];
                out[0] = char((px >> 16) & 0xFF), out[1] = char((px >> 8) & 0xFF), out[2] = char(px & 0xFF);
            }
        XDestroyImage(image);
        return p;
    }

    // A press and its release hold ms apart, the pointer first moved there (a
    // touchpad's tap lasts a few milliseconds).
    void shortClick(int x, int y, int ms = 3)
    {
        moveTo(x, y);
        XTestFakeButtonEvent(m_display, 1, True, 0);
        XSync(m_display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(ms)); // the length of the press itself
        XTestFakeButtonEvent(m_display, 1, False, 0);
        XSync(m_display, False);
    }

    // The wheel turned notches towards the player (down a list), or away when negative.
    void wheel(int x, int y, int notches)
    {
        moveTo(x, y);
        for (int i = 0; i < (notches < 0 ? -notches : notches); ++i) {
            XTestFakeButtonEvent(m_display, notches < 0 ? 4 : 5, True, 0);
            XTestFakeButtonEvent(m_display, notches < 0 ? 4 : 5, False, 0);
        }
        XSync(m_display, False);
    }

    // Asks the window to close, as its close box does (WM_DELETE_WINDOW).
    void close(const Area& a)
    {
        sendClientMessage(a.window, a.window, "WM_PROTOCOLS", NoEventMask,
                          static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False)), CurrentTime);
    }

    // A close asked through the window manager, as a taskbar or a pager asks
    // it (_NET_CLOSE_WINDOW); nobody acts on it without a window manager.
    void closeFromTaskbar(const Area& a)
    {
        sendClientMessage(DefaultRootWindow(m_display), a.window, "_NET_CLOSE_WINDOW",
                          SubstructureRedirectMask | SubstructureNotifyMask, CurrentTime, 2 /* from the user */);
    }

    // A client message of type about window, sent to target with mask.
    void sendClientMessage(::Window target, ::Window window, const char* type, long mask, long first, long second)
    {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = window;
        e.xclient.message_type = XInternAtom(m_display, type, False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = first;
        e.xclient.data.l[1] = second;
        XSendEvent(m_display, target, False, mask, &e);
        XSync(m_display, False);
    }

    // A plain window of the test's own, shown and given the keyboard, as the
    // player turns to another program; what held the keyboard loses it. Its
    // size and colour (0xRRGGBB) are those asked for the first time.
    void turnAway(int width = 120, int height = 80, unsigned long rgb = 0xFFFFFF)
    {
        if (!m_other) {
            const int screen = DefaultScreen(m_display);
            m_other = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, unsigned(width),
                                          unsigned(height), 0, BlackPixel(m_display, screen), rgb);
            XStoreName(m_display, m_other, "other");
        }
        XMapRaised(m_display, m_other);
        XSync(m_display, False);
        waitFor([&] {
            XWindowAttributes a;
            return XGetWindowAttributes(m_display, m_other, &a) && a.map_state == IsViewable;
        }, 5000);
        // As a window manager is asked to activate it, and as the server is told directly without one.
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = m_other;
        e.xclient.message_type = XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = 2;
        XSendEvent(m_display, DefaultRootWindow(m_display), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        XSetInputFocus(m_display, m_other, RevertToParent, CurrentTime);
        XSync(m_display, False);
    }
    // A plain window of one colour (0xRRGGBB) over the area, as another
    // program's window covers it; it goes with uncover(). The screen shows
    // it before this returns (false when it never did).
    bool cover(const Area& a, unsigned long rgb)
    {
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True; // where it is put, undecorated
        attributes.background_pixel = rgb;
        m_cover = XCreateWindow(m_display, DefaultRootWindow(m_display), a.x, a.y, unsigned(a.width), unsigned(a.height),
                                0, CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel,
                                &attributes);
        XMapRaised(m_display, m_cover);
        XSync(m_display, False);
        return waitFor([&] {
            const atriume2e::Picture p = picture(a);
            return p.count(0, 0, p.width, p.height, [rgb](uint32_t c) { return c == rgb; }) == size_t(a.width) * a.height;
        }, 10000);
    }
    void uncover()
    {
        if (m_cover)
            XDestroyWindow(m_display, m_cover);
        m_cover = 0;
        XSync(m_display, False);
    }

    // Whether the test's own window has the keyboard.
    bool awayHasFocus() { return m_other && inputFocus() == m_other; }
    // The test's own window of turnAway() (0 before it).
    ::Window awayWindow() const { return m_other; }
    // The window that has the keyboard (0 for none, 1 for the one under the pointer).
    ::Window inputFocus()
    {
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(m_display, &focus, &revert);
        return focus;
    }

private:
    bool titled(::Window w, const std::function<bool(const std::string&)>& titleTest,
                const std::function<bool(const Area&)>& accept, Area& out)
    {
        XWindowAttributes a;
        if (!XGetWindowAttributes(m_display, w, &a) || a.map_state != IsViewable || !titleTest(titleOf(w)))
            return false;
        Area found;
        ::Window child = 0;
        XTranslateCoordinates(m_display, w, DefaultRootWindow(m_display), 0, 0, &found.x, &found.y, &child);
        found.window = w, found.width = a.width, found.height = a.height;
        if (accept && !accept(found))
            return false;
        out = found;
        return true;
    }
    bool framed(::Window frame, const std::function<bool(const std::string&)>& titleTest,
                const std::function<bool(const Area&)>& accept, Area& out)
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_display, frame, &root, &parent, &children, &count))
            return false;
        bool found = false;
        for (unsigned int i = count; i-- > 0 && !found;)
            found = titled(children[i], titleTest, accept, out) || framed(children[i], titleTest, accept, out);
        if (children)
            XFree(children);
        return found;
    }

    std::string titleOf(::Window w)
    {
        const Atom name = XInternAtom(m_display, "_NET_WM_NAME", False);
        const Atom utf8 = XInternAtom(m_display, "UTF8_STRING", False);
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        std::string title;
        if (XGetWindowProperty(m_display, w, name, 0, 1024, False, utf8, &type, &format, &items, &after, &data)
                == Success
            && data) {
            title.assign(reinterpret_cast<char*>(data), items);
            XFree(data);
        }
        return title;
    }

public:
    // Titles of the shown top-level windows (for a failure's message).
    std::string titles()
    {
        std::string out;
        Area none;
        find([&out](const std::string& t) { out += "[" + t + "]"; return false; }, none);
        return out;
    }

private:
    Display* m_display;
    ::Window m_other = 0;
    ::Window m_cover = 0;
};

// Writes a picture as binary PPM (for a look at it, and the report).
inline bool writePpm(const std::string& path, const atriume2e::Picture& p)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << p.width << " " << p.height << "\n255\n";
    out.write(p.rgb.data(), std::streamsize(p.rgb.size()));
    return bool(out);
}

}

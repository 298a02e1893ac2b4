#pragma once
// The programs' top-level windows as the X server and the window manager see
// them, for whole-system tests. Windows come and go while they are read: an
// X error is a window gone, not the end of the test. Include after gtest
// (Xlib's macros).

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "XStacking.h"

#include <ostream>
#include <string>
#include <vector>

namespace xtest {

// A top-level window of the program as the X server sees it: where it
// stands on the screen (with the window manager's frame: that frame's
// corner) and the size of its client area, whom it is transient for, its
// type and size hints.
class XTopLevels {
public:
    struct Geometry {
        int x = 0, y = 0, w = 0, h = 0;
        bool operator==(const Geometry&) const = default;
        friend std::ostream& operator<<(std::ostream& out, const Geometry& g)
        {
            return out << g.x << "," << g.y << " " << g.w << "x" << g.h;
        }
    };

    XTopLevels() : m_display(XOpenDisplay(nullptr)) { XSetErrorHandler([](Display*, XErrorEvent*) { return 0; }); }
    ~XTopLevels()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool ok() const { return m_display != nullptr; }
    Display* display() { return m_display; }

    // The managed windows (or the root's children without a manager), bottom to top.
    std::vector<::Window> stacking() { return xstacking::order(m_display); }
    std::string title(::Window w) { return property(w, "_NET_WM_NAME", "UTF8_STRING"); }
    // The name in the older property (WM_NAME), which the managers that read
    // no _NET_WM_NAME show; its bytes where they are no text of this locale.
    std::string legacyTitle(::Window w)
    {
        XTextProperty text{};
        std::string out;
        if (!XGetWMName(m_display, w, &text) || !text.value)
            return out;
        char** list = nullptr;
        int n = 0;
        if (Xutf8TextPropertyToTextList(m_display, &text, &list, &n) == Success && list) {
            if (n > 0 && list[0])
                out = list[0];
            XFreeStringList(list);
        } else {
            out.assign(reinterpret_cast<const char*>(text.value), text.nitems);
        }
        XFree(text.value);
        return out;
    }
    // The managed (or, without a manager, top-level) window with that title; 0 if none.
    ::Window byTitle(const std::string& name)
    {
        for (::Window w : stacking())
            if (title(w) == name)
                return w;
        return 0;
    }
    // Where the window manager's frame stands (the window itself without one) and the window's size.
    Geometry geometry(::Window w)
    {
        Geometry g = client(w);
        // _NET_FRAME_EXTENTS: left, right, top, bottom.
        const std::vector<long> extents = cardinals(w, "_NET_FRAME_EXTENTS");
        if (extents.size() == 4)
            g.x -= int(extents[0]), g.y -= int(extents[2]);
        return g;
    }
    // The window itself on the screen, without a window manager's frame:
    // where its client area's corner stands and its size.
    Geometry client(::Window w)
    {
        XSync(m_display, False);
        Geometry g;
        XWindowAttributes a;
        ::Window child;
        if (XGetWindowAttributes(m_display, w, &a))
            g.w = a.width, g.h = a.height;
        XTranslateCoordinates(m_display, w, DefaultRootWindow(m_display), 0, 0, &g.x, &g.y, &child);
        return g;
    }
    bool viewable(::Window w)
    {
        XWindowAttributes a;
        return XGetWindowAttributes(m_display, w, &a) && a.map_state == IsViewable;
    }
    ::Window transientFor(::Window w)
    {
        ::Window owner = 0;
        return XGetTransientForHint(m_display, w, &owner) ? owner : 0;
    }
    bool hasType(::Window w, const char* type)
    {
        const Atom wanted = XInternAtom(m_display, type, False);
        for (Atom a : atoms(w, "_NET_WM_WINDOW_TYPE"))
            if (a == wanted)
                return true;
        return false;
    }
    // The size hints leave the size free (no fixed minimum equal to the maximum).
    bool sizable(::Window w)
    {
        XSizeHints hints{};
        long supplied = 0;
        if (!XGetWMNormalHints(m_display, w, &hints, &supplied))
            return true;
        const bool fixed = (hints.flags & PMinSize) && (hints.flags & PMaxSize) && hints.min_width == hints.max_width
                           && hints.min_height == hints.max_height;
        return !fixed;
    }

    // Whether the window manager reports the state (such as
    // "_NET_WM_STATE_MAXIMIZED_VERT") in the window's _NET_WM_STATE.
    bool hasState(::Window w, const char* state)
    {
        const Atom wanted = XInternAtom(m_display, state, False);
        for (Atom a : atoms(w, "_NET_WM_STATE"))
            if (a == wanted)
                return true;
        return false;
    }
    // Whether the window offers the window manager a function, as Motif numbers
    // them (2 resize, 4 move, 8 minimise, 16 maximise, 32 close): a window
    // that names none in _MOTIF_WM_HINTS offers all.
    bool offersFunction(::Window w, long function)
    {
        const Atom motif = XInternAtom(m_display, "_MOTIF_WM_HINTS", False);
        const std::vector<long> hints = read<long>(w, "_MOTIF_WM_HINTS", motif);
        if (hints.size() < 2 || !(hints[0] & 1) || (hints[1] & 1))
            return true;
        return (hints[1] & function) != 0;
    }
    // The window manager's frame around the window: left, right, top and
    // bottom (_NET_FRAME_EXTENTS); empty where no manager framed it.
    std::vector<long> frameExtents(::Window w) { return cardinals(w, "_NET_FRAME_EXTENTS"); }
    // The process that says it made the window (_NET_WM_PID); -1 when none says so.
    long pid(::Window w)
    {
        const std::vector<long> pids = cardinals(w, "_NET_WM_PID");
        return pids.empty() ? -1 : pids[0];
    }
    // What the window manager lets the player do (_NET_WM_ALLOWED_ACTIONS), for a failure's message.
    std::string allowedActions(::Window w)
    {
        std::string out;
        for (Atom a : atoms(w, "_NET_WM_ALLOWED_ACTIONS")) {
            char* name = XGetAtomName(m_display, a);
            out += std::string(name ? name : "?") + " ";
            if (name)
                XFree(name);
        }
        return out;
    }
    // Asks the window manager to add (or remove) up to two states of the
    // window, as a pager or the caption's buttons do.
    void askState(::Window w, bool add, const char* first, const char* second = nullptr)
    {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(m_display, "_NET_WM_STATE", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = add ? 1 : 0;
        e.xclient.data.l[1] = static_cast<long>(XInternAtom(m_display, first, False));
        e.xclient.data.l[2] = second ? static_cast<long>(XInternAtom(m_display, second, False)) : 0;
        e.xclient.data.l[3] = 2; // from a pager, as the player's own request
        XSendEvent(m_display, DefaultRootWindow(m_display), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        XFlush(m_display);
    }
    // Adds up to two states to the window's _NET_WM_STATE itself, as only a
    // window manager does: where none runs, the test stands in for one.
    void writeState(::Window w, const char* first, const char* second = nullptr)
    {
        std::vector<Atom> state = atoms(w, "_NET_WM_STATE");
        state.push_back(XInternAtom(m_display, first, False));
        if (second)
            state.push_back(XInternAtom(m_display, second, False));
        XChangeProperty(m_display, w, XInternAtom(m_display, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(state.data()), int(state.size()));
        XSync(m_display, False);
    }
    // Asks the window manager to close the window (_NET_CLOSE_WINDOW), as a
    // taskbar or the manager's own close box does.
    void askClose(::Window w)
    {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(m_display, "_NET_CLOSE_WINDOW", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = CurrentTime;
        e.xclient.data.l[1] = 2;
        XSendEvent(m_display, DefaultRootWindow(m_display), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        XFlush(m_display);
    }

private:
    // A property's items of type T (char, Atom, long as Xlib hands them out).
    template <class T>
    std::vector<T> read(::Window w, const char* name, Atom type)
    {
        Atom actual;
        int format;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<T> out;
        if (XGetWindowProperty(m_display, w, XInternAtom(m_display, name, False), 0, 1024, False, type, &actual,
                               &format, &count, &after, &data)
                == Success
            && data)
            out.assign(reinterpret_cast<T*>(data), reinterpret_cast<T*>(data) + count);
        if (data)
            XFree(data);
        return out;
    }
    std::string property(::Window w, const char* name, const char* type)
    {
        const std::vector<char> text = read<char>(w, name, XInternAtom(m_display, type, False));
        return {text.begin(), text.end()};
    }
    std::vector<Atom> atoms(::Window w, const char* name) { return read<Atom>(w, name, XA_ATOM); }
    std::vector<long> cardinals(::Window w, const char* name) { return read<long>(w, name, XA_CARDINAL); }

    Display* m_display;
};

}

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
    // The managed (or, without a manager, top-level) window with that title; 0 if none.
    ::Window byTitle(const std::string& name)
    {
        for (::Window w : stacking())
            if (title(w) == name)
                return w;
        return 0;
    }
    Geometry geometry(::Window w)
    {
        XSync(m_display, False);
        Geometry g;
        XWindowAttributes a;
        ::Window child;
        if (XGetWindowAttributes(m_display, w, &a))
            g.w = a.width, g.h = a.height;
        XTranslateCoordinates(m_display, w, DefaultRootWindow(m_display), 0, 0, &g.x, &g.y, &child);
        // _NET_FRAME_EXTENTS: left, right, top, bottom.
        const std::vector<long> extents = cardinals(w, "_NET_FRAME_EXTENTS");
        if (extents.size() == 4)
            g.x -= int(extents[0]), g.y -= int(extents[2]);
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

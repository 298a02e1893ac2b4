#pragma once
// The order of the top-level windows, bottom to top, as a test reads it: the
// window manager's list when one runs (with-openbox sets ATRIUM_WM), else the
// root window's children.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace xstacking {

inline bool underWindowManager()
{
    const char* wm = std::getenv("ATRIUM_WM");
    return wm && *wm;
}

inline std::vector<::Window> order(Display* display)
{
    std::vector<::Window> windows;
    ::Window root = DefaultRootWindow(display);
    if (underWindowManager()) {
        Atom type;
        int format;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(display, root, XInternAtom(display, "_NET_CLIENT_LIST_STACKING", False), 0, 4096, False,
                           XA_WINDOW, &type, &format, &count, &after, &data);
        for (unsigned long i = 0; data && i < count; ++i)
            windows.push_back(reinterpret_cast<::Window*>(data)[i]);
        if (data)
            XFree(data);
    } else {
        ::Window r, parent, *children = nullptr;
        unsigned int n = 0;
        XQueryTree(display, root, &r, &parent, &children, &n);
        for (unsigned int i = 0; i < n; ++i)
            windows.push_back(children[i]);
        if (children)
            XFree(children);
    }
    return windows;
}

// The window the player works in: the window manager's active window when
// one runs, else the window holding X's keyboard focus.
inline ::Window active(Display* display)
{
    if (underWindowManager()) {
        Atom type;
        int format;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        ::Window w = 0;
        XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_ACTIVE_WINDOW", False), 0, 1,
                           False, XA_WINDOW, &type, &format, &count, &after, &data);
        if (data && count == 1)
            w = reinterpret_cast<::Window*>(data)[0];
        if (data)
            XFree(data);
        return w;
    }
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus;
}

// Whether w stands above each of below.
inline bool above(Display* display, ::Window w, const std::vector<::Window>& below)
{
    const std::vector<::Window> windows = order(display);
    const auto at = std::find(windows.begin(), windows.end(), w);
    return at != windows.end() && std::all_of(below.begin(), below.end(), [&](::Window b) {
        const auto under = std::find(windows.begin(), windows.end(), b);
        return under != windows.end() && under < at;
    });
}

// Whether w is the window the player works in and stands above each of below.
inline bool inFront(Display* display, ::Window w, const std::vector<::Window>& below)
{
    return active(display) == w && above(display, w, below);
}

}

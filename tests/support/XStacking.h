#pragma once
// The order of the top-level windows, bottom to top, as a test reads it: the
// window manager's list when one runs (with-openbox sets ATRIUM_WM), else the
// root window's children.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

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

}

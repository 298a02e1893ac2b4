#pragma once
// The pointer's picture as the X server shows it (XFIXES), and the pictures
// of the X cursor font's shapes to compare it with: a test's own window
// wears the font's cursor while the pointer is warped over it. Test-only.
#include <X11/Xlib.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>

#include <cstdint>
#include <vector>

namespace xcursor {

struct Image {
    int width = 0, height = 0, xhot = 0, yhot = 0;
    std::vector<unsigned long> pixels;
    bool operator==(const Image& o) const
    {
        return width == o.width && height == o.height && xhot == o.xhot && yhot == o.yhot && pixels == o.pixels;
    }
    bool operator!=(const Image& o) const { return !(*this == o); }
};

inline Image current(Display* display)
{
    Image out;
    if (XFixesCursorImage* c = XFixesGetCursorImage(display)) {
        out.width = c->width, out.height = c->height, out.xhot = c->xhot, out.yhot = c->yhot;
        out.pixels.assign(c->pixels, c->pixels + size_t(c->width) * c->height);
        XFree(c);
    }
    return out;
}

// The picture of a cursor font shape (XC_hand2, XC_left_ptr, XC_watch...).
// The pointer goes back where it was.
inline Image fontShape(Display* display, unsigned int shape)
{
    const ::Window root = DefaultRootWindow(display);
    ::Window r = 0, child = 0;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    XQueryPointer(display, root, &r, &child, &x, &y, &wx, &wy, &mask);
    XSetWindowAttributes a{};
    a.override_redirect = True;
    const ::Window w = XCreateWindow(display, root, 0, 0, 40, 40, 0, CopyFromParent, InputOutput, CopyFromParent,
                                     CWOverrideRedirect, &a);
    const Cursor cursor = XCreateFontCursor(display, shape);
    XDefineCursor(display, w, cursor);
    XMapRaised(display, w);
    XWarpPointer(display, None, w, 0, 0, 0, 0, 20, 20);
    XSync(display, False);
    Image out = current(display);
    XDestroyWindow(display, w);
    XFreeCursor(display, cursor);
    XWarpPointer(display, None, root, 0, 0, 0, 0, x, y);
    XSync(display, False);
    return out;
}

}

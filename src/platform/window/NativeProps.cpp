/*
 * Writes a window's owner, type and name as X properties, over the display connection SDL already
 * holds. Each function that takes a window first resolves it through x11Of, and does nothing or
 * returns 0 when that fails. The two setters end with a flush, so their requests go out without
 * waiting for later X traffic. Without ATRIUM_HAVE_X11 those functions are stubs, and only
 * latin1Fallback does any work.
 */
#include "platform/window/NativeProps.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#ifdef ATRIUM_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace platform::window::native {

std::string latin1Fallback(const std::string& utf8)
{
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        // Unsigned before the comparisons: where char is signed, a byte such as 0xC3 would be
        // negative and pass as below 0x80.
        const auto c = static_cast<unsigned char>(utf8[i]);
        // The lead byte's high bits give the length; a stray continuation byte such as 0x80 fits
        // no pattern, gets 0 and is refused below.
        size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = len != 0 && i + len <= utf8.size();
        for (size_t k = 1; ok && k < len; ++k) {
            const auto t = static_cast<unsigned char>(utf8[i + k]);
            ok = (t & 0xC0) == 0x80;
            // Each continuation byte adds six bits: C3 A9 starts as 0x03, shifts to 0xC0 and takes
            // in 0x29, giving 0xE9.
            cp = (cp << 6) | (t & 0x3F);
        }
        if (!ok) {
            out += '?';
            // Moves on one byte, not the claimed length, so what follows a broken lead is still
            // read: C3 41 gives "?A".
            ++i;
            continue;
        }
        out += cp <= 0xFF ? static_cast<char>(cp) : '?';
        i += len;
    }
    return out;
}

#ifdef ATRIUM_HAVE_X11
namespace {

bool x11Of(void* window, Display*& display, ::Window& xw)
{
    if (!window)
        return false;
    SDL_SysWMinfo info;
    // SDL checks this version before it fills the structure, so it must be set ahead of the call.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(window), &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    display = info.info.x11.display;
    xw = info.info.x11.window;
    return display && xw;
}

// The first type a window names for itself, or None.
Atom windowType(Display* display, ::Window xw, Atom typeProperty)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Atom type = None;
    // Xlib returns format 32 items as C longs, even where a long has 64 bits, hence the read as
    // Atom. A missing property or one of another type leaves None.
    if (XGetWindowProperty(display, xw, typeProperty, 0, 1, False, XA_ATOM, &actualType, &format, &count, &after,
                           &data) == Success && data && actualType == XA_ATOM && format == 32 && count >= 1)
        type = reinterpret_cast<Atom*>(data)[0];
    if (data)
        XFree(data);
    return type;
}

}

unsigned long windowId(void* window)
{
    Display* display = nullptr;
    ::Window xw = 0;
    return x11Of(window, display, xw) ? xw : 0;
}

void setOwner(void* window, void* owner)
{
    Display* display = nullptr;
    ::Window xw = 0, ownerXw = 0;
    if (!x11Of(window, display, xw))
        return;
    Display* ownerDisplay = nullptr;
    // An owner with no X window, or on another display connection, counts as none.
    const bool owned = owner && x11Of(owner, ownerDisplay, ownerXw) && ownerDisplay == display;
    if (owned)
        XSetTransientForHint(display, xw, ownerXw);
    else
        XDeleteProperty(display, xw, XA_WM_TRANSIENT_FOR);
    // An owned window (a message box, a dialog) is a dialog to the window
    // manager, which then gives it no minimise or maximise. A window of
    // another kind (a tool window, a popup) keeps its own type.
    const Atom typeProperty = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    const Atom normal = XInternAtom(display, "_NET_WM_WINDOW_TYPE_NORMAL", False);
    const Atom dialog = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    // Dialog is among the types replaced so that a window that loses its owner turns back to
    // normal.
    if (Atom current = windowType(display, xw, typeProperty); current == None || current == normal || current == dialog) {
        Atom type = owned ? dialog : normal;
        XChangeProperty(display, xw, typeProperty, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&type), 1);
    }
    XFlush(display);
}

void setTitle(void* window, const std::string& utf8)
{
    Display* display = nullptr;
    ::Window xw = 0;
    if (!x11Of(window, display, xw))
        return;
    const Atom utf8String = XInternAtom(display, "UTF8_STRING", False);
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    const int length = static_cast<int>(utf8.size());
    XChangeProperty(display, xw, XInternAtom(display, "_NET_WM_NAME", False), utf8String, 8, PropModeReplace, bytes,
                    length);
    XChangeProperty(display, xw, XInternAtom(display, "_NET_WM_ICON_NAME", False), utf8String, 8, PropModeReplace,
                    bytes, length);
    // Compound text needs a locale that knows the characters; otherwise the
    // Latin-1 rendition, which every reader of the old property decodes.
    XTextProperty text{};
    char* list[] = {const_cast<char*>(utf8.c_str())};
    // A positive result counts characters that could not be converted, so only an exact Success is
    // taken; the other branch may still have a value to free.
    if (Xutf8TextListToTextProperty(display, list, 1, XCompoundTextStyle, &text) == Success && text.value) {
        XSetWMName(display, xw, &text);
        XSetWMIconName(display, xw, &text);
        XFree(text.value);
    } else {
        if (text.value)
            XFree(text.value);
        const std::string latin1 = latin1Fallback(utf8);
        XTextProperty plain{};
        // Borrowed from latin1, which must outlive both calls below; unlike the converted text, it
        // is not passed to XFree.
        plain.value = reinterpret_cast<unsigned char*>(const_cast<char*>(latin1.data()));
        plain.encoding = XA_STRING;
        plain.format = 8;
        plain.nitems = latin1.size();
        XSetWMName(display, xw, &plain);
        XSetWMIconName(display, xw, &plain);
    }
    XFlush(display);
}
#else
unsigned long windowId(void*) { return 0; }
void setOwner(void*, void*) {}
void setTitle(void*, const std::string&) {}
#endif

}

#include "platform/window/X11Link.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <cstdio>
#include <utility>

#ifdef ATRIUM_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#endif

namespace platform::window::x11 {

#ifdef ATRIUM_HAVE_X11
namespace {

XErrorHandler g_before = nullptr;
int g_shmOpcode = 0; // MIT-SHM's major opcode on the display, once known
constexpr int kShmPutImage = 3; // the minor opcode of MIT-SHM's PutImage
bool g_quiet = false; // a window gone is the answer looked for, not an error
int g_glxErrors = 0;  // GLX's first error code on the display, once known (0: none)
bool g_watchingKeyboard = false; // the root's focus changes are asked for

// GLX's errors about a window or its drawable that the server no longer
// knows: a frame swapped into a window another program has just destroyed.
bool glxWindowGone(int code)
{
    constexpr int kBadDrawable = 2, kBadCurrentWindow = 5, kBadCurrentDrawable = 11, kBadWindow = 12;
    const int glx = code - g_glxErrors;
    return g_glxErrors > 0
        && (glx == kBadDrawable || glx == kBadCurrentWindow || glx == kBadCurrentDrawable || glx == kBadWindow);
}

// A request that puts a picture into a window: the GL library shows frames
// so (into the window's shared-memory image). Sized for the window as it
// was, it can reach the server while the window changes size, and is
// refused; the next frame is shown whole at the new size.
bool putsPicture(const XErrorEvent& e)
{
    return e.request_code == X_PutImage || e.request_code == X_CopyArea
        || (g_shmOpcode > 0 && e.request_code == g_shmOpcode && e.minor_code == kShmPutImage);
}

// The display and X window of a native window (an SDL_Window*); false where it is not on X11.
bool x11Of(void* window, Display*& display, ::Window& xw)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(static_cast<SDL_Window*>(window), &info) || info.subsystem != SDL_SYSWM_X11
        || !info.info.x11.display)
        return false;
    display = info.info.x11.display;
    xw = info.info.x11.window;
    return true;
}

int onError(Display* display, XErrorEvent* error)
{
    // A window (or its drawable) that the server no longer knows: it was
    // destroyed while the request was on its way. Nothing to do about it.
    if (error->error_code == BadWindow || error->error_code == BadDrawable || glxWindowGone(error->error_code)) {
        if (g_quiet)
            return 0;
        std::fprintf(stderr, "[Warning] X error %d in request %d about 0x%lx, a window already destroyed\n",
                     error->error_code, error->request_code, error->resourceid);
        return 0;
    }
    if ((error->error_code == BadValue || error->error_code == BadMatch) && putsPicture(*error)) {
        std::fprintf(stderr,
                     "[Warning] X error %d in request %d.%d (value 0x%lx): a picture sized for a window that "
                     "changed; the next frame shows it whole\n",
                     error->error_code, error->request_code, error->minor_code, error->resourceid);
        return 0;
    }
    return g_before ? g_before(display, error) : 0;
}

}

void takeNativeEvents() { SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE); }

NativeEvent readNativeEvent(const void* sysWmMessage)
{
    const auto* m = static_cast<const SDL_SysWMmsg*>(sysWmMessage);
    if (!m || m->subsystem != SDL_SYSWM_X11)
        return {};
    const XEvent& e = m->msg.x11.event;
    if (e.type == DestroyNotify)
        return {NativeEvent::Destroyed, e.xdestroywindow.window};
    // The root is told when the focus comes to it from a window below, or
    // goes to no window or to whatever is under the pointer.
    if (e.type == FocusIn && e.xfocus.window == DefaultRootWindow(e.xfocus.display)
        && (e.xfocus.detail == NotifyDetailNone || e.xfocus.detail == NotifyPointerRoot
            || e.xfocus.detail == NotifyInferior))
        return {NativeEvent::KeyboardNowhere, e.xfocus.window};
    if (e.type == PropertyNotify) {
        static Atom netState = None, wmState = None;
        if (netState == None) {
            netState = XInternAtom(e.xproperty.display, "_NET_WM_STATE", False);
            wmState = XInternAtom(e.xproperty.display, "WM_STATE", False);
        }
        if (e.xproperty.atom == netState || e.xproperty.atom == wmState)
            return {NativeEvent::StateChanged, e.xproperty.window};
    }
    return {};
}

bool nativeExists(void* window)
{
    Display* display = nullptr;
    ::Window xw = 0;
    if (!x11Of(window, display, xw))
        return true;
    // Asked quietly: a window gone is what is asked, not an error to tell.
    XSync(display, False);
    const bool logged = std::exchange(g_quiet, true);
    XWindowAttributes a{};
    const bool known = XGetWindowAttributes(display, xw, &a) != 0;
    g_quiet = logged;
    return known;
}

void watchKeyboard(void* window)
{
    Display* display = nullptr;
    ::Window xw = 0;
    if (!x11Of(window, display, xw))
        return;
    g_watchingKeyboard = true;
    // Added to what this connection already asks of the root.
    const ::Window root = DefaultRootWindow(display);
    XWindowAttributes a{};
    if (XGetWindowAttributes(display, root, &a) && !(a.your_event_mask & FocusChangeMask))
        XSelectInput(display, root, a.your_event_mask | FocusChangeMask);
}

void keepWatchingKeyboard(void* window)
{
    // SDL asks its own of the root again as it makes a window, which drops ours.
    if (g_watchingKeyboard)
        watchKeyboard(window);
}

bool keyboardIsNowhere(void* window)
{
    Display* display = nullptr;
    ::Window xw = 0;
    if (!x11Of(window, display, xw))
        return false;
    ::Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus == None || focus == PointerRoot || focus == DefaultRootWindow(display);
}

void beforeDestroyingGone(void* window)
{
    Display* display = nullptr;
    ::Window xw = 0;
    if (!x11Of(window, display, xw))
        return;
    // Left in the queue when SDL does not wait: an unmap of a window nobody
    // knows, which SDL passes over.
    XEvent unmap{};
    unmap.xunmap.type = UnmapNotify;
    unmap.xunmap.display = display;
    unmap.xunmap.event = unmap.xunmap.window = xw;
    XPutBackEvent(display, &unmap);
}

void learnDisplay(void* window)
{
    Display* display = nullptr;
    ::Window xw = 0;
    if (g_shmOpcode != 0 || !x11Of(window, display, xw))
        return;
    int opcode = 0, event = 0, error = 0;
    if (!XQueryExtension(display, "MIT-SHM", &g_shmOpcode, &event, &error))
        g_shmOpcode = -1;
    if (XQueryExtension(display, "GLX", &opcode, &event, &error))
        g_glxErrors = error;
}

void installErrorHandler()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    g_before = XSetErrorHandler(onError);
}

int connectionOf(void* window)
{
    Display* display = nullptr;
    ::Window xw = 0;
    return x11Of(window, display, xw) ? ConnectionNumber(display) : -1;
}

bool windowManagerRunsOn(void* connection)
{
    auto* display = static_cast<Display*>(connection);
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    auto named = [&](::Window on) -> ::Window {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        ::Window found = None;
        if (XGetWindowProperty(display, on, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data)
                == Success
            && data && type == XA_WINDOW && format == 32 && count == 1)
            found = *reinterpret_cast<::Window*>(data);
        if (data)
            XFree(data);
        return found;
    };
    const ::Window manager = named(DefaultRootWindow(display));
    if (manager == None)
        return false;
    ::Window root = None, parent = None, *children = nullptr;
    unsigned int count = 0;
    // Asked of the server first, so that a window gone raises no error.
    bool exists = false;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !exists; ++i)
            exists = children[i] == manager;
        if (children)
            XFree(children);
    }
    return exists && named(manager) == manager;
}
#else
void beforeDestroyingGone(void*) {}
void takeNativeEvents() {}
void watchKeyboard(void*) {}
void keepWatchingKeyboard(void*) {}
bool keyboardIsNowhere(void*) { return false; }
NativeEvent readNativeEvent(const void*) { return {}; }
bool nativeExists(void*) { return true; }
void installErrorHandler() {}
void learnDisplay(void*) {}
int connectionOf(void*) { return -1; }
bool windowManagerRunsOn(void*) { return false; }
#endif

}

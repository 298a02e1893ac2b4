#include "platform/window/WindowReport.h"

#include "platform/window/ModalHold.h"
#include "platform/window/WindowAttention.h"
#include "platform/window/Window.h"
#include "platform/window/X11Link.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#ifdef ATRIUM_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

#include <algorithm>
#include <vector>

namespace platform::window {

#ifdef ATRIUM_HAVE_X11
namespace {

struct Native {
    Display* display = nullptr;
    ::Window window = 0;
};

// Gives an empty Native for a destroyed or headless window, and when SDL runs on a video driver
// other than X11. Callers need to test only display.
Native reportedNative(Window& window)
{
    Window* top = window.isAlive() ? window.topLevel() : nullptr;
    if (!top || !top->nativeWindow())
        return {};
    SDL_SysWMinfo info;
    // SDL refuses the query unless the caller has filled in the version it was built with.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(top->nativeWindow()), &info) || info.subsystem != SDL_SYSWM_X11)
        return {};
    return {info.info.x11.display, info.info.x11.window};
}

// Up to max 32-bit items of a property, in a vector.
std::vector<unsigned long> longsOf(Display* display, ::Window w, Atom property, Atom type, long max = 1024)
{
    std::vector<unsigned long> out;
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Xlib hands out format 32 items as an array of long, even where long has 64 bits, hence the
    // cast to unsigned long. A missing property or one of another type leaves the result empty.
    if (XGetWindowProperty(display, w, property, 0, max, False, type, &actual, &format, &count, &after, &data) == Success
        && data && format == 32)
        out.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + count);
    if (data)
        XFree(data);
    return out;
}

// The event names w but is sent to the root window with the substructure masks, which is how a
// window manager receives such requests.
void sendToRoot(Display* display, ::Window w, const char* message, long l0, long l1, long l2, long l3 = 0)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(display, message, False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = l0;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

// The atoms of the window's _NET_WM_STATE.
std::vector<unsigned long> netState(const Native& n)
{
    return longsOf(n.display, n.window, XInternAtom(n.display, "_NET_WM_STATE", False), XA_ATOM);
}

// Replaces the whole property: a caller that wants to keep other states must read them with
// netState first and pass them along.
void writeNetState(const Native& n, const std::vector<unsigned long>& atoms)
{
    std::vector<Atom> items(atoms.begin(), atoms.end());
    XChangeProperty(n.display, n.window, XInternAtom(n.display, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(items.data()), static_cast<int>(items.size()));
}

// A window manager holds the window: WM_STATE is NormalState or IconicState.
bool held(const Native& n)
{
    const Atom wmState = XInternAtom(n.display, "WM_STATE", False);
    const std::vector<unsigned long> state = longsOf(n.display, n.window, wmState, wmState, 2);
    return !state.empty() && (state[0] == NormalState || state[0] == IconicState);
}

// Changes only the initial state and keeps the other hints already set. A window manager reads it
// when a withdrawn window is mapped, so it has to be written before XMapWindow.
void setInitialState(Display* display, ::Window w, int state)
{
    XWMHints* hints = XGetWMHints(display, w);
    XWMHints fresh{};
    XWMHints* h = hints ? hints : &fresh;
    h->flags |= StateHint;
    h->initial_state = state;
    XSetWMHints(display, w, h);
    if (hints)
        XFree(hints);
}

}

WindowReport reportOf(Window& window)
{
    const Native n = reportedNative(window);
    if (!n.display)
        return {};
    WindowReport r;
    r.native = true;
    r.managed = x11::windowManagerRunsOn(n.display);
    XWindowAttributes a{};
    // A window that is mapped below an unmapped ancestor (IsUnviewable) counts as mapped too.
    r.mapped = XGetWindowAttributes(n.display, n.window, &a) && a.map_state != IsUnmapped;
    const Atom wmState = XInternAtom(n.display, "WM_STATE", False);
    const std::vector<unsigned long> state = longsOf(n.display, n.window, wmState, wmState, 2);
    // Either sign is enough: WM_STATE saying iconic, or the hidden atom among the _NET_WM_STATE
    // atoms.
    r.iconic = !state.empty() && state[0] == IconicState;
    const Atom hidden = XInternAtom(n.display, "_NET_WM_STATE_HIDDEN", False);
    for (unsigned long atom : longsOf(n.display, n.window, XInternAtom(n.display, "_NET_WM_STATE", False), XA_ATOM))
        r.iconic = r.iconic || atom == hidden;
    return r;
}

void bringInFrontAsAsked(Window& asked)
{
    // While a box holds the program, the box comes in front rather than the window it holds.
    Window& window = ModalHold::inFrontInstead(asked);
    const Native n = reportedNative(window);
    if (!n.display)
        return;
    if (x11::windowManagerRunsOn(n.display)) {
        // Source 2: the request of a taskbar, which stands for the player.
        sendToRoot(n.display, n.window, "_NET_ACTIVE_WINDOW", 2, CurrentTime, 0);
    } else {
        // XSetInputFocus on a window that is not viewable raises a BadMatch error, so the map
        // state is asked first.
        XWindowAttributes a{};
        if (XGetWindowAttributes(n.display, n.window, &a) && a.map_state == IsViewable)
            XSetInputFocus(n.display, n.window, RevertToParent, CurrentTime);
        // Raised, and the windows it owns over it again: nothing else keeps them above it here.
        window.topLevel()->bringToTop();
    }
    XFlush(n.display);
}

// Does nothing without a window manager, since nobody would then act on the iconic hint and the
// window would simply appear. The taskbar states and the hint come before the map, because the
// manager reads them as it takes the window.
void mapMinimised(Window& window)
{
    const Native n = reportedNative(window);
    if (!n.display || !x11::windowManagerRunsOn(n.display))
        return;
    if (window.topLevel()->isToolWindow())
        keepOffTaskbar(window);
    setInitialState(n.display, n.window, IconicState);
    XMapWindow(n.display, n.window);
    XFlush(n.display);
}

// Maps nothing itself: it overwrites an IconicState that mapMinimised may have left in the hints,
// so the next map brings the window up normal.
void startShown(Window& window)
{
    const Native n = reportedNative(window);
    if (!n.display)
        return;
    setInitialState(n.display, n.window, NormalState);
    XFlush(n.display);
}

// One direction is enough: a window maximised only vertically answers true.
bool reportsMaximised(Window& window)
{
    const Native n = reportedNative(window);
    if (!n.display)
        return false;
    const Atom vert = XInternAtom(n.display, "_NET_WM_STATE_MAXIMIZED_VERT", False);
    const Atom horz = XInternAtom(n.display, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
    for (unsigned long atom : netState(n))
        if (atom == vert || atom == horz)
            return true;
    return false;
}

void askUnmaximised(Window& window)
{
    const Native n = reportedNative(window);
    if (!n.display)
        return;
    const Atom vert = XInternAtom(n.display, "_NET_WM_STATE_MAXIMIZED_VERT", False);
    const Atom horz = XInternAtom(n.display, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
    if (x11::windowManagerRunsOn(n.display)) {
        // One message carries both directions, so the manager can drop them in a single step.
        constexpr long kRemove = 0, kFromApplication = 1;
        sendToRoot(n.display, n.window, "_NET_WM_STATE", kRemove, static_cast<long>(vert), static_cast<long>(horz),
                   kFromApplication);
    } else {
        // With no manager to ask, the property is edited here: the two maximise atoms go and the
        // others stay.
        std::vector<unsigned long> atoms = netState(n);
        atoms.erase(std::remove_if(atoms.begin(), atoms.end(), [&](unsigned long a) { return a == vert || a == horz; }),
                    atoms.end());
        writeNetState(n, atoms);
    }
    XFlush(n.display);
}

void keepOffTaskbar(Window& window)
{
    const Native n = reportedNative(window);
    if (!n.display)
        return;
    const Atom skips[2] = {XInternAtom(n.display, "_NET_WM_STATE_SKIP_TASKBAR", False),
                           XInternAtom(n.display, "_NET_WM_STATE_SKIP_PAGER", False)};
    std::vector<unsigned long> atoms = netState(n);
    bool lacking = false;
    // With only the taskbar atom present, the pager atom is appended and lacking becomes true.
    // With both present nothing is sent or written, so a call made in answer to a state change
    // does not cause another one.
    for (Atom skip : skips)
        if (std::find(atoms.begin(), atoms.end(), skip) == atoms.end())
            lacking = true, atoms.push_back(skip);
    if (!lacking)
        return;
    // Written while no manager holds the window (it reads the state when it
    // takes the window); asked of the manager that holds it.
    if (held(n) && x11::windowManagerRunsOn(n.display)) {
        constexpr long kAdd = 1, kFromApplication = 1;
        sendToRoot(n.display, n.window, "_NET_WM_STATE", kAdd, static_cast<long>(skips[0]), static_cast<long>(skips[1]),
                   kFromApplication);
    } else {
        writeNetState(n, atoms);
    }
    XFlush(n.display);
}

void askNativeAgain(Window& window, ShowState state)
{
    const Native n = reportedNative(window);
    if (!n.display)
        return;
    switch (state) {
    // XWithdrawWindow also sends a synthetic unmap event to the root window, so a manager lets go
    // even of an iconic window that is already unmapped.
    case ShowState::Hidden: XWithdrawWindow(n.display, n.window, DefaultScreen(n.display)); break;
    case ShowState::Minimized: XIconifyWindow(n.display, n.window, DefaultScreen(n.display)); break;
    // Maximized lands here along with Normal: the window is mapped, but no maximise is asked for.
    default:
        // Shown at once, not minimised, whatever an earlier map asked.
        if (window.topLevel()->isToolWindow())
            keepOffTaskbar(window);
        setInitialState(n.display, n.window, NormalState);
        XMapWindow(n.display, n.window);
        break;
    }
    XFlush(n.display);
}

#else
// With native left false, bringInFrontOnceUp goes through bringToForeground in such a build.
WindowReport reportOf(Window&) { return {}; }
bool reportsMaximised(Window&) { return false; }
void askUnmaximised(Window& window)
{
    // SDL's restore undoes a minimise as well as a maximise.
    if (Window* top = window.topLevel(); top && top->nativeWindow())
        SDL_RestoreWindow(static_cast<SDL_Window*>(top->nativeWindow()));
}
void keepOffTaskbar(Window&) {}
void bringInFrontAsAsked(Window&) {}
void mapMinimised(Window&) {}
void startShown(Window&) {}
void askNativeAgain(Window&, ShowState) {}
#endif

// False means the window is not up yet and the caller has to try again later. The mark should be
// taken before the window is shown: with mark 5, a keyboard arrival counted as 6 ends the matter
// without another request.
bool bringInFrontOnceUp(Window& window, unsigned long long mark)
{
    // It came up with the keyboard (SDL gives it to a window it shows where no
    // window manager runs; a window manager may): asked now, late on a loaded
    // machine, it would take the keyboard back from where the player turned since.
    if (keyboardCameSince(window, mark))
        return true;
    const WindowReport r = reportOf(window);
    if (!r.native) {
        bringToForeground(window);
        return true;
    }
    // A window still unmapped or iconic cannot usefully take the focus yet, so nothing is asked
    // for it.
    if (!r.mapped || r.iconic)
        return false;
    bringInFrontAsAsked(window);
    return true;
}

}

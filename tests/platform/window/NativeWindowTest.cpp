// Native top-level windows as a window manager and the X server see them:
// whom a window belongs to, the names it carries, the stacking of owned
// windows, and the pixels of a window after it was covered or minimised.
// Runs on bare Xvfb and once more under openbox (ATRIUM_WM=openbox).
#include "platform/controls/PushButton.h"
#include "platform/ui/WindowResize.h"
#include "platform/ui/WindowShape.h"
#include "platform/window/NativeProps.h"
#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "XCursorImage.h"
#include "XStacking.h" // after gtest: Xlib's macros

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using platform::window::Message;
using platform::window::ShowState;
using platform::window::WindowSystem;
using platform::window::MsgPaint;
using platform::window::MsgQuit;
namespace native = platform::window::native;
using PWindow = platform::window::Window;

namespace {

using xstacking::underWindowManager;

unsigned long xid(PWindow& w) { return native::windowId(w.nativeWindow()); }

// Runs the message loop until done() holds; false when the deadline passed.
bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 30000)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        Message m;
        while (WindowSystem::peekMessage(m, true) && m.id != MsgQuit)
            WindowSystem::dispatchMessage(m);
        if (done())
            return true;
        WindowSystem::waitMessage(10);
    }
    return done();
}

std::string run(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[512];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

std::string xprop(unsigned long window, const char* property)
{
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", window);
    return run(std::string("xprop -id ") + id + " " + property + " 2>&1");
}

// The transient mark as xprop reports it: the owner's id, or "" without one.
std::string transientFor(unsigned long window)
{
    const std::string out = xprop(window, "WM_TRANSIENT_FOR");
    const size_t at = out.find("# ");
    if (at == std::string::npos)
        return "";
    return out.substr(at + 2, out.find_first_of("\n ", at + 2) - (at + 2));
}

bool isDialog(unsigned long window)
{
    return xprop(window, "_NET_WM_WINDOW_TYPE").find("_NET_WM_WINDOW_TYPE_DIALOG") != std::string::npos;
}

std::string hex(unsigned long window)
{
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", window);
    return id;
}

// A window that paints its whole client area one colour through the GL
// context of its top-level window, and counts its paints.
class ColourWindow : public PWindow {
public:
    explicit ColourWindow(uint32_t rgb) : m_rgb(rgb) {}
    ~ColourWindow() override { destroy(); }
    int paints = 0;

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t, intptr_t, bool& handled) override
    {
        if (msg != MsgPaint)
            return handled = false, 0;
        handled = true;
        validate();
        ++paints;
        PWindow* top = topLevel();
        auto* sdl = static_cast<SDL_Window*>(top->nativeWindow());
        SDL_GL_MakeCurrent(sdl, static_cast<SDL_GLContext>(top->glContext()));
        using ClearColor = void (*)(float, float, float, float);
        using Clear = void (*)(unsigned);
        using Finish = void (*)();
        auto clearColor = reinterpret_cast<ClearColor>(SDL_GL_GetProcAddress("glClearColor"));
        auto clear = reinterpret_cast<Clear>(SDL_GL_GetProcAddress("glClear"));
        auto finish = reinterpret_cast<Finish>(SDL_GL_GetProcAddress("glFinish"));
        clearColor(((m_rgb >> 16) & 0xFF) / 255.0f, ((m_rgb >> 8) & 0xFF) / 255.0f, (m_rgb & 0xFF) / 255.0f, 1.0f);
        clear(0x4000); // the colour buffer
        SDL_GL_SwapWindow(sdl);
        finish();
        return 0;
    }

private:
    uint32_t m_rgb;
};

// Notes the pointer messages it gets, in order.
class PointerLog : public PWindow {
public:
    ~PointerLog() override { destroy(); }
    std::vector<std::string> seen;

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t, intptr_t lParam, bool& handled) override
    {
        handled = false;
        if (msg == platform::window::MsgMouseMove || msg == platform::window::MsgLButtonDown
            || msg == platform::window::MsgLButtonUp)
            seen.push_back((msg == platform::window::MsgMouseMove ? "move " : msg == platform::window::MsgLButtonDown ? "down " : "up ")
                           + std::to_string(lParam & 0xFFFF) + "," + std::to_string((lParam >> 16) & 0xFFFF));
        return 0;
    }
};

// A top-level window that draws nothing itself; its child paints it all.
class PlainWindow : public PWindow {
public:
    ~PlainWindow() override { destroy(); }
};

class NativeWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_display = XOpenDisplay(nullptr);
        ASSERT_NE(m_display, nullptr) << "no X display";
        // Reading a window that is not viewable (yet, or while minimised)
        // fails; the read is then just tried again.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    void TearDown() override
    {
        if (m_display)
            XCloseDisplay(m_display);
    }

    // The colour at (x, y) of the window as the X server holds it, 0xRRGGBB.
    uint32_t pixel(unsigned long window, int x, int y)
    {
        XImage* image = XGetImage(m_display, window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return 0xFFFFFFFF;
        uint32_t p = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
        XDestroyImage(image);
        return p;
    }

    // The WM_NAME property's encoding name and bytes.
    std::pair<std::string, std::string> wmName(unsigned long window)
    {
        XTextProperty p{};
        if (!XGetWMName(m_display, window, &p) || !p.value)
            return {"", ""};
        char* type = XGetAtomName(m_display, p.encoding);
        std::pair<std::string, std::string> r{type ? type : "", std::string(reinterpret_cast<char*>(p.value), p.nitems)};
        if (type)
            XFree(type);
        XFree(p.value);
        return r;
    }

    // Whether a is stacked above b (bottom-to-top order of the manager's
    // list, or of the root's children without a manager).
    bool stackedAbove(unsigned long a, unsigned long b)
    {
        const std::vector<::Window> order = xstacking::order(m_display);
        auto ia = std::find(order.begin(), order.end(), a), ib = std::find(order.begin(), order.end(), b);
        return ia != order.end() && ib != order.end() && ia > ib;
    }

    Display* m_display = nullptr;
};

TEST_F(NativeWindowTest, OwnedWindowsAreTransientForTheirOwnerAndOthersForNoWindow)
{
    PlainWindow frame, box, stray, shaped;
    ASSERT_TRUE(frame.createTopLevel("frame", {40, 40, 440, 340}));
    ASSERT_TRUE(box.createTopLevel("box", {100, 100, 300, 200}, 0, &frame));
    ASSERT_TRUE(stray.createTopLevel("stray", {500, 40, 700, 140}));
    // A dialog made without a frame of its own, then given one back, as the
    // lobby's login window becomes its main window.
    ASSERT_TRUE(shaped.createTopLevel("shaped", {500, 300, 700, 400}));
    platform::window::setWindowBorderless(shaped, true);
    platform::window::setWindowBorderless(shaped, false);
    PlainWindow late;
    ASSERT_TRUE(late.createTopLevel("late", {100, 400, 300, 500}));
    late.setOwner(&box); // belongs to the box's top-level window, the box itself

    struct Row {
        const char* name;
        PWindow* window;
        PWindow* owner;
    } rows[] = {{"owned at creation", &box, &frame},
                {"owned later", &late, &box},
                {"unowned", &stray, nullptr},
                {"frame changed", &shaped, nullptr}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.window->owner(), r.owner);
        EXPECT_EQ(transientFor(xid(*r.window)), r.owner ? hex(xid(*r.owner)) : "");
        // A dialog to the window manager: no minimise or maximise on its frame.
        EXPECT_EQ(isDialog(xid(*r.window)), r.owner != nullptr);
    }
    frame.destroy(); // ownership ends with the owner
    EXPECT_EQ(box.owner(), nullptr);
    EXPECT_EQ(transientFor(xid(box)), "");
}

TEST_F(NativeWindowTest, TitlesCarryUtf8AndAnOldStyleNameThatIsNotRawUtf8)
{
    PlainWindow frame;
    ASSERT_TRUE(frame.createTopLevel("斗地主", {40, 40, 440, 340}));
    struct Row {
        const char* name;
        std::string title;
        PWindow* owner;
        std::string shown; // UTF-8
    } rows[] = {{"Chinese", "个人信息", nullptr, "个人信息"},
                {"Latin", "Lord", nullptr, "Lord"},
                {"untitled owned window", "", &frame, "斗地主"},
                {"Latin-1 letters", "Café", nullptr, "Café"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        PlainWindow w;
        ASSERT_TRUE(w.createTopLevel(r.title, {100, 100, 300, 200}, 0, r.owner));
        EXPECT_NE(xprop(xid(w), "_NET_WM_NAME").find("= \"" + r.shown + "\""), std::string::npos)
            << xprop(xid(w), "_NET_WM_NAME");
        auto [encoding, bytes] = wmName(xid(w));
        if (encoding == "STRING")
            EXPECT_EQ(bytes, native::latin1Fallback(r.shown)) << "Latin-1 only";
        else
            EXPECT_EQ(encoding, "COMPOUND_TEXT");
    }
    // The owner's new title reaches its untitled windows.
    PlainWindow box;
    ASSERT_TRUE(box.createTopLevel("", {100, 100, 300, 200}, 0, &frame));
    frame.setTitle("拱猪");
    EXPECT_NE(xprop(xid(box), "_NET_WM_NAME").find("= \"拱猪\""), std::string::npos);
}

// A window that comes to the front under a resting pointer gets a click with
// no motion before it: the pointer is moved there first, so whatever is
// under it knows it is hovered when the press comes.
TEST_F(NativeWindowTest, AClickWithoutMotionBeforeItMovesThePointerThereFirst)
{
    PlainWindow lobby;
    ASSERT_TRUE(lobby.createTopLevel("lobby", {0, 0, 300, 200}));
    PointerLog button;
    ASSERT_TRUE(button.createChild(lobby, {100, 50, 200, 90}));
    const Uint32 id = SDL_GetWindowID(static_cast<SDL_Window*>(lobby.nativeWindow()));
    struct Row {
        const char* name;
        Uint32 type;
        int x, y;
        std::vector<std::string> seen;
    } rows[] = {{"first press", SDL_MOUSEBUTTONDOWN, 120, 60, {"move 20,10", "down 20,10"}},
                {"its release", SDL_MOUSEBUTTONUP, 120, 60, {"up 20,10"}},
                {"a press where the pointer already is", SDL_MOUSEBUTTONDOWN, 120, 60, {"down 20,10"}},
                {"a press somewhere else", SDL_MOUSEBUTTONDOWN, 150, 70, {"move 50,20", "down 50,20"}}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        button.seen.clear();
        SDL_Event e{};
        e.type = r.type;
        e.button.windowID = id;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = r.type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = r.x;
        e.button.y = r.y;
        SDL_PushEvent(&e);
        EXPECT_TRUE(pumpUntil([&] { return button.seen.size() >= r.seen.size(); }));
        EXPECT_EQ(button.seen, r.seen);
    }
}

// Notes the keys and typed text it gets ("key N", "char N").
class KeyLog : public PWindow {
public:
    explicit KeyLog(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    ~KeyLog() override { destroy(); }

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t, bool& handled) override
    {
        handled = false;
        if (msg == platform::window::MsgKeyDown || msg == platform::window::MsgChar)
            m_log.push_back(m_name + (msg == platform::window::MsgKeyDown ? " key " : " char ") + std::to_string(wParam));
        return 0;
    }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

// Keys and text go to the window with the keyboard focus inside the
// top-level window they came to; a focus in another top-level window (the
// table under a records popup the player turned to) does not take them from
// the one X gave them to. Keys that name no window go to the focus.
TEST_F(NativeWindowTest, KeysGoToTheFocusOnlyInsideTheTopLevelWindowTheyCameTo)
{
    std::vector<std::string> log;
    KeyLog table(log, "table"), popup(log, "popup"), view(log, "view");
    ASSERT_TRUE(table.createTopLevel("table", {0, 0, 300, 200}));
    ASSERT_TRUE(view.createChild(table, {0, 0, 300, 200}));
    ASSERT_TRUE(popup.createTopLevel("popup", {40, 0, 240, 100}, 0, &table));
    view.setFocus();
    const auto sdlId = [](PWindow& w) { return SDL_GetWindowID(static_cast<SDL_Window*>(w.nativeWindow())); };
    struct Row {
        const char* name;
        Uint32 window;
        std::string seen;
    } rows[] = {
        {"to the popup", sdlId(popup), "popup"},
        {"to the table", sdlId(table), "view"},
        {"to no window", 0, "view"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        log.clear();
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.windowID = r.window;
        key.key.state = SDL_PRESSED;
        key.key.keysym.sym = SDLK_END;
        SDL_PushEvent(&key);
        SDL_Event text{};
        text.type = SDL_TEXTINPUT;
        text.text.windowID = r.window;
        std::snprintf(text.text.text, sizeof text.text.text, "a");
        SDL_PushEvent(&text);
        EXPECT_TRUE(pumpUntil([&] { return log.size() >= 2; }));
        const std::vector<std::string> expected = {r.seen + " key " + std::to_string(platform::window::KeyEnd),
                                                   r.seen + " char " + std::to_string(int('a'))};
        EXPECT_EQ(log, expected);
    }
}

// The cursor call shows the system's own shapes on the program's windows:
// the X server's pointer over the window wears the cursor font's hand, watch
// and arrow as they are set; a window of the program the pointer comes into
// shows the arrow until it is told otherwise.
TEST_F(NativeWindowTest, TheCursorCallShowsTheSystemsShapesOverTheWindow)
{
    using platform::window::PointerShape;
    PlainWindow lobby, other;
    PointerLog inLobby, inOther;
    ASSERT_TRUE(lobby.createTopLevel("lobby", {0, 0, 300, 200}));
    ASSERT_TRUE(other.createTopLevel("other", {400, 0, 600, 200}));
    ASSERT_TRUE(inLobby.createChild(lobby, {0, 0, 300, 200}));
    ASSERT_TRUE(inOther.createChild(other, {0, 0, 200, 200}));
    const xcursor::Image arrow = xcursor::fontShape(m_display, XC_left_ptr);
    // The pointer into a window, until the window system has seen it there.
    auto pointInto = [&](PWindow& top, PointerLog& log) {
        log.seen.clear();
        XWarpPointer(m_display, None, xid(top), 0, 0, 0, 0, 100, 100);
        XSync(m_display, False);
        return pumpUntil([&] { return !log.seen.empty(); });
    };
    ASSERT_TRUE(pointInto(lobby, inLobby));
    struct Row {
        const char* name;
        PointerShape shape;
        unsigned int font;
    } rows[] = {
        {"hand", PointerShape::Hand, XC_hand2},
        {"wait", PointerShape::Wait, XC_watch},
        {"arrow", PointerShape::Arrow, XC_left_ptr},
        {"hand again", PointerShape::Hand, XC_hand2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const xcursor::Image expected = xcursor::fontShape(m_display, row.font);
        ASSERT_GT(expected.width, 0);
        ASSERT_TRUE(pointInto(lobby, inLobby));
        WindowSystem::setCursor(row.shape);
        EXPECT_EQ(WindowSystem::cursor(), row.shape);
        EXPECT_TRUE(pumpUntil([&] { return xcursor::current(m_display) == expected; }));
    }
    ASSERT_TRUE(pointInto(other, inOther));
    EXPECT_EQ(WindowSystem::cursor(), PointerShape::Arrow);
    EXPECT_TRUE(pumpUntil([&] { return xcursor::current(m_display) == arrow; })) << "the arrow in the other window";
}

TEST(Latin1Fallback, KeepsLatin1AndMarksTheRest)
{
    struct Row {
        std::string in, out;
    } rows[] = {{"Lord", "Lord"}, {"Caf\xC3\xA9", "Caf\xE9"}, {"斗地主 (1)", "??? (1)"}, {"a\xFF" "b", "a?b"},
                {"\xF0\x9F\x82\xA1", "?"}, {"", ""}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.in);
        EXPECT_EQ(native::latin1Fallback(r.in), r.out);
    }
}

TEST_F(NativeWindowTest, RaisingAnOwnerKeepsItsOwnedWindowAbove)
{
    PlainWindow frame, box;
    ASSERT_TRUE(frame.createTopLevel("frame", {40, 40, 440, 340}));
    ASSERT_TRUE(box.createTopLevel("box", {100, 100, 300, 200}, 0, &frame));
    auto clientOf = [&](PWindow& w) { return xid(w); };
    frame.bringToTop();
    XSync(m_display, False);
    EXPECT_TRUE(pumpUntil([&] { return stackedAbove(clientOf(box), clientOf(frame)); }));
}

// The table's view is a child window: whatever uncovers or restores the
// table must have the view draw itself again, not only the frame.
TEST_F(NativeWindowTest, UncoveredAndRestoredWindowsPaintTheirChildrenAgain)
{
    constexpr uint32_t kRed = 0xC01010, kGreen = 0x10C010;
    PlainWindow table;
    ASSERT_TRUE(table.createTopLevel("table", {60, 60, 360, 260}));
    ColourWindow view(kRed);
    ASSERT_TRUE(view.createChild(table, {0, 0, 300, 200}));
    ASSERT_TRUE(pumpUntil([&] { return view.paints > 0 && pixel(xid(table), 150, 100) == kRed; }));

    struct Row {
        const char* name;
        bool needsManager;
        std::function<void()> hide, show;
    };
    std::unique_ptr<PlainWindow> coverTop;
    std::unique_ptr<ColourWindow> cover;
    Row rows[] = {
        {"covered, then uncovered", false,
         [&] {
             coverTop = std::make_unique<PlainWindow>();
             ASSERT_TRUE(coverTop->createTopLevel("cover", {40, 40, 400, 300}));
             cover = std::make_unique<ColourWindow>(kGreen);
             ASSERT_TRUE(cover->createChild(*coverTop, {0, 0, 360, 260}));
             coverTop->bringToTop();
             ASSERT_TRUE(pumpUntil([&] { return pixel(DefaultRootWindow(m_display), 210, 160) == kGreen; }));
         },
         [&] {
             cover.reset();
             coverTop.reset();
         }},
        {"minimised, then restored", true,
         [&] {
             table.showWindow(ShowState::Minimized);
             // The restore below is the player's, who saw the window go: the
             // window manager may unmap it before it marks it hidden, and
             // until that mark has come through, the window is not minimised
             // as far as its program knows (a restore then does nothing).
             auto* sdl = static_cast<SDL_Window*>(table.nativeWindow());
             ASSERT_TRUE(pumpUntil([&] {
                 XWindowAttributes a;
                 return XGetWindowAttributes(m_display, xid(table), &a) && a.map_state != IsViewable
                        && (SDL_GetWindowFlags(sdl) & SDL_WINDOW_MINIMIZED);
             }));
         },
         [&] { SDL_RestoreWindow(static_cast<SDL_Window*>(table.nativeWindow())); }},
    };
    for (Row& r : rows) {
        SCOPED_TRACE(r.name);
        if (r.needsManager && !underWindowManager())
            continue; // minimising is the window manager's work
        r.hide();
        const int before = view.paints;
        r.show();
        EXPECT_TRUE(pumpUntil([&] {
            XWindowAttributes a;
            return view.paints > before && XGetWindowAttributes(m_display, xid(table), &a) && a.map_state == IsViewable
                   && pixel(xid(table), 150, 100) == kRed;
        })) << "the view shows " << std::hex << pixel(xid(table), 150, 100);
        // The screen as a player sees it now, kept beside the test for a look.
        std::string shot = std::string("uncovered-") + (r.needsManager ? "restored" : "covered") + "-"
                           + (underWindowManager() ? "openbox" : "bare") + ".png";
        run("import -window root " + shot + " 2>&1");
    }
}

// A program that minimises its window and at once asks for it shown again (a
// table made minimised and told to start moments later) sees it shown, even
// though the window manager carries the minimise out after the second ask.
TEST_F(NativeWindowTest, AWindowAskedBackBeforeItsMinimiseIsCarriedOutStaysShown)
{
    if (!underWindowManager())
        GTEST_SKIP() << "minimising is the window manager's work";
    constexpr uint32_t kRed = 0xC01010;
    PlainWindow table;
    ASSERT_TRUE(table.createTopLevel("table", {60, 60, 360, 260}));
    ColourWindow view(kRed);
    ASSERT_TRUE(view.createChild(table, {0, 0, 300, 200}));
    ASSERT_TRUE(pumpUntil([&] { return view.paints > 0 && pixel(xid(table), 150, 100) == kRed; }));
    XSelectInput(m_display, xid(table), StructureNotifyMask);
    XSync(m_display, False);

    table.showWindow(ShowState::Minimized);
    table.showWindow(ShowState::Normal); // before the window manager has answered the first

    bool unmapped = false;
    auto shownAgain = [&] {
        while (XPending(m_display)) {
            XEvent e;
            XNextEvent(m_display, &e);
            unmapped = unmapped || e.type == UnmapNotify;
        }
        XWindowAttributes a;
        return unmapped && XGetWindowAttributes(m_display, xid(table), &a) && a.map_state == IsViewable
               && pixel(xid(table), 150, 100) == kRed;
    };
    EXPECT_TRUE(pumpUntil(shownAgain)) << (unmapped ? "minimised and left so" : "never minimised");
}

// A window of controls whose own area no control covers (a strip beside a
// row of tabs): uncovered, or shown again over another window, that strip
// is drawn again with the rest, the background colour and nothing of what
// lay there.
TEST_F(NativeWindowTest, AWindowsAreaBesideItsControlsIsDrawnAgainWhenUncovered)
{
    constexpr uint32_t kBackground = 0xF0F0F0, kMagenta = 0xFF00FF;
    PlainWindow pane;
    PWindow list;
    platform::controls::PushButton tab;
    ASSERT_TRUE(pane.createTopLevel("pane", {60, 60, 360, 260}));
    ASSERT_TRUE(list.createChild(pane, {0, 20, 300, 200}));
    ASSERT_TRUE(tab.create(list, {0, 2, 100, 24}, 1));
    tab.setText(u"玩家列表");
    auto strip = [&] { return pixel(DefaultRootWindow(m_display), 60 + 250, 60 + 20 + 10); };
    ASSERT_TRUE(pumpUntil([&] { return strip() == kBackground; })) << std::hex << strip();
    struct Row {
        const char* name;
        bool hidePane;
    } rows[] = {{"uncovered", false}, {"shown again over another window", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.hidePane) {
            pane.showWindow(ShowState::Hidden);
            pumpUntil([] { return false; }, 200);
        }
        XSetWindowAttributes a{};
        a.override_redirect = True;
        a.background_pixel = kMagenta;
        const ::Window other = XCreateWindow(m_display, DefaultRootWindow(m_display), 60 + 150, 60, 150, 80, 0,
                                             CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
        XMapRaised(m_display, other);
        XSync(m_display, False);
        ASSERT_TRUE(pumpUntil([&] { return strip() == kMagenta; }));
        if (row.hidePane) {
            XLowerWindow(m_display, other);
            XSync(m_display, False);
            pane.showWindow(ShowState::Normal);
            pane.bringToTop();
        } else {
            XDestroyWindow(m_display, other);
        }
        XSync(m_display, False);
        EXPECT_TRUE(pumpUntil([&] { return strip() == kBackground; })) << std::hex << strip();
        if (row.hidePane)
            XDestroyWindow(m_display, other);
    }
}


// The atoms of a window's _NET_WM_STATE, by name.
std::vector<std::string> netState(Display* display, unsigned long window)
{
    std::vector<std::string> names;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), 0, 64, False, XA_ATOM, &type,
                           &format, &count, &after, &data) == Success && data && format == 32)
        for (unsigned long i = 0; i < count; ++i)
            if (char* name = XGetAtomName(display, reinterpret_cast<Atom*>(data)[i])) {
                names.emplace_back(name);
                XFree(name);
            }
    if (data)
        XFree(data);
    return names;
}

bool holds(const std::vector<std::string>& names, const char* name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// A tool window that notes the maximises and closes it is told of, undoes
// each maximise as the panes do, and stays (hidden) on a close.
class ToolLog : public PWindow {
public:
    ~ToolLog() override { destroy(); }
    int maximised = 0, closes = 0;

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t, bool& handled) override
    {
        handled = false;
        if (msg == platform::window::MsgSize && wParam == platform::window::SizeMaximized) {
            ++maximised;
            restoreNative();
            handled = true;
        } else if (msg == platform::window::MsgClose) {
            ++closes;
            handled = true;
        }
        return 0;
    }
};

// A maximise in one direction or both, by a window manager (as a pager asks
// it) or, without one, written into the window's state by another program,
// is told each time, and undone: the window stands where and as large as
// before, maximised in no direction.
TEST_F(NativeWindowTest, AMaximiseInEitherDirectionIsToldAndCanBeUndone)
{
    ToolLog tool;
    ASSERT_TRUE(tool.createTopLevel("tool", {80, 80, 380, 330}, platform::window::StyleTool));
    platform::window::setWindowResizable(tool, true, 0, 0);
    ASSERT_TRUE(pumpUntil([&] {
        XWindowAttributes a;
        return XGetWindowAttributes(m_display, xid(tool), &a) && a.map_state == IsViewable;
    }));
    XWindowAttributes before{};
    ASSERT_TRUE(XGetWindowAttributes(m_display, xid(tool), &before));
    const struct {
        const char* name;
        const char* first;
        const char* second;
    } rows[] = {{"vertically", "_NET_WM_STATE_MAXIMIZED_VERT", nullptr},
                {"horizontally", "_NET_WM_STATE_MAXIMIZED_HORZ", nullptr},
                {"both ways", "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"},
                {"vertically again", "_NET_WM_STATE_MAXIMIZED_VERT", nullptr}};
    int told = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Atom first = XInternAtom(m_display, row.first, False);
        const Atom second = row.second ? XInternAtom(m_display, row.second, False) : None;
        if (underWindowManager()) {
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = xid(tool);
            e.xclient.message_type = XInternAtom(m_display, "_NET_WM_STATE", False);
            e.xclient.format = 32;
            e.xclient.data.l[0] = 1; // add
            e.xclient.data.l[1] = long(first);
            e.xclient.data.l[2] = long(second);
            e.xclient.data.l[3] = 2; // as a pager asks
            XSendEvent(m_display, DefaultRootWindow(m_display), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        } else {
            std::vector<Atom> state{first};
            if (second != None)
                state.push_back(second);
            XChangeProperty(m_display, xid(tool), XInternAtom(m_display, "_NET_WM_STATE", False), XA_ATOM, 32,
                            PropModeAppend, reinterpret_cast<unsigned char*>(state.data()), int(state.size()));
        }
        XSync(m_display, False);
        XWindowAttributes now{};
        EXPECT_TRUE(pumpUntil([&] {
            const std::vector<std::string> state = netState(m_display, xid(tool));
            XGetWindowAttributes(m_display, xid(tool), &now);
            return tool.maximised > told && !holds(state, "_NET_WM_STATE_MAXIMIZED_VERT")
                && !holds(state, "_NET_WM_STATE_MAXIMIZED_HORZ") && now.width == before.width
                && now.height == before.height;
        })) << (tool.maximised > told ? "told, " : "not told, ") << now.width << "x" << now.height;
        told = tool.maximised;
    }
}

// A tool window hidden and shown again names itself off the taskbar and the
// pager each time, whatever the window manager did with its state while it
// was withdrawn.
TEST_F(NativeWindowTest, AToolWindowShownAgainStaysOffTheTaskbarAndThePager)
{
    PlainWindow owner;
    ASSERT_TRUE(owner.createTopLevel("owner", {40, 40, 440, 340}));
    ToolLog tool;
    ASSERT_TRUE(tool.createTopLevel("tool", {80, 80, 280, 230}, platform::window::StyleTool, &owner));
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("shown " + std::to_string(round) + " times");
        std::vector<std::string> state;
        EXPECT_TRUE(pumpUntil([&] {
            XWindowAttributes a;
            state = netState(m_display, xid(tool));
            return XGetWindowAttributes(m_display, xid(tool), &a) && a.map_state == IsViewable
                && holds(state, "_NET_WM_STATE_SKIP_TASKBAR") && holds(state, "_NET_WM_STATE_SKIP_PAGER");
        })) << "state: " << ::testing::PrintToString(state);
        tool.showWindow(ShowState::Hidden);
        // Withdrawn: a window manager drops its state; without one, another program does here.
        ASSERT_TRUE(pumpUntil([&] {
            XWindowAttributes a;
            return XGetWindowAttributes(m_display, xid(tool), &a) && a.map_state == IsUnmapped;
        }));
        if (!underWindowManager())
            XDeleteProperty(m_display, xid(tool), XInternAtom(m_display, "_NET_WM_STATE", False));
        XSync(m_display, False);
        pumpUntil([] { return false; }, 300);
        tool.showWindow(ShowState::Normal);
    }
}

// Another program destroys a window's native window (XDestroyWindow): the
// window lives on. It is told of a close, a new native window (owned as the
// old one was) takes its place, hidden, and shown again it draws with the
// same GL context as before.
TEST_F(NativeWindowTest, ANativeWindowDestroyedByAnotherProgramIsReplaced)
{
    constexpr uint32_t kRed = 0xC01010;
    PlainWindow owner;
    ASSERT_TRUE(owner.createTopLevel("owner", {40, 40, 440, 340}));
    ToolLog tool;
    ASSERT_TRUE(tool.createTopLevel("tool", {80, 80, 380, 280}, platform::window::StyleTool, &owner));
    ColourWindow view(kRed);
    ASSERT_TRUE(view.createChild(tool, {0, 0, 300, 200}));
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("destroyed " + std::to_string(round) + " times");
        ASSERT_TRUE(pumpUntil([&] { return pixel(xid(tool), 150, 100) == kRed; }));
        const unsigned long gone = xid(tool);
        XDestroyWindow(m_display, gone);
        XSync(m_display, False);
        ASSERT_TRUE(pumpUntil([&] { return tool.closes == round; })) << "no close told";
        EXPECT_TRUE(tool.isAlive());
        EXPECT_NE(xid(tool), gone);
        EXPECT_EQ(tool.showState(), ShowState::Hidden);
        EXPECT_EQ(transientFor(xid(tool)), hex(xid(owner)));
        const int before = view.paints;
        tool.showWindow(ShowState::Normal);
        EXPECT_TRUE(pumpUntil([&] {
            XWindowAttributes a;
            return view.paints > before && XGetWindowAttributes(m_display, xid(tool), &a) && a.map_state == IsViewable
                && pixel(xid(tool), 150, 100) == kRed;
        })) << "the view shows " << std::hex << pixel(xid(tool), 150, 100);
        EXPECT_TRUE(pumpUntil([&] {
            return holds(netState(m_display, xid(tool)), "_NET_WM_STATE_SKIP_TASKBAR");
        })) << "on the taskbar";
    }
}

}

/*
 * Exercises the short message dialog: the address it builds, its size and place, dragging, and the
 * ways it closes. One class serves both as a user's message list and as a frame for a page given
 * with setPage, and it runs modeless through Create or modal through DoModal. Windows are
 * headless, and the tests send, post or route the input themselves. A recipient lasts for one
 * showing, so setToName has to come before each creation that needs it.
 */
#include "platform/gfx/DeviceFactory.h"
#include "platform/web/BrowserLauncher.h"
#include "platform/web/CommunitySite.h"
#include "platform/window/WindowSystem.h"
#include "toolkit/CuAppModule.h"
#include "toolkit/CuMessageLoop.h"
#include "toolkit/web/CuHtmlContentView.h"
#include "toolkit/web/CuShortMsgDlg.h"

#include <gtest/gtest.h>

using NzFoundation::CzString;
using platform::window::StyleHeadless;

namespace {

class ShortMsgDlgTest : public testing::Test {
protected:
    void SetUp() override
    {
        platform::gfx::setBackend(platform::gfx::Backend::Null);
        // The expected addresses below contain this host and port, so they change together. Server
        // and launcher are shared by the process, which is why TearDown resets both.
        platform::web::setCommunityServer("10.0.0.5", 8080);
        // Accepts each address and drops it, so no real browser opens during the tests.
        platform::web::setBrowserLauncher([](const std::string&) { return true; });
    }
    void TearDown() override
    {
        platform::web::setCommunityServer("127.0.0.1", 8080);
        platform::web::setBrowserLauncher({});
    }
};

}

TEST_F(ShortMsgDlgTest, MessageListAddressIsEncoded)
{
    struct Row {
        const char* name;
        const char16_t* user;
        const char16_t* to;
        std::string url;
    };
    // Names are escaped as UTF-8 bytes, three for each of these Chinese characters. An empty
    // recipient leaves the toname parameter out altogether. In the last row the & and = inside the
    // user name become %26 and %3D, so the name stays one value and cannot add a parameter of its
    // own.
    const Row rows[] = {
        {"no recipient", u"alice", u"", "https://10.0.0.5:8080/ZURuvuRudore/servlet/messageList.zr?username=alice"},
        {"recipient", u"alice", u"bob", "https://10.0.0.5:8080/ZURuvuRudore/servlet/messageList.zr?username=alice&toname=bob"},
        {"chinese", u"张三", u"李四",
         "https://10.0.0.5:8080/ZURuvuRudore/servlet/messageList.zr?username=%E5%BC%A0%E4%B8%89&toname=%E6%9D%8E%E5%9B%9B"},
        {"key injection", u"a&toname=x", u"b#c d",
         "https://10.0.0.5:8080/ZURuvuRudore/servlet/messageList.zr?username=a%26toname%3Dx&toname=b%23c%20d"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(CuShortMsgDlg::buildMessageListUrl(CzString(r.user), CzString(r.to)), r.url);
    }
}

TEST_F(ShortMsgDlgTest, RecipientIsForgottenOnClose)
{
    CuShortMsgDlg dlg(CzString(u"alice"), CzString(u"爱丽丝"), 213, 1);
    dlg.setToName(CzString(u"bob"));
    ASSERT_TRUE(dlg.Create(nullptr, StyleHeadless));
    // "&toname=bob" is 11 characters long, so this also requires the recipient to be the last
    // parameter.
    EXPECT_EQ(dlg.shownUrl().substr(dlg.shownUrl().size() - 11), "&toname=bob");
    // The title uses the second constructor argument, the name for display, while the address uses
    // the first.
    EXPECT_EQ(dlg.shownTitle(), "爱丽丝的短消息");
    EXPECT_EQ(dlg.windowRect().width(), CuShortMsgDlg::kWidth);
    ASSERT_NE(dlg.browser(), nullptr);
    dlg.sendMessage(platform::window::MsgClose);
    EXPECT_FALSE(dlg.isAlive()) << "the modeless window is destroyed";
    EXPECT_EQ(dlg.browser(), nullptr);
    // The same object is opened again without a new setToName, so a recipient found now would be
    // left over from the first showing.
    ASSERT_TRUE(dlg.Create(nullptr, StyleHeadless));
    EXPECT_EQ(dlg.shownUrl().find("toname"), std::string::npos);
}

TEST_F(ShortMsgDlgTest, PageDialogSizes)
{
    struct Row {
        const char* name;
        const char16_t* title;
        platform::window::WindowRect rect;
        platform::window::WindowRect window; // centred on the headless 1280 x 1024 desktop
        bool shows;
    };
    // The second rectangle is 800 x 600, so its left is (1280 - 800) / 2 = 240 and its top (1024 -
    // 600) / 2 = 212. The fixed size is 628 x 491: left is 652 / 2 = 326, and top is 533 / 2,
    // rounded down to 266.
    const Row rows[] = {
        {"no title: empty at the fixed size", u"", {300, 200, 1100, 800}, {326, 266, 954, 757}, false},
        {"titled page takes the rectangle's size, not its place", u"获取参赛权", {300, 200, 1100, 800},
         {240, 212, 1040, 812}, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CuShortMsgDlg dlg(CzString(u""), CzString(u""), 216, 0);
        dlg.setPage(CzString(u"https://10.0.0.5:8080/ZURuvuRudore/csMatch/csMatchLogin.zr"), r.rect);
        dlg.setTitle(CzString(r.title));
        ASSERT_TRUE(dlg.Create(nullptr, StyleHeadless));
        platform::window::WindowRect w = dlg.windowRect();
        EXPECT_EQ(w.left, r.window.left);
        EXPECT_EQ(w.top, r.window.top);
        EXPECT_EQ(w.right, r.window.right);
        EXPECT_EQ(w.bottom, r.window.bottom);
        // The title decides: with an empty one no address is shown, although setPage was given
        // one.
        EXPECT_EQ(!dlg.shownUrl().empty(), r.shows);
        dlg.close();
    }
}

namespace {

// Presses a key in the page view once the dialog is up.
class KeyedShortMsgDlg : public CuShortMsgDlg {
public:
    using CuShortMsgDlg::CuShortMsgDlg;
    // DoModal does not return until the dialog ends, so the test cannot press a key from outside.
    // The key is posted rather than sent, so it waits in the queue until the modal loop runs.
    bool OnInitDialog() override
    {
        CuShortMsgDlg::OnInitDialog();
        if (browser())
            browser()->window().postMessage(platform::window::MsgKeyDown, key);
        return true;
    }
    uint32_t key = platform::window::KeyEscape;
};

}

TEST_F(ShortMsgDlgTest, ModalRunEndsOnEscapeOrCommand)
{
    // A modal run ends with 0 and forgets the recipient, whether or not the
    // dialog has a user name; a dragged dialog keeps its page view.
    struct Row {
        const char* name;
        const char16_t* user;
        uint32_t key;
    };
    const Row rows[] = {
        {"page dialog, Escape", u"", platform::window::KeyEscape},
        {"message list run modally, Enter", u"alice", platform::window::KeyReturn},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        KeyedShortMsgDlg dlg(CzString(r.user), CzString(u"owner"), 216, 0);
        dlg.key = r.key;
        dlg.setToName(CzString(u"bob"));
        EXPECT_EQ(dlg.DoModal(nullptr, StyleHeadless), 0);
        EXPECT_FALSE(dlg.isAlive());
        EXPECT_TRUE(dlg.toName().empty());
    }
    CuShortMsgDlg dlg(CzString(u"alice"), CzString(u"owner"), 213, 0);
    ASSERT_TRUE(dlg.Create(nullptr, StyleHeadless));
    dlg.sendMessage(platform::window::MsgCommand, 1, 0);
    EXPECT_FALSE(dlg.isAlive()) << "a button click closes the modeless window";
}

TEST_F(ShortMsgDlgTest, DragsByItsOwnSurfaceOnly)
{
    using namespace platform::window;
    CuShortMsgDlg dlg(CzString(u"alice"), CzString(u"owner"), 213, 0);
    ASSERT_TRUE(dlg.Create(nullptr, StyleHeadless));
    ASSERT_NE(dlg.browser(), nullptr);
    WindowRect before = dlg.windowRect();
    // Below the page view: the dialog's own surface drags it.
    WindowSystem::routeMouse(dlg, MsgLButtonDown, 300, 480);
    // The pointer goes 20 right and 10 up from the press at (300, 480), and the window has to
    // follow by the same amounts.
    WindowSystem::routeMouse(dlg, MsgMouseMove, 320, 470);
    WindowSystem::routeMouse(dlg, MsgLButtonUp, 320, 470);
    // Over the page view: the view gets the press, nothing moves.
    WindowSystem::routeMouse(dlg, MsgLButtonDown, 100, 100);
    // Had the dialog taken this press, the move by 50 each way would show in the position compared
    // below.
    WindowSystem::routeMouse(dlg, MsgMouseMove, 150, 150);
    Message m;
    // Whatever the mouse input left in the queue is carried out before the position is compared.
    while (WindowSystem::peekMessage(m, true))
        WindowSystem::dispatchMessage(m);
    EXPECT_EQ(dlg.windowRect().left, before.left + 20);
    EXPECT_EQ(dlg.windowRect().top, before.top - 10);
    EXPECT_EQ(dlg.windowRect().width(), CuShortMsgDlg::kWidth);
    dlg.close();
}

// The modeless window (the tables' 短信) hears Enter and Escape through the
// thread's message loop, whichever of its windows has them; other keys, and
// keys of other windows, leave it open.
TEST_F(ShortMsgDlgTest, ModelessWindowClosesOnEnterOrEscapeFromTheLoop)
{
    using namespace platform::window;
    CuMessageLoop loop;
    // Registered before a dialog is created, since the application module is the only link here
    // between a dialog and the loop that is asked about keys below.
    CuAppModule::instance().addMessageLoop(&loop);
    struct Row {
        const char* name;
        uint32_t key;
        bool toPage; // else to another window of the program
        bool closes;
    };
    const Row rows[] = {
        {"Escape in the page", KeyEscape, true, true},
        {"Enter in the page", KeyReturn, true, true},
        {"a letter in the page", 'A', true, false},
        {"Escape in another window", KeyEscape, false, false},
    };
    Window other;
    ASSERT_TRUE(other.createTopLevel("table", {0, 0, 100, 100}, StyleHeadless));
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CuShortMsgDlg dlg(CzString(u"alice"), CzString(u"owner"), 213, 0);
        ASSERT_TRUE(dlg.Create(nullptr, StyleHeadless));
        ASSERT_NE(dlg.browser(), nullptr);
        // The window id alone tells whose key it is: the page view inside the dialog, or a
        // separate top-level window.
        Message key{r.toPage ? dlg.browser()->window().id() : other.id(), MsgKeyDown, r.key, 0, 0};
        // True means the key was used up by closing the dialog; false leaves it to be dispatched
        // as usual.
        EXPECT_EQ(loop.preTranslateMessage(key), r.closes);
        EXPECT_EQ(dlg.isAlive(), !r.closes);
        // Two of the rows leave the dialog open, so it is closed here and the check below holds
        // for every row.
        if (dlg.isAlive())
            dlg.close();
        // Closed, it is asked no more.
        Message again{other.id(), MsgKeyDown, KeyEscape, 0, 0};
        EXPECT_FALSE(loop.preTranslateMessage(again));
    }
    // The loop lives on this test's stack, so the module has to let go of it before the test
    // returns.
    CuAppModule::instance().removeMessageLoop();
}

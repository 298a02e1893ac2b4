// The Flash views and the record popups on the null device: the movie loaded
// from the packages, data handed over through the view's own temporary files,
// the movie's OK reaching its popup through the call bridge, closing, and the
// popups' system commands.

#include "platform/os/ProcessTempFolder.h"
#include "FlashTestPackage.h"

#include "platform/gfx/DeviceFactory.h"
#include "platform/movie/RecordTableMovie.h"
#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"
#include "toolkit/flash/CuAsProcessor.h"
#include "toolkit/flash/CuFlashCall.h"
#include "toolkit/flash/CuFlexView.h"
#include "toolkit/flash/CuHistoryRecordsView.h"
#include "toolkit/flash/CuPopupSysCommand.h"
#include "toolkit/flash/CuSetRecordListView.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <iterator>

using NzFoundation::CzString;
using namespace platform::window;
namespace fs = std::filesystem;

namespace {

// One player, one set and a sum, from which the history test expects two rows in the movie. The
// tests also compare the temporary file with this text byte for byte.
const char* kHistory = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<MJ>\n<players>\n<player>\n<nikename>"
                       "<![CDATA[甲]]></nikename>\n</player>\n</players>\n<sets>\n<set>\n<seq>第1局</seq>\n"
                       "<payoff>10</payoff>\n</set></sets>\n<sum>\n<seq>汇总</seq>\n<payoff>10</payoff>\n</sum>\n</MJ>";

// Notes the name of each callback in order, while args keeps the arguments of the latest onCall;
// the other two callbacks leave args as it was. With destroyOnOk set, the view is destroyed from
// inside its own callback.
class Calls : public CuAsProcessor {
public:
    void onCreationComplete(IuFlashView*, const CuArgumentList&) override { log.push_back("onCreationComplete"); }
    void onOk(IuFlashView* view, const CuArgumentList&) override
    {
        log.push_back("onOk");
        if (destroyOnOk)
            view->destroy();
    }
    void onCall(IuFlashView*, const CzString& name, const CuArgumentList& a) override
    {
        log.push_back(name.utf8());
        args = a;
    }
    std::vector<std::string> log;
    CuArgumentList args;
    bool destroyOnOk = false;
};

// Counts the OK and passes it on to the base class, whose handler is the one that hides the popup;
// without that call the popup would stay visible.
class OkHistory : public CuHistoryRecordsView {
public:
    int oks = 0;

protected:
    void onOk(IuFlashView* view, const CuArgumentList& args) override
    {
        ++oks;
        CuHistoryRecordsView::onOk(view, args);
    }
};

// Binary mode keeps line ends as they were written, so the result can be compared exactly. A file
// that cannot be opened reads as an empty string.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FlashViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The value is copied because a later setenv may invalidate the pointer from getenv. It is
        // saved before the first assertion, since TearDown runs even when SetUp fails and would
        // otherwise unset the caller's variable. An empty optional means the variable was not set,
        // which differs from set but empty.
        if (const char* tmp = std::getenv("TMPDIR"))
            savedTmpdir = tmp;
        ASSERT_TRUE(package.ok);
        platform::gfx::setBackend(platform::gfx::Backend::Null);
        // The rectangle holds edges, not sizes: the window is 1128 - 100 = 1028 wide, which the
        // popup's centring is checked against.
        ASSERT_TRUE(top.createTopLevel("table", {100, 50, 1128, 794}, StyleHeadless));
    }
    void TearDown() override
    {
        top.destroy();
        // A test may point TMPDIR elsewhere; later tests get the caller's back.
        if (savedTmpdir)
            setenv("TMPDIR", savedTmpdir->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    // Gives null when the view's movie is not a record table, so a caller must have loaded one
    // before using the result.
    static platform::movie::RecordTableMovie* records(IuFlashView* view)
    {
        return dynamic_cast<platform::movie::RecordTableMovie*>(view->movieHost().standIn());
    }
    static CuMovieView* movieView(IuFlashView* view) { return dynamic_cast<CuMovieView*>(view); }
    // Presses and releases at the centre of the movie's OK button. Both messages are sent, not
    // posted, so the handlers have run by the time this returns. The view may have been destroyed
    // by then, and nothing here touches it after the release.
    static void clickOk(IuFlashView* view)
    {
        platform::gfx::Rect ok = records(view)->okButton();
        intptr_t at = packPoint((ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2);
        view->getWindow()->sendMessage(MsgLButtonDown, MkLButton, at);
        view->getWindow()->sendMessage(MsgLButtonUp, 0, at);
    }

    // Declared before the window, so it is destroyed after it and the package folder outlasts the
    // window. It is built with the fixture, before SetUp runs.
    FlashTestPackage package;
    Window top;
    std::optional<std::string> savedTmpdir;
};

TEST_F(FlashViewTest, TheHistoryPopupHandsItsRecordsToTheMovie)
{
    OkHistory history;
    ASSERT_TRUE(history.create(&top));
    // The popup is centred across its parent: 100 + 514 - 328 = 286, where 328 is half its width
    // of 656. Its top is 0 even though the parent starts at 50.
    EXPECT_EQ(history.windowRect().left, 100 + 1028 / 2 - 328);
    EXPECT_EQ(history.windowRect().top, 0);
    EXPECT_EQ(history.windowRect().width(), 656);
    IuFlashView* flash = history.flashView();
    ASSERT_TRUE(flash && records(flash));

    // Before the movie reports creation the call waits; then it is made.
    CzString first(kHistory);
    // The message carries a pointer to a local string, which works because sendMessage returns
    // only after the handler has run. The result is already 1 although the movie has no data path
    // yet.
    EXPECT_EQ(history.sendMessage(CuHistoryRecordsView::kMsgCommand, 10, reinterpret_cast<intptr_t>(&first)), 1);
    EXPECT_EQ(records(flash)->dataPath(), "");
    movieView(flash)->advanceMovie(0);
    std::string firstPath = records(flash)->dataPath();
    ASSERT_FALSE(firstPath.empty());
    // rfind with position 0 can match only at the very start, so this checks that the file name
    // begins with "ZR".
    EXPECT_NE(fs::path(firstPath).filename().string().rfind("ZR", 0), std::string::npos);
    EXPECT_EQ(readFile(firstPath), kHistory);
    EXPECT_EQ(records(flash)->rows().size(), 2u);

    CzString second("<MJ><players/></MJ>");
    history.sendMessage(CuHistoryRecordsView::kMsgCommand, 10, reinterpret_cast<intptr_t>(&second));
    // New records go into a new file instead of over the first one, so the movie is given a
    // different path.
    EXPECT_NE(records(flash)->dataPath(), firstPath);
    EXPECT_EQ(readFile(records(flash)->dataPath()), "<MJ><players/></MJ>");

    // Empty records clear the movie's path without writing a file, so the count must stay as it
    // was.
    size_t files = movieView(flash)->tempFiles().size();
    CzString empty;
    history.sendMessage(CuHistoryRecordsView::kMsgCommand, 10, reinterpret_cast<intptr_t>(&empty));
    EXPECT_EQ(records(flash)->dataPath(), "");
    EXPECT_EQ(movieView(flash)->tempFiles().size(), files);

    // The movie's OK reaches the popup through the bridge and hides it.
    history.showWindow(ShowState::Normal);
    clickOk(flash);
    EXPECT_EQ(history.oks, 1);
    EXPECT_FALSE(history.isVisible());
}

TEST_F(FlashViewTest, TheSetResultPopupHidesOnOk)
{
    CuSetRecordListView result;
    ASSERT_TRUE(result.create(&top));
    result.showWindow(ShowState::Normal);
    // The movie reports its creation before the data is set, so here the call does not have to
    // wait as in the history test.
    movieView(result.flashView())->advanceMovie(0);
    EXPECT_TRUE(result.setData(CzString(kHistory)));
    clickOk(result.flashView());
    EXPECT_FALSE(result.isVisible());
}

TEST_F(FlashViewTest, AViewDeletesOnlyItsOwnTemporaryFiles)
{
    CuSetRecordListView one, two;
    ASSERT_TRUE(one.create(&top));
    ASSERT_TRUE(two.create(&top));
    for (CuRecordPopup* p : {static_cast<CuRecordPopup*>(&one), static_cast<CuRecordPopup*>(&two)}) {
        movieView(p->flashView())->advanceMovie(0);
        ASSERT_TRUE(p->setData(CzString(kHistory)));
    }
    // The lists are copied because the view that owns the first one is destroyed before its files
    // are looked up.
    std::vector<std::string> mine = movieView(one.flashView())->tempFiles();
    std::vector<std::string> theirs = movieView(two.flashView())->tempFiles();
    ASSERT_EQ(mine.size(), 2u); // the movie and the records
    ASSERT_EQ(theirs.size(), 2u);
    one.destroy();
    for (const std::string& f : mine)
        EXPECT_FALSE(fs::exists(f)) << f;
    for (const std::string& f : theirs)
        EXPECT_TRUE(fs::exists(f)) << f;
}

TEST_F(FlashViewTest, AFailedTemporaryWriteIsAFailure)
{
    CuSetRecordListView result;
    ASSERT_TRUE(result.create(&top));
    movieView(result.flashView())->advanceMovie(0);
    // The process's temporary folder gone (a cleaner took it): nothing can be written there.
    // It is moved aside rather than removed, so that it comes back as it was, owner lock and all.
    const std::string folder = platform::os::processTempFolder();
    // With an empty folder name the rename below would work on the wrong paths.
    ASSERT_FALSE(folder.empty());
    const std::string aside = folder + ".aside";
    ASSERT_EQ(std::rename(folder.c_str(), aside.c_str()), 0);
    // These checks are EXPECTs so that a failure still reaches the rename that puts the folder
    // back; the rest of the process depends on that folder.
    EXPECT_FALSE(result.setData(CzString(kHistory)));
    EXPECT_EQ(records(result.flashView())->dataPath(), "");
    EXPECT_TRUE(result.setData(CzString())); // no file is needed for no records
    ASSERT_EQ(std::rename(aside.c_str(), folder.c_str()), 0);
}

TEST_F(FlashViewTest, MovieCallsReachTheProcessorByName)
{
    Calls calls;
    IuFlashView* view = createFlexView();
    ASSERT_TRUE(view->create(&top, {0, 0, 300, 200}, &calls));
    // The package stores this movie as "/flex/common/HistoryRecords.swf"; the different case here
    // checks that the lookup ignores it.
    ASSERT_TRUE(view->loadMovie(CzString("/FLEX/common/historyrecords.swf")));
    movieView(view)->advanceMovie(0);
    EXPECT_EQ(calls.log, std::vector<std::string>{"onCreationComplete"});
    EXPECT_FALSE(movieView(view)->device().get()->presentParameters().composeWithAlpha); // opaque

    auto* flex = dynamic_cast<CuFlexView*>(view);
    // The command becomes the call's name and the second text its one string argument. That text
    // is not parsed as XML, so the angle brackets arrive as they are.
    flex->OnFSCommand(CzString("shake"), CzString("3 <times>"));
    ASSERT_EQ(calls.log.back(), "shake");
    ASSERT_EQ(calls.args.size(), 1u);
    EXPECT_EQ(calls.args[0].getString().utf8(), "3 <times>");

    // The leading null keeps its position, which puts the number at index 1.
    flex->OnFlashCall(CzString("<invoke name=\"pick\"><arguments><null/><number>2</number></arguments></invoke>"));
    ASSERT_EQ(calls.log.back(), "pick");
    ASSERT_EQ(calls.args.size(), 2u);
    EXPECT_EQ(calls.args[1].getInt(), 2);
    // A call without a name is dropped: the log stays at three entries, the creation, "shake" and
    // "pick".
    flex->OnFlashCall(CzString("<invoke><arguments/></invoke>"));
    EXPECT_EQ(calls.log.size(), 3u);

    // A processor that ends the view from onOk: the view goes once the call is done.
    calls.destroyOnOk = true;
    clickOk(view);
    EXPECT_EQ(calls.log.back(), "onOk");
    // The view is gone by now, so its end is checked through the parent's list of children and not
    // through the pointer.
    EXPECT_EQ(top.children().size(), 0u);
}

TEST_F(FlashViewTest, MissingMoviesAndClosing)
{
    IuFlashView* view = createFlexView();
    ASSERT_TRUE(view->create(&top, {0, 0, 100, 100}, nullptr));
    EXPECT_FALSE(view->loadMovie(CzString("/flex/common/none.swf")));
    // Calling into a view whose movie failed to load gives an empty value, and the view can still
    // load another movie afterwards.
    EXPECT_EQ(view->callFunction(CzString("setData"), {}).kind(), CuPrimitiveArg::kEmpty);
    ASSERT_TRUE(view->loadMovie(CzString("/flex/common/ZRSetResult.swf")));

    Window* w = view->getWindow();
    // With false the view is hidden and its movie stopped when the hide timer fires; with true the
    // close timer destroys it. The timer messages are sent by hand, so the test does not wait out
    // the 3000 ms.
    view->closeAfter(3000, false);
    w->sendMessage(MsgTimer, CuMovieView::kHideTimer);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(view->movieHost().isStopped());
    view->closeAfter(3000, false);
    w->sendMessage(MsgTimer, CuMovieView::kHideTimer);
    EXPECT_EQ(w->windowRect().left, -1000);
    EXPECT_EQ(w->windowRect().top, -1000);

    view->closeAfter(10, true);
    // Both w and view dangle after this message, which leaves the parent's list as the way to
    // check.
    w->sendMessage(MsgTimer, CuMovieView::kCloseTimer); // the view deletes itself
    EXPECT_TRUE(top.children().empty());
}

TEST_F(FlashViewTest, TheTransparentViewPlaysAnEffectOnTopAndTakesNoCalls)
{
    Window below;
    ASSERT_TRUE(below.createChild(top, {0, 0, 400, 300}));
    IuFlashView* view = createFlashTransparentView();
    ASSERT_TRUE(view->create(&top, {}, nullptr));
    view->move(50, 40);
    view->resize(200, 150);
    EXPECT_EQ(view->getWindow()->windowRect().left, 50);
    EXPECT_EQ(view->getWindow()->windowRect().width(), 200);
    // Puts the other child on top first, so that the view being last in the list, the topmost
    // place, has to come from loading the movie.
    below.bringToTop();
    ASSERT_TRUE(view->loadMovie(CzString("/flex/fx/burst.swf")));
    EXPECT_EQ(top.children().back(), view->getWindow());
    EXPECT_TRUE(view->movieHost().isTransparent());
    // Laid over the table by its alpha, also after the resize's reset.
    EXPECT_TRUE(movieView(view)->device().get()->presentParameters().composeWithAlpha);
    // The movie is loaded after the resize and has to take the window's current width.
    EXPECT_EQ(view->movieHost().standIn()->width(), 200);
    movieView(view)->advanceMovie(0);
    // The package makes this effect with 400, and an advance of 500 must leave it finished.
    movieView(view)->advanceMovie(500);
    EXPECT_TRUE(view->movieHost().standIn()->finished());
    view->destroy();
}

TEST_F(FlashViewTest, PopupSystemCommandsMinimiseAndRestoreInPlace)
{
    CuSetRecordListView result;
    ASSERT_TRUE(result.create(&top));
    result.showWindow(ShowState::Normal);
    WindowRect before = result.windowRect();
    // The rows depend on their order, as each starts in the state the one before left: normal,
    // minimised, normal, minimised, normal. A close request toggles between the two and never
    // destroys the popup. The extra 2 on the Alt+Space command stands in the low four bits, which
    // Windows keeps for itself, so the handler has to ignore them when it compares.
    struct Row {
        const char* name;
        uint32_t msg, command;
        ShowState after;
    } rows[] = {
        {"close box", MsgClose, 0, ShowState::Minimized},
        {"maximise restores", kMsgSysCommand, kScMaximize, ShowState::Normal},
        {"Alt+Space minimises", kMsgSysCommand, kScKeyMenu | 2, ShowState::Minimized},
        {"close box on a minimised popup restores", kMsgSysCommand, kScClose, ShowState::Normal},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        result.sendMessage(r.msg, r.command, 0);
        EXPECT_TRUE(result.isAlive());
        EXPECT_EQ(result.showState(), r.after);
        EXPECT_EQ(result.windowRect().left, before.left);
        EXPECT_EQ(result.windowRect().top, before.top);
    }
}

}

// The movie's clock (timer 100) runs only while the movie needs time to pass:
// a still movie wakes its program no more.
TEST_F(FlashViewTest, AMovieTimerRunsOnlyWhileTheMovieCountsOrAnimates)
{
    Calls calls;
    IuFlashView* view = createFlexView();
    CzString movie("/flex/common/clock.swf");
    ASSERT_TRUE(view->create(&top, {0, 0, 87, 54}, &calls, &movie));
    const WindowId id = view->getWindow()->id();
    // Runs the loop for ms; the number of movie timer messages the view got.
    auto pump = [&](int ms) {
        int timers = 0;
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            Message m;
            if (!WindowSystem::peekMessage(m, true)) {
                WindowSystem::waitMessage(5);
                continue;
            }
            if (m.window == id && m.id == MsgTimer && m.wParam == CuMovieView::kMovieTimer)
                ++timers;
            WindowSystem::dispatchMessage(m);
        }
        return timers;
    };
    EXPECT_GE(pump(200), 1) << "the advance that reports the creation";
    EXPECT_EQ(calls.log, std::vector<std::string>{"onCreationComplete"});
    EXPECT_EQ(pump(400), 0) << "a clock that does not count";

    CuArgumentList seconds;
    appendArgument(seconds, CuPrimitiveArg::makeInt(1));
    view->callFunction(CzString("setTimer"), seconds);
    // 1300 ms leaves room for the one-second count to run out and for "timerEnd" to arrive. A
    // fixed 50 ms timer would give about 1300 / 50 = 26 messages in that time, well above the
    // limit of 4.
    int counting = pump(1300);
    EXPECT_GE(counting, 1);
    EXPECT_LE(counting, 4) << "a counting clock wakes when its second changes, not every 50 ms";
    EXPECT_EQ(calls.log.back(), "timerEnd");
    EXPECT_EQ(pump(400), 0) << "a clock that ran out";
    view->destroy();
}

/*
 * Plays a script against the lobby's views, one try of one step for each tick(). The steps come
 * from the environment, and tick() splits the current one into verb and argument and hands it to
 * run(), which acts or looks at the views and says whether the step is done. A step that is not
 * done is tried again on the next tick, until it fails or its time is up. What has to outlast a
 * tick is kept in members: the phase of a seat press, the commands heard through the hook of
 * attach(), and whether the close was posted. Verbs unknown to run() go on to the input, pane and
 * periphery steps.
 */
#include "CuTestScript.h"

#include "atrium/app/CMainFrame.h"
#include "atrium/app/CuCityView.h"
#include "atrium/app/CuLoginDlg.h"
#include "atrium/app/CuMJRoomView.h"
#include "CuInputScript.h"
#include "CuPaneScript.h"
#include "ScriptedInput.h"
#include "atrium/room/CuDxInput.h"
#include "platform/movie/CityMapMovie.h"
#include "atrium/core/CuLobbyCore.h"
#include "foundation/core/Utf8.h"
#include "platform/controls/ComboDropList.h"
#include "platform/gfx/WindowPresent.h"
#include "platform/window/WindowSystem.h"
#include "toolkit/CuD3dView.h"
#include "toolkit/flash/CuMovieView.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

using namespace platform::window;

namespace {

// A step may wait on the other programs and servers of the run; on a loaded
// machine that takes long, and only a step that never comes should fail.
constexpr uint32_t kStepMs = 120000;

// Writes a binary PPM: a text header, then three bytes a pixel. False when the file can't be
// opened, the write falls short or closing fails.
bool writePicture(const std::string& path, const std::vector<uint32_t>& argb, uint32_t w, uint32_t h)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    std::fprintf(f, "P6\n%u %u\n255\n", w, h);
    std::vector<unsigned char> row;
    for (uint32_t p : argb) {
        // The alpha byte is dropped, as P6 has no place for it: 0xFF102030 becomes 10 20 30.
        row.push_back(static_cast<unsigned char>(p >> 16));
        row.push_back(static_cast<unsigned char>(p >> 8));
        row.push_back(static_cast<unsigned char>(p));
    }
    bool ok = std::fwrite(row.data(), 1, row.size(), f) == row.size();
    // Buffered bytes may reach the file only on closing, so fclose() counts for success too; it is
    // called first so that the file is closed even after a short write.
    return std::fclose(f) == 0 && ok;
}

// Nothing shown in the window waits to be drawn or moves by itself: what it
// shows was presented after its last change.
bool isStill(Window& window)
{
    // A hidden window counts as still together with its children, which are not looked at: nothing
    // of them shows in the picture.
    if (!window.isVisible())
        return true;
    if (window.isInvalid())
        return false;
    if (auto* view = dynamic_cast<CuD3dView*>(&window); view && view->needsDrawing())
        return false;
    if (auto* movie = dynamic_cast<CuMovieView*>(&window); movie && movie->movieHost().needsDraw())
        return false;
    for (Window* child : window.children())
        if (!isStill(*child))
            return false;
    return true;
}

}

// False leaves the step to be tried on the next tick, so a shot waits for stillness without
// blocking the message loop that does the drawing. The file is written last, once every picture
// needed is composed.
bool CuTestScript::writeShot(Window& window, const std::string& path, const std::vector<Window*>& owned)
{
    std::vector<uint32_t> argb;
    uint32_t w = 0, h = 0;
    if (!isStill(window) || !platform::gfx::composedFrame(window, argb, w, h))
        return false;
    // The shown windows it owns over it where they lie on the screen, as
    // they stay above it.
    const WindowRect at = window.windowRect();
    for (Window* above : owned) {
        // The list holds candidates only: a pane that is gone, has another owner or is not shown
        // normally is left out and doesn't hold up the shot. isAlive() is asked before anything
        // else of the window.
        if (!above->isAlive() || above->owner() != &window || above->showState() != ShowState::Normal)
            continue;
        std::vector<uint32_t> pixels;
        uint32_t ow = 0, oh = 0;
        // One owned window still in motion puts off the whole picture, so that frame and panes
        // show the same settled state.
        if (!isStill(*above) || !platform::gfx::composedFrame(*above, pixels, ow, oh))
            return false;
        const WindowRect r = above->windowRect();
        for (uint32_t y = 0; y < oh; ++y)
            for (uint32_t x = 0; x < ow; ++x) {
                // Signed 64-bit offsets, since a pane may start left of or above the window. With
                // the window's left at 100 and the pane's at 90, x 0 gives -10 and is skipped, and
                // x 10 lands in column 0. In 32 bits the unsigned x would turn the negative sum
                // into a huge number.
                const int64_t tx = int64_t(r.left - at.left) + x, ty = int64_t(r.top - at.top) + y;
                if (tx >= 0 && ty >= 0 && tx < int64_t(w) && ty < int64_t(h))
                    argb[size_t(ty) * w + size_t(tx)] = pixels[size_t(y) * ow + x];
            }
    }
    return writePicture(path, argb, w, h);
}

// Splits at ';' and drops empty steps, so "click login; quit;" gives "click login" and "quit".
// Leading spaces go, trailing ones stay part of the argument. An unset variable gives no steps.
std::vector<std::string> CuTestScript::stepsFromEnvironment()
{
    std::vector<std::string> steps;
    const char* text = std::getenv("ATRIUM_TEST_SCRIPT");
    if (!text)
        return steps;
    std::string all = text;
    for (size_t start = 0; start <= all.size();) {
        size_t end = all.find(';', start);
        // npos has to become the size here: npos + 1 would wrap to 0 and the loop would start over
        // for ever.
        if (end == std::string::npos)
            end = all.size();
        std::string step = all.substr(start, end - start);
        while (!step.empty() && step.front() == ' ')
            step.erase(step.begin());
        if (!step.empty())
            steps.push_back(step);
        start = end + 1;
    }
    return steps;
}

CuTestScript::CuTestScript(std::vector<std::string> steps) : m_steps(std::move(steps)) {}

// The hook holds this, so the script has to outlive the core's use of it. Names from the pipe are
// gathered from now on, whichever step is running, for wait-pipe to look up later.
void CuTestScript::attach(CuLobbyCore& core)
{
    core.onCommandHook = [this](NzMessaging::CzCommand& command, bool fromPipe) {
        if (fromPipe)
            m_pipeCommands.push_back(command.getClassName());
        else if (std::string(command.getClassName()) == "CmSrvInfo") // a seat's answer, taken
            std::fprintf(stderr, "atrium script: answer to a seat taken\n");
    };
}

// Makes at most one try of one step and returns, so the program's messages are handled between
// tries. Moving on clears m_started, which gives the next step a clock of its own.
CuTestScript::Result CuTestScript::tick(CMainFrame& frame)
{
    if (!active())
        return Finished;
    // The clock starts at the step's first try, not when the step before it ended; the sleep verb
    // and the time limit both count from here.
    if (!m_started) {
        m_started = true;
        m_stepStart = WindowSystem::tickCount();
    }
    const std::string& step = m_steps[m_next];
    // Only the first blank splits: "resize 800 600" gives the verb "resize" and the argument "800
    // 600". Without a blank the whole step is the verb and the argument is empty.
    const size_t blank = step.find(' ');
    const std::string verb = step.substr(0, blank);
    const std::string arg = blank == std::string::npos ? std::string() : step.substr(blank + 1);
    bool failed = false;
    if (run(frame, verb, arg, failed)) {
        std::fprintf(stderr, "atrium script: %s done (%u ms)\n", verb.c_str(), WindowSystem::tickCount() - m_stepStart);
        ++m_next;
        m_started = false;
        return active() ? Running : Finished;
    }
    // The time is looked at only after run() said no, so a step that succeeds on a late tick still
    // counts as done.
    if (failed || WindowSystem::tickCount() - m_stepStart > kStepMs) {
        std::fprintf(stderr, "atrium script: step \"%s\" failed\n", verb.c_str());
        return Failed;
    }
    return Running;
}

// One press takes several ticks, because the room has to draw and react in between; m_sitPhase
// remembers how far it got. False without failed means the phase goes on at the next tick.
bool CuTestScript::sitThroughRoom(CuMJRoomView& room, uint32_t n, bool& failed)
{
    // Chairs are numbered through all tables, with the first table's chair count taken for each:
    // at four chairs a table, n 9 is chair 1 of table 2. A count of zero would otherwise divide by
    // zero.
    const uint32_t perTable = room.tableSet(0).chairCount();
    const size_t table = perTable ? n / perTable : 0;
    const uint32_t chair = perTable ? n % perTable : 0;
    if (table >= room.tableCount()) {
        failed = true;
        return false;
    }
    if (!m_input) {
        // From here on the room reads this hand instead of the real mouse.
        auto input = std::make_unique<ScriptedInput>();
        // The plain pointer is taken before the move, which empties input; the device belongs to
        // the room's wrapper from then on. It is set up once, and later sit steps use the same
        // hand.
        m_input = input.get();
        CuDxInput::instance(room).setDevice(std::move(input));
    }
    const int64_t chairId = room.tableSet(table).chairLocationId(chair);
    switch (m_sitPhase) {
    case 0: // bring the table to the middle of the view
        // A camera still flying in, or a chair without an id yet, is waited for; the id has to be
        // non-negative before the casts below.
        if (room.isFlyingIn() || chairId < 0)
            return false;
        room.focusTable(static_cast<uint32_t>(chairId));
        m_sitPhase = 1;
        return false;
    case 1: { // once drawn, press where the chair shows
        // Focusing turns the view, so the chair's point is taken only after the room has drawn
        // itself again.
        if (room.needsDrawing())
            return false;
        int32_t x = 0, y = 0;
        int pickedTable = -1, pickedChair = -1;
        // The point is picked back as a check: if another chair, or none, lies under it, the press
        // would ask for the wrong seat. That fails at once, as waiting wouldn't move the chair.
        if (!room.chairScreenPoint(table, chair, x, y) || !room.pickChair(x, y, pickedTable, pickedChair)
            || pickedTable != static_cast<int>(table) || pickedChair != static_cast<int>(chair)) {
            std::fprintf(stderr, "atrium script: chair %u is not under its point (%d, %d)\n", n, x, y);
            failed = true;
            return false;
        }
        // The cursor goes first so that the press is read at the chair. The button stays down
        // until a later tick has seen the room react.
        m_input->moveTo(x, y);
        m_input->setButton(0, true);
        room.onInput();
        m_sitPhase = 2;
        return false;
    }
    default: // the press asked for the seat: let go
        // Either state will do: the request may still be pending, or the seat may already have
        // been granted between two ticks.
        if (room.pendingChair() != static_cast<uint32_t>(chairId) && room.ownChair() != static_cast<uint32_t>(chairId))
            return false;
        m_input->setButton(0, false);
        room.onInput();
        // Back to the start, so that a later sit step begins with its own table.
        m_sitPhase = 0;
        return true;
    }
}

// Called again on each tick until it returns true, so whatever stands before a "return false" may
// happen several times. Setting failed ends the script instead of waiting.
bool CuTestScript::run(CMainFrame& frame, const std::string& verb, const std::string& arg, bool& failed)
{
    if (verb == "name") {
        frame.loginView().nameBox().setText(NzFoundation::utf8ToUtf16(arg));
        return true;
    }
    if (verb == "password") {
        frame.loginView().passwordBox().setText(NzFoundation::utf8ToUtf16(arg));
        return true;
    }
    if (verb == "click") {
        if (arg != "login" || !frame.loginView().loginButton().isEnabled())
            return false;
        frame.loginView().loginButton().click();
        return true;
    }
    if (verb == "remember") {
        frame.loginView().rememberBox().setChecked(arg == "1");
        return true;
    }
    if (verb == "pick") {
        // As the player does it: open the list and press the name's row.
        auto& names = frame.loginView().nameBox();
        const int32_t row = names.findStringExact(NzFoundation::utf8ToUtf16(arg));
        // A name missing from the list fails right away, as the step doesn't wait for the list to
        // fill.
        failed = row < 0;
        if (failed)
            return false;
        names.showDropDown(true);
        auto* list = names.dropList();
        // The middle of the row, counted from the first visible one: row 3 with row 1 on top and
        // rows 16 high gives 1 + 2 * 16 + 8 = 41.
        const int32_t y = 1 + (row - list->firstVisibleRow()) * list->rowHeight() + list->rowHeight() / 2;
        list->sendMessage(MsgLButtonDown, MkLButton, packPoint(8, y));
        return true;
    }
    if (verb == "key") {
        Window* focus = WindowSystem::focus();
        failed = focus == nullptr || (arg != "return" && arg != "escape");
        if (!failed)
            focus->sendMessage(MsgKeyDown, arg == "return" ? KeyReturn : KeyEscape, 0);
        return !failed;
    }
    if (verb == "wait-view")
        return frame.currentViewId() == static_cast<uint32_t>(std::atoi(arg.c_str()));
    if (verb == "wait-login-page")
        return frame.loginView().pageSettled();
    if (verb == "wait-login-ready")
        return !frame.loginView().isWaiting() && frame.loginView().loginButton().isEnabled();
    // The click is repeated on each try until a quarter is open and has rows, so the step also
    // waits for the map's list to be filled.
    if (verb == "map") // a quarter of the city map clicked: its list shows
        return frame.cityView().clickFamilyOnMap(NzFoundation::utf8ToUtf16(arg))
            && frame.cityView().cityMap()->openQuarter() >= 0 && !frame.cityView().cityMap()->rows().empty();
    if (verb == "room") // clicked on the city map once the map lists it
        return frame.cityView().clickRoomOnMap(static_cast<uint32_t>(std::atoi(arg.c_str())));
    if (verb == "sit")
        return sitThroughRoom(frame.roomView(), static_cast<uint32_t>(std::atoi(arg.c_str())), failed);
    if (verb == "quick-join")
        return frame.quickJoin();
    if (verb == "leave-room") {
        frame.onRoomState(CMainFrame::kRoomStateLeft);
        return frame.currentViewId() == IuMainFrm::CityView;
    }
    if (verb == "wait-game")
        return frame.roomView().gameStarted();
    // Names are never taken out of the list: a command that came before this step counts, and one
    // command satisfies every later wait for its class.
    if (verb == "wait-pipe") {
        for (const std::string& name : m_pipeCommands)
            if (name == arg)
                return true;
        return false;
    }
    if (verb == "resize") { // as the player drags the frame's corner
        // atoi stops at the blank, so "800 600" gives 800 here, and 600 is read from behind the
        // blank. The corner is set from the frame's present place.
        const int32_t w = std::atoi(arg.c_str());
        const size_t blank = arg.find(' ');
        const int32_t h = blank == std::string::npos ? 0 : std::atoi(arg.c_str() + blank + 1);
        const WindowRect r = frame.windowRect();
        frame.setWindowPos({r.left, r.top, r.left + w, r.top + h}, PosNoMove);
        return true;
    }
    if (verb == "shot") // the room's panes over the frame
        return writeShot(frame, arg, {&frame.roomView().listPane(), &frame.roomView().chatFrame()});
    if (verb == "wait-file") // another program of the run wrote it
        return std::filesystem::exists(arg);
    // Compares the time on each tick rather than sleeping, so the lobby goes on handling its
    // messages meanwhile.
    if (verb == "sleep")
        return WindowSystem::tickCount() - m_stepStart >= static_cast<uint32_t>(std::atoi(arg.c_str()));
    if (verb == "quit") {
        // A logged-in player leaves through the exit lottery.
        bool known = false;
        // Looked at before the close is posted, so a lottery that is already open is simply
        // answered. Until its button can be pressed this returns false and is tried again.
        if (frame.exitLottery())
            return runPeriphery(frame, "lottery", "ok", failed, known);
        // Without this flag every tick spent waiting for the lottery would post another close.
        if (!m_closePosted) {
            m_closePosted = true;
            frame.postMessage(MsgClose);
        }
        return false; // until the lottery shows, or the program ends
    }
    // Each group of verbs is asked in turn and reports whether the verb was its own; only then
    // does its answer count. The order decides which group gets a verb that two of them know.
    bool handled = false;
    const bool inputDone = runInputStep(frame, verb, arg, failed, handled);
    if (handled)
        return inputDone;
    const bool paneDone = runPaneStep(frame, verb, arg, failed, handled);
    if (handled)
        return paneDone;
    bool known = false;
    const bool done = runPeriphery(frame, verb, arg, failed, known);
    // A verb that no group knows fails at once, so a misspelt step doesn't use up the whole time
    // limit.
    failed = failed || !known;
    return done;
}

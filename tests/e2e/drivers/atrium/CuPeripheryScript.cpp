// The scripted player's verbs for the lobby's periphery: the match room, the
// system-message pane and the exit lottery (see CuTestScript.h).
#include "CuTestScript.h"

#include "atrium/app/CMainFrame.h"
#include "atrium/app/CuExitLotteryDlg.h"
#include "atrium/app/CuMJMatchRoomView.h"
#include "atrium/app/CuSysMsgView.h"
#include "foundation/core/Utf8.h"
#include "platform/movie/MatchRoomMovie.h"
#include "platform/movie/MovieHost.h"
#include "platform/movie/SlotsLotteryMovie.h"
#include "platform/window/WindowSystem.h"
#include "toolkit/flash/IuFlashView.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace platform::window;
namespace movie = platform::movie;

namespace {

// Presses a stand-in's button as the player's mouse would; false when it has none making that call.
bool pressButton(movie::MovieHost& host, const movie::MovieButtons& buttons, const std::string& call)
{
    // The first button that makes this call and is enabled takes the press; a disabled one is
    // passed over, so a caller can try again on a later tick.
    for (const movie::MovieButtons::Button& b : buttons.buttons())
        if (b.call == call && b.enabled) {
            // The middle of the button: one from left 10 to right 30 is pressed at x 20. Press and
            // release go to the same point, so they make one click.
            const int32_t x = (b.rect.left + b.rect.right) / 2, y = (b.rect.top + b.rect.bottom) / 2;
            host.mouse(MsgLButtonDown, x, y);
            host.mouse(MsgLButtonUp, x, y);
            return true;
        }
    return false;
}

}

// known starts true and is cleared only when no verb matched. False with known still true
// therefore means "not yet", and tick() asks again, while run() turns a cleared known into a
// failed step.
bool CuTestScript::runPeriphery(CMainFrame& frame, const std::string& verb, const std::string& arg, bool& failed,
                                bool& known)
{
    known = true;
    CuMJMatchRoomView& match = frame.matchRoomView();
    if (verb == "match-enter" || verb == "match-right") {
        movie::MatchRoomMovie* m = match.movie();
        // The view can be current before its movie is there or ready, so each of these is waited
        // for before a button is sought.
        if (frame.currentViewId() != IuMainFrm::MatchRoomView || !m || !match.movieView()->movieHost().isReady())
            return false;
        return pressButton(match.movieView()->movieHost(), m->buttons(),
                           verb == "match-enter" ? "onEnterMatch" : "onSetingMatch");
    }
    if (verb == "wait-match-stage") { // one stage, or several as "2|3"
        movie::MatchRoomMovie* m = match.movie();
        if (!m || !m->player().present)
            return false;
        // With "2|3" the passes read "2" and then "3"; the last one ends at the text's size, which
        // puts start past it and stops the loop.
        for (size_t start = 0; start <= arg.size();) {
            const size_t bar = std::min(arg.find('|', start), arg.size());
            if (m->player().stage == std::atoi(arg.substr(start, bar - start).c_str())) {
                std::fprintf(stderr, "atrium script: match stage %d\n", m->player().stage);
                return true;
            }
            start = bar + 1;
        }
        return false;
    }
    if (verb == "wait-match-seat")
        return match.gameStarted();
    if (verb == "wait-sysmsg") {
        CuSysMsgView& pane = frame.sysMsgView();
        if (!pane.isVisible())
            return false;
        for (const std::u16string& text : pane.messages())
            if (NzFoundation::utf16ToUtf8(text).find(arg) != std::string::npos)
                return true;
        return false;
    }
    if (verb == "close") {
        // The step is done once the message is posted; what the close leads to needs a waiting
        // step of its own, such as wait-lottery.
        frame.postMessage(MsgClose);
        return true;
    }
    if (verb == "about") { // the frame's About box, asked as its menu asks it
        frame.postMessage(MsgCommand, CMainFrame::kCommandAbout);
        return true;
    }
    CuExitLotteryDlg* lottery = frame.exitLottery();
    auto* slots = lottery && lottery->movieView()
        ? dynamic_cast<movie::SlotsLotteryMovie*>(lottery->movieView()->movieHost().standIn())
        : nullptr;
    if (verb == "wait-lottery")
        return slots && slots->hasMachine();
    if (verb == "lottery") {
        // A wrong answer word fails at once, whereas a lottery that is not there yet only keeps
        // the step waiting.
        failed = arg != "ok" && arg != "cancel";
        return slots && !failed
            && pressButton(lottery->movieView()->movieHost(), slots->buttons(), arg == "ok" ? "onOk" : "onCancel");
    }
    if (verb == "shot-sysmsg")
        return writeShot(frame.sysMsgView(), arg);
    if (verb == "shot-lottery")
        return lottery && writeShot(*lottery, arg);
    known = false;
    return false;
}

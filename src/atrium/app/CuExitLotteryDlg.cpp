#include "atrium/app/CuExitLotteryDlg.h"

#include "platform/window/WindowSystem.h"
#include "platform/window/WmFunctions.h"
#include "toolkit/IuPackageMgr.h"
#include "toolkit/flash/IuFlashView.h"

#include <utility>

using NzFoundation::CzString;
using namespace platform::window;
using platform::controls::CaptionBand;

CuExitLotteryDlg::~CuExitLotteryDlg() { close(); }

void CuExitLotteryDlg::close()
{
    m_hold.release();
    if (m_movie) {
        m_movie->destroy();
        m_movie = nullptr;
    }
    m_caption.destroy();
    if (isAlive())
        destroy();
}

bool CuExitLotteryDlg::open(uint32_t style, Done done, Window* owner)
{
    close();
    m_done = std::move(done);
    m_ending = false;
    const WindowRect desk = WindowSystem::desktopRect();
    const int32_t x = desk.left + (desk.width() - kWidth) / 2, y = desk.top + (desk.height() - kHeight) / 2;
    // Untitled: its name stays empty rather than taking the lobby's.
    // A tool window, off the taskbar as the lobby's panes are.
    if (!createTopLevel("", {x, y, x + kWidth, y + kHeight}, style | StyleHidden | StyleUntitled | StyleTool, owner))
        return false;
    // No close box: only the movie's two buttons end it. The window manager
    // is told before it first sees the window, and so draws no caption: the
    // lottery draws its own, which moves it when dragged, and the movie
    // stands below it (the window's bottom cuts the movie's last rows).
    offerWmFunctions(*this, WmMove);
    m_caption.create(*this, {0, 0, kWidth, CaptionBand::kHeight}, 0xFFFF);
    m_movie = createFlexView();
    const CzString movie(kMovie);
    m_movie->create(this, {0, CaptionBand::kHeight, kMovieWidth, CaptionBand::kHeight + kHeight}, this, &movie);
    // Modal: the lobby's windows take no input until it ends. Held before it
    // shows, so that over a box still up it is the one in front.
    m_hold.hold(*this);
    showWindow(ShowState::Normal);
    bringToTop();
    return true;
}

void CuExitLotteryDlg::onCreationComplete(IuFlashView* view, const CuArgumentList&)
{
    if (!view)
        return;
    view->callFunction(CzString(u"setLoginName"), {CuPrimitiveArg::makeString(CzString(m_loginName))});
    // A missing machine still gets the call, with an empty path.
    CzString machine;
    if (IuPackageMgr* packages = getPackageMgr())
        machine = packages->extractToTempFile(CzString(kMachine));
    view->callFunction(CzString(u"setSlotsSwfUrl"),
                       {CuPrimitiveArg::makeString(machine), CuPrimitiveArg::makeInt(static_cast<int32_t>(m_minutes))});
}

void CuExitLotteryDlg::onOk(IuFlashView*, const CuArgumentList&) { end(Leave); }

void CuExitLotteryDlg::onCancel(IuFlashView*, const CuArgumentList&) { end(Stay); }

void CuExitLotteryDlg::onCall(IuFlashView*, const CzString& name, const CuArgumentList&)
{
    if (name.text() == u"onShowRules") {
        WindowRect r = windowRect();
        setWindowPos({r.left, r.top, r.left + kWidth, r.top + kHeight});
    }
    // "setIsPlayedFlag" is taken and changes nothing here.
}

void CuExitLotteryDlg::end(int32_t result)
{
    // The movie's call is still running: the window goes once it returned.
    if (m_ending)
        return;
    m_ending = true;
    postMessage(kEndMessage, static_cast<uintptr_t>(result));
}

intptr_t CuExitLotteryDlg::handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled)
{
    switch (msg) {
    case kEndMessage: {
        handled = true;
        Done done = std::move(m_done);
        close();
        if (done)
            done(static_cast<int32_t>(wParam));
        return 0;
    }
    case MsgRButtonDown:
    case MsgClose: // offered no close: the movie's two buttons end it
        handled = true;
        return 0;
    default:
        return CuControlView::handleMessage(msg, wParam, lParam, handled);
    }
}

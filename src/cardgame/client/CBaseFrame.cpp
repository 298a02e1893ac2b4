/*
 * Runs a card client from its arguments to the exit code, around one top-level window that owns
 * the game's view. cardClientMain registers the commands and joins the arguments into one line;
 * runCardClient then builds loop and frame, hands the lobby pipe and login name to the view's
 * side, and runs the loop. The view is entered in that loop as message filter and frame-move
 * handler, and is taken out again when the window is destroyed. Closing, session end and the
 * destroy request all end in destroy(), whose message posts the quit that ends the loop.
 */
#include "cardgame/client/CBaseFrame.h"

#include "platform/os/TerminationSignal.h"

#include "cardgame/client/CardFrameMessages.h"
#include "cardgame/commands/CardGameCommands.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/core/CzString.h"
#include "foundation/messaging/CzCommand.h"
#include "foundation/messaging/CzPipeChannel.h"
#include "foundation/xml/AtriumConfig.h"
#include "platform/controls/MessageBox.h"
#include "platform/gfx/DeviceFactory.h"
#include "platform/ui/WindowResize.h"
#include "platform/window/WindowSystem.h"
#include "toolkit/CuAppModule.h"
#include "toolkit/CuMessageLoop.h"
#include "toolkit/IuPackageMgr.h"
#include "toolkit/web/CommunityConfig.h"

#include <atomic>
#include <csignal>
#include <cstdio>

using namespace platform::window;

namespace cardgame {

CBaseFrame::CBaseFrame(std::unique_ptr<CBaseView> view, const CardGameParams& params)
    : m_view(std::move(view)), m_params(params)
{
}

CBaseFrame::~CBaseFrame()
{
    // Both windows go here, while m_view and this class's handleMessage still exist; by the time
    // the base destructor runs, neither is left to do the clean-up.
    if (m_view && m_view->isAlive())
        m_view->destroy();
    if (isAlive())
        destroy();
}

WindowRect CBaseFrame::frameRect(int32_t cx)
{
    // A desktop 1920 wide gives left 960 - 514 = 446 and right 1474. One narrower than kWidth
    // gives a negative left: 800 gives -114.
    return {cx / 2 - kWidth / 2, 0, cx / 2 + kWidth / 2, kHeight};
}

bool CBaseFrame::create(const std::string& title, uint32_t style)
{
    WindowRect desk = WindowSystem::desktopRect();
    if (!createTopLevel(title, frameRect(desk.width()), style))
        return false;
    // Not resizable; should it ever be, the table still needs its full size.
    setWindowResizable(*this, false, kWidth, kHeight);
    if (!m_view) {
        // Still counts as created, so a caller has to check view() before using it, as
        // runCardClient does.
        platform::controls::MessageBox::show(this, u"需要先定义m_pView", u"");
        return true;
    }
    m_view->setFrame(this);
    m_view->CreateMainDialog();
    if (!m_view->create(*this, clientRect()))
        return false;
    m_view->hideChatPane();
    if (CuMessageLoop* loop = CuAppModule::instance().getMessageLoop()) {
        loop->setFrameRate(m_params.frameRate);
        loop->addMessageFilter(m_view.get());
        loop->addFrameMoveHandler(m_view.get());
        // Set only once the loop holds raw pointers to the view; a create() that failed earlier
        // leaves nothing to take back.
        m_registered = true;
    }
    fitView();
    return true;
}

void CBaseFrame::fitView()
{
    if (m_view && m_view->isAlive())
        m_view->setWindowPos(clientRect(), PosNoMove);
}

intptr_t CBaseFrame::handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled)
{
    switch (msg) {
    case MsgDestroy:
        // The loop doesn't own the view, so its pointers are withdrawn before the view can be
        // freed. Clearing the flag afterwards keeps this from being done twice.
        if (m_registered)
            if (CuMessageLoop* loop = CuAppModule::instance().getMessageLoop()) {
                loop->removeMessageFilter(m_view.get());
                loop->removeFrameMoveHandler(m_view.get());
            }
        m_registered = false;
        // The table's own windows outlive the frame they belong to: they go now.
        if (CBaseDialog* table = m_view ? m_view->mainDialog() : nullptr)
            table->closeTablePopups();
        if (m_view)
            m_view->closeMainDialog();
        WindowSystem::postQuitMessage(0);
        handled = true;
        return 0;
    case MsgWindowPosChanged:
        fitView();
        handled = true;
        return 0;
    case MsgClose: {
        CBaseDialog* table = m_view ? m_view->mainDialog() : nullptr;
        handled = true;
        // Only a running hand brings up the question; a refusal returns before destroy(), so frame
        // and table stay as they were.
        if (table && table->gameRunning == 1 && !table->confirmQuit()) {
            table->notifyQuitDeclined();
            return 0;
        }
        // Has to come before destroy(), because the destroy message closes the main dialog.
        if (table)
            table->leaveForGood();
        destroy();
        return 0;
    }
    // Neither asks the player nor calls leaveForGood(), unlike the close and the session end.
    case kMsgDestroyFrame:
        handled = true;
        destroy();
        return 0;
    case MsgEndSession: {
        // Ends without asking; a running hand is left as the quit leaves it.
        handled = true;
        if (CBaseDialog* table = m_view ? m_view->mainDialog() : nullptr)
            table->leaveForGood();
        destroy();
        return 0;
    }
    case kMsgChannelReady:
        handled = true;
        return 0;
    default:
        break;
    }
    (void)wParam, (void)lParam;
    handled = false;
    return 0;
}

CardCommandLine parseCardCommandLine(const std::u16string& line)
{
    CardCommandLine out;
    size_t blank = line.find(u' ');
    // Without a blank the whole line is both the login name and the text searched for switches. A
    // line starting with a blank gives an empty name.
    out.loginName = blank == std::u16string::npos ? line : line.substr(0, blank);
    std::u16string rest = blank == std::u16string::npos ? line : line.substr(blank + 1);
    NzMessaging::parsePipeHandles(rest, out.readHandle, out.writeHandle);
    return out;
}

int runCardClient(const std::u16string& commandLine, const std::string& title,
                  std::unique_ptr<CBaseView> (*makeView)(), const CardGameParams& params)
{
    // Before any thread starts: SIGTERM closes the frame, unasked.
    platform::os::TerminationSignal termination([] { WindowSystem::requestEndSession(); });
    // A table redraws small areas: the rasteriser's pool would wake for each.
    platform::gfx::rasteriseOnOneThread();
    toolkit::useConfiguredCommunityServer(NzFoundation::AtriumConfig::load());
    CuMessageLoop loop;
    CuAppModule::instance().addMessageLoop(&loop);
    // Stays 1 unless the loop runs and replaces it.
    int result = 1;
    {
        // The inner block ends the frame's life before the loop is removed below, since the
        // frame's destroy handling still asks the module for that loop.
        CBaseFrame frame(makeView(), params);
        if (!frame.create(title, StyleHidden) || !frame.view()) {
            std::fprintf(stderr, "[Error] runCardClient: the frame could not be created\n");
        } else {
            CardCommandLine cl = parseCardCommandLine(commandLine);
            frame.view()->mainDialog()->setLobbyPipe(cl.readHandle, cl.writeHandle);
            frame.view()->setLoginName(NzFoundation::CzString(cl.loginName));
            frame.view()->mainDialog()->createPopups();
            frame.showWindow(ShowState::Minimized);
            result = loop.Run();
        }
    }
    if (IuPackageMgr* packages = getPackageMgr())
        packages->deleteTempFiles();
    CuAppModule::instance().removeMessageLoop();
    return result;
}

int cardClientMain(int argc, char** argv, void (*registerGame)(), const std::string& title,
                   std::unique_ptr<CBaseView> (*makeView)(), const CardGameParams& params)
{
    // Writing to a pipe or socket whose other end has closed would otherwise kill the process; now
    // the write fails with an error instead.
    std::signal(SIGPIPE, SIG_IGN);
    NzMessaging::registerBaseClasses();
    registerCommonCommands();
    registerCardGameCommands();
    registerGame();
    CmJoinGameCmdOp::setProcessSeatForm(4);
    std::string line;
    for (int i = 1; i < argc; ++i) {
        // Argument boundaries are lost here: a first argument "a b" is later split at its blank,
        // leaving "a" as the login name.
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    return runCardClient(NzFoundation::CzString(line.c_str()).text(), title, makeView, params);
}

}

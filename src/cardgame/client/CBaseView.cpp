/*
 * Ties one table dialog to its window, its graphics device and the panels around it. Device
 * creation hands the resources to the dialog tree, then makes the chat window and the side bar.
 * After that the frame loop draws when something has changed and runs the dialog timers, while the
 * message filter passes input to the dialog, the chat pane and the short-message window. The
 * dialog must exist before the device is created, because a missing one ends the program.
 */
#include "cardgame/client/CBaseView.h"

#include "platform/controls/MessageBox.h"
#include "platform/window/WindowSystem.h"
#include "toolkit/chat/CuChatView.h"
#include "toolkit/flash/IuFlashView.h"
#include "toolkit/web/CuShortMsgDlg.h"
#include "toolkit/web/CuWebKeyFilter.h"

#include <cstdlib>

using namespace platform::window;

namespace cardgame {

CBaseView::CBaseView(const CardGameParams& params) : m_params(params), m_chatPane(std::make_unique<CuChatView>()) {}

// The chat window's handlers hold a bare pointer to the table dialog, so that window is destroyed
// while the dialog still exists. The effects are reached through the dialog and must also go
// before it is reset.
CBaseView::~CBaseView()
{
    // The pane goes before the window that holds it.
    m_chatPane->destroy();
    m_chatWindow.destroy();
    if (m_sideBar)
        m_sideBar->destroy();
    m_sideBar = nullptr;
    m_shortMsg.reset();
    if (m_mainDialog)
        m_mainDialog->effects().destroy();
    m_mainDialog.reset();
    m_resources.OnD3D9LostDevice();
    m_resources.OnD3D9DestroyDevice();
}

void CBaseView::CreateMainDialog()
{
    // This base version creates nothing. A derived view fills m_mainDialog first and then calls it
    // to make the links.
    if (!m_mainDialog)
        return;
    m_mainDialog->setChatPane(m_chatPane.get());
    m_mainDialog->setModal(true);
    m_mainDialog->attach(this, m_frame);
}

void CBaseView::hideChatPane() { m_chatWindow.show(false); }

// The side bar is not told here. onCreationComplete() passes the name on when the movie has
// loaded, so the name has to be set before that.
void CBaseView::setLoginName(const NzFoundation::CzString& name)
{
    m_loginName = name;
    m_shots.setLogin(name.utf8());
}

// Does not return: the process ends after the message box, which is why callers use m_mainDialog
// straight after it without another test.
static void missingDialog(Window* view)
{
    platform::controls::MessageBox::show(view, u"请先重载CreateMainDialog函数", u"");
    std::exit(0);
}

// May run again for a new device. The tree, the chat window and the side bar are each made only if
// they are not there yet, while the resources are given the device on every call.
void CBaseView::OnDeviceCreated()
{
    if (!m_mainDialog)
        missingDialog(this);
    m_resources.OnD3D9CreateDevice(device().get());
    m_resources.OnD3D9ResetDevice();
    if (!m_treeReady) {
        m_mainDialog->initTree(&m_resources);
        m_treeReady = true;
    }
    // The handlers are installed only when create() succeeds, and a failed attempt is repeated at
    // the next device creation.
    if (!m_chatWindow.isAlive() && m_chatWindow.create(*this, *m_chatPane, m_params.chatTitle)) {
        CBaseDialog* table = m_mainDialog.get();
        // Closed from the window manager, it is hidden as the chat button hides
        // it (the button then shows it again), and it goes with the table.
        m_chatWindow.setCloseHandler([table] { table->closeChatPane(); });
        table->addTablePopup(&m_chatWindow, [table] { table->closeChatPane(); });
    }
    if (!m_sideBar) {
        m_sideBar = createFlexView();
        NzFoundation::CzString movie(u"flex/common/sideBar.swf");
        // Created at the left edge; OnDeviceReset() and fitMainDialog() move it to the right one.
        // On failure the pointer returns to null, which the other methods read as "no side bar".
        if (!m_sideBar->create(this, {0, 0, kSideBarWidth, 2000}, this, &movie)) {
            m_sideBar->destroy();
            m_sideBar = nullptr;
        }
    }
}

platform::gfx::PresentParameters& CBaseView::getPresentParameters(platform::gfx::PresentParameters& out)
{
    // The base goes first so that it cannot overwrite the zero sizes set below.
    CuD3dView::getPresentParameters(out);
    out.backBufferWidth = out.backBufferHeight = 0; // the table is drawn at the window's size
    return out;
}

void CBaseView::OnDeviceLost() { m_resources.OnD3D9LostDevice(); }

void CBaseView::OnDeviceReset()
{
    m_resources.OnD3D9ResetDevice();
    WindowRect r = clientRect();
    // Keeps the bar flush with the right edge: a client width of 1000 puts it at x = 949.
    if (m_sideBar)
        m_sideBar->move(r.width() - kSideBarWidth, 0);
}

uint32_t CBaseView::frameClearFlags()
{
    platform::gfx::IGfxDevice* d = device().get();
    return d && d->canKeepLayer() ? 0 : CuD3dView::frameClearFlags();
}

bool CBaseView::drawScene()
{
    if (!m_mainDialog)
        missingDialog(this);
    m_mainDialog->renderHook();
    return true;
}

// Marks the tree changed as well as resizing it, so that the next onFrameMove() draws the new
// layout.
void CBaseView::fitMainDialog()
{
    if (!m_mainDialog)
        return;
    WindowRect r = clientRect();
    m_mainDialog->markChanged();
    m_mainDialog->SetLocation(0, 0);
    m_mainDialog->SetSize(r.width(), r.height());
    m_mainDialog->OnResize(r.width(), r.height());
    if (m_sideBar)
        m_sideBar->move(r.width() - kSideBarWidth, 0);
}

intptr_t CBaseView::handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled)
{
    if (msg == MsgWindowPosChanged) {
        // The base handles the move first and its result is returned, but the message counts as
        // handled whatever the base reported.
        intptr_t result = CuD3dView::handleMessage(msg, wParam, lParam, handled);
        if (!m_mainDialog)
            missingDialog(this);
        fitMainDialog();
        handled = true;
        return result;
    }
    // The child windows are taken down before the base class sees the message. Nulling m_sideBar
    // keeps the destructor from destroying the movie a second time.
    if (msg == MsgDestroy) {
        if (m_sideBar)
            m_sideBar->destroy();
        m_sideBar = nullptr;
        m_shortMsg.reset();
        // The chat window goes with the table.
        m_chatPane->destroy();
        m_chatWindow.destroy();
    }
    return CuD3dView::handleMessage(msg, wParam, lParam, handled);
}

void CBaseView::closeMainDialog()
{
    if (m_mainDialog)
        m_mainDialog->closeModal();
}

CUiDialog* CBaseView::inputDialog() const
{
    CUiDialog* root = m_mainDialog.get();
    if (!root)
        return nullptr;
    CUiDialog* modal = root->modalDialog();
    return modal ? modal : root;
}

void CBaseView::OnFirstLayout()
{
    if (m_mainDialog)
        m_mainDialog->effects().create(*this, effectSizes());
}

bool CBaseView::tickShown()
{
    // A hidden or minimised table is not drawn: nobody sees it.
    if (!m_frame || !m_frame->isVisible() || m_frame->isMinimized())
        return false;
    return tick();
}

// The timers run even when the frame is hidden or minimised; only drawing is skipped. They come
// after the drawing, so a change made by a timer is drawn on the next frame.
void CBaseView::onFrameMove(uint32_t)
{
    // Drawn when something changed, or while a picture is due; paints draw as well.
    if (!m_mainDialog || m_mainDialog->takeChanged() || m_shots.pending())
        tickShown();
    if (m_mainDialog)
        m_mainDialog->CheckTimers();
    m_shots.onFrame();
}

// Zero means there is work now. The tests have to cover the reasons onFrameMove() has to draw, or
// the loop could sleep over a due picture; otherwise the dialog's own wait decides.
uint32_t CBaseView::msUntilWork()
{
    if (!m_mainDialog || m_mainDialog->changePending() || m_shots.pending() || needsDrawing())
        return 0;
    return m_mainDialog->msUntilWork();
}

void CBaseView::onCreationComplete(IuFlashView* view, const CuArgumentList&)
{
    // Without a login name the movie gets neither call, so it is not told to start checking.
    if (m_loginName.empty() || !view)
        return;
    CuArgumentList name;
    appendArgument(name, CuPrimitiveArg::makeString(m_loginName));
    view->callFunction(NzFoundation::CzString(u"setLoginName"), name);
    CuArgumentList period;
    appendArgument(period, CuPrimitiveArg::makeInt(static_cast<int32_t>(m_shortMsgPeriod)));
    view->callFunction(NzFoundation::CzString(u"startCheckShortMsg"), period);
}

void CBaseView::onCall(IuFlashView*, const NzFoundation::CzString& name, const CuArgumentList&)
{
    if (name.text() == u"showShortMsgWin")
        showShortMsgWindow();
}

void CBaseView::showShortMsgWindow()
{
    // One window at a time, and none until the owner's name is known.
    if ((m_shortMsg && m_shortMsg->isAlive()) || m_ownerName.empty())
        return;
    if (!m_shortMsg)
        m_shortMsg = std::make_unique<CuShortMsgDlg>(m_loginName, m_ownerName, m_params.shortMsgDialogId);
    // The object outlives its closed window and is used again, so the owner's name is refreshed
    // before each Create().
    m_shortMsg->setOwnerName(m_ownerName);
    if (m_shortMsg->Create(this))
        m_shortMsg->showWindow(ShowState::Normal);
}

void CBaseView::updateShortMsgPeriod(bool frameActive)
{
    uint32_t want = frameActive ? 10000 : 30000;
    if (want == m_shortMsgPeriod)
        return;
    // Stored even when there is no movie to tell, because onCreationComplete() sends the stored
    // period once the movie loads.
    m_shortMsgPeriod = want;
    if (m_sideBar && !m_loginName.empty()) {
        CuArgumentList period;
        appendArgument(period, CuPrimitiveArg::makeInt(static_cast<int32_t>(want)));
        m_sideBar->callFunction(NzFoundation::CzString(u"startCheckShortMsg"), period);
    }
}

// Returns false on every path, so the filter looks at messages without stopping their normal
// dispatch.
bool CBaseView::preTranslateMessage(Message& message)
{
    if (m_chatPane->isAlive())
        m_chatPane->preTranslateMessage(message);
    if (message.window == id() && m_mainDialog && m_treeReady)
        m_mainDialog->MsgProc(this, message.id, message.wParam, message.lParam);
    Window* focusTop = WindowSystem::focus() ? WindowSystem::focus()->topLevel() : nullptr;
    bool frameActive = m_frame && (focusTop == m_frame || (m_shortMsg && focusTop == m_shortMsg.get()));
    // The period follows input, not focus changes: it is looked at again only on a key, a
    // character or a mouse move.
    if (message.id == MsgKeyDown || message.id == MsgChar || message.id == MsgMouseMove)
        updateShortMsgPeriod(frameActive);
    // The short-message window, while active, takes only the keys its page needs.
    bool shortMsgActive =
        m_shortMsg && m_shortMsg->isAlive() && m_shortMsg->isVisible() && focusTop == m_shortMsg.get();
    if (shortMsgActive && isWebDialogMessage(message))
        m_shortMsg->PreTranslateMessage(message);
    // Leaves before takeTableKeys(), so text typed into the short-message window does not also
    // land in the chat pane.
    if (shortMsgActive && (message.id == MsgKeyDown || message.id == MsgChar))
        return false;
    m_chatPane->takeTableKeys(message);
    return false;
}

}

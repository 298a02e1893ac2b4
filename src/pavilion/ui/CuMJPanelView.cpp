/*
 * Hosts the side-bar movie in a child window and talks with it in both directions. When the movie
 * reports its creation it is given the login name and then the check interval; its own calls come
 * back through onCall and open the settings or the short-message window. m_checkInterval holds the
 * current period throughout, so a change of activity before the movie is ready still reaches it in
 * onCreationComplete.
 */
#include "pavilion/ui/CuMJPanelView.h"

#include "platform/window/WindowMessages.h"
#include "toolkit/flash/IuFlashView.h"
#include "toolkit/web/CuShortMsgDlg.h"

using namespace platform::window;

CuMJPanelView::CuMJPanelView() = default;

CuMJPanelView::~CuMJPanelView()
{
    if (m_movie)
        m_movie->destroy();
}

bool CuMJPanelView::create(Window& frame, const WindowRect& rect, const NzFoundation::CzString& loginName)
{
    m_loginName = loginName;
    if (!createChild(frame, rect))
        return false;
    m_movie = createFlexView();
    NzFoundation::CzString movie(u"/flex/common/SideBar.swf");
    // A movie that cannot be made does not fail the panel: create still returns true, and the null
    // m_movie turns the later calls into no-ops.
    if (!m_movie->create(this, {0, 0, kWidth, 2000}, this, &movie)) {
        m_movie->destroy();
        m_movie = nullptr;
    }
    m_shortMsg = std::make_unique<CuShortMsgDlg>(m_loginName, m_nickname, kShortMsgDialogId, 0);
    return true;
}

void CuMJPanelView::tellInterval()
{
    if (!m_movie)
        return;
    CuArgumentList period;
    appendArgument(period, CuPrimitiveArg::makeInt(static_cast<int32_t>(m_checkInterval)));
    m_movie->callFunction(NzFoundation::CzString(u"startCheckShortMsg"), period);
}

void CuMJPanelView::onCreationComplete(IuFlashView*, const CuArgumentList&)
{
    if (m_loginName.empty() || !m_movie)
        return;
    CuArgumentList name;
    appendArgument(name, CuPrimitiveArg::makeString(m_loginName));
    m_movie->callFunction(NzFoundation::CzString(u"setLoginName"), name);
    tellInterval();
}

void CuMJPanelView::onCall(IuFlashView*, const NzFoundation::CzString& name, const CuArgumentList&)
{
    if (name.text() == u"onSettingClicked") {
        if (m_openSettings)
            m_openSettings();
    } else if (name.text() == u"showShortMsgWin") {
        showShortMsgWin();
    }
}

void CuMJPanelView::showShortMsgWin()
{
    // One window at a time, and none before setNickname has supplied a name.
    if (!m_shortMsg || m_shortMsg->isAlive() || m_nickname.empty())
        return;
    m_shortMsg->setOwnerName(m_nickname);
    if (m_shortMsg->Create(topLevel()))
        m_shortMsg->showWindow(ShowState::Normal);
}

void CuMJPanelView::setActive(bool active)
{
    const uint32_t want = active ? kActiveCheckMs : kIdleCheckMs;
    if (want == m_checkInterval)
        return;
    m_checkInterval = want;
    tellInterval();
}

intptr_t CuMJPanelView::handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled)
{
    if (msg == MsgEraseBkgnd) {
        handled = true;
        return 1;
    }
    // Clearing m_movie here keeps the destructor from destroying the same view a second time.
    if (msg == MsgDestroy) {
        if (m_movie)
            m_movie->destroy();
        m_movie = nullptr;
        m_shortMsg.reset();
    }
    return Window::handleMessage(msg, wParam, lParam, handled);
}

#include "toolkit/web/CuShortMsgDlg.h"

#include "platform/web/CommunitySite.h"
#include "platform/web/WebText.h"
#include "platform/window/WindowSystem.h"
#include "toolkit/CuAppModule.h"
#include "toolkit/web/CuHtmlContentView.h"

using namespace platform::window;

CuShortMsgDlg::CuShortMsgDlg(const NzFoundation::CzString& userName, const NzFoundation::CzString& ownerName,
                             uint32_t dialogId, uint32_t flag)
    : m_userName(userName), m_ownerName(ownerName), m_dialogId(dialogId), m_flag(flag)
{
}

CuShortMsgDlg::~CuShortMsgDlg()
{
    stopDialogKeys();
    if (isAlive())
        Window::destroy();
    releaseBrowser();
}

void CuShortMsgDlg::setPage(const NzFoundation::CzString& url, const WindowRect& rect)
{
    m_pageUrl = url;
    m_pageRect = rect;
}

std::string CuShortMsgDlg::buildMessageListUrl(const NzFoundation::CzString& userName,
                                               const NzFoundation::CzString& toName)
{
    // The names are query values: encoded, so a name cannot add keys of its own.
    std::string url = platform::web::communityUrl(std::string(kMessageListPath) + "?username="
                                                  + platform::web::urlEncode(userName.utf8()));
    if (!toName.empty())
        url += "&toname=" + platform::web::urlEncode(toName.utf8());
    return url;
}

// Centres a window of w x h on the desktop, keeping its top-left corner on it.
static WindowRect centredOnDesktop(int32_t w, int32_t h)
{
    WindowRect d = WindowSystem::desktopRect();
    int32_t x = d.left + (d.width() - w) / 2, y = d.top + (d.height() - h) / 2;
    x = x < d.left ? d.left : x, y = y < d.top ? d.top : y;
    return {x, y, x + w, y + h};
}

bool CuShortMsgDlg::OnInitDialog()
{
    setWindowPos(centredOnDesktop(kWidth, kHeight));
    // A modeless window hears Enter and Escape from the loop (the keys go to
    // its page view, which has the keyboard).
    if (!IsModal() && !m_keys.loop)
        if (CuMessageLoop* loop = CuAppModule::instance().getMessageLoop()) {
            m_keys.dialog = this;
            m_keys.loop = loop;
            loop->addMessageFilter(&m_keys);
        }
    releaseBrowser();
    CuHtmlContentView* view = CuHtmlContentView::create();
    if (!view->createWindow(*this, {0, 0, kBrowserWidth, kBrowserHeight})) {
        view->destroy();
        return true;
    }
    m_browser = view;
    m_shownUrl.clear();
    m_shownTitle.clear();
    if (!m_pageUrl.empty()) {
        if (m_title.empty())
            return true; // an empty page at the fixed size
        setWindowPos(centredOnDesktop(m_pageRect.width(), m_pageRect.height()));
        view->moveWindow({0, 0, m_pageRect.width(), m_pageRect.height()});
        m_shownUrl = m_pageUrl.utf8();
        m_shownTitle = m_title.utf8();
    } else {
        m_shownUrl = buildMessageListUrl(m_userName, m_toName);
        m_shownTitle = m_ownerName.utf8() + "的短消息";
    }
    view->navigate(NzFoundation::CzString(m_shownUrl.c_str()));
    Window::setTitle(m_shownTitle);
    return true;
}

void CuShortMsgDlg::releaseBrowser()
{
    if (m_browser) {
        IuHtmlContentView* view = m_browser;
        m_browser = nullptr;
        view->destroy();
    }
}

void CuShortMsgDlg::stopDialogKeys()
{
    // A loop that has ended is no longer the thread's, and is not asked.
    if (m_keys.loop && m_keys.loop == CuAppModule::instance().getMessageLoop())
        m_keys.loop->removeMessageFilter(&m_keys);
    m_keys.loop = nullptr;
}

bool CuShortMsgDlg::DialogKeys::preTranslateMessage(Message& message)
{
    if (message.id != MsgKeyDown || (message.wParam != KeyReturn && message.wParam != KeyEscape) || !dialog->isAlive())
        return false;
    Window* target = WindowSystem::find(message.window);
    return target && target->topLevel() == dialog && dialog->PreTranslateMessage(message);
}

void CuShortMsgDlg::close()
{
    // A window opened with a user name is usually modeless, but the run
    // decides: a modal one must end its run or its caller would never return.
    m_toName.clear();
    if (IsModal()) {
        EndDialog(0);
        return;
    }
    if (isAlive())
        Window::destroy();
}

bool CuShortMsgDlg::PreTranslateMessage(Message& message)
{
    bool keyOrMouse = (message.id >= MsgKeyDown && message.id <= 0x0109) || (message.id >= MsgMouseMove && message.id <= 0x020D);
    if (!keyOrMouse || !m_browser || !isAlive())
        return false;
    // The page first: Enter in one of its form fields submits the form.
    if (m_browser->preTranslateMessage(message))
        return true;
    if (message.id == MsgKeyDown && (message.wParam == KeyReturn || message.wParam == KeyEscape)) {
        Window* target = WindowSystem::find(message.window);
        if (target && target->topLevel() == this) {
            close();
            return true;
        }
    }
    return false;
}

intptr_t CuShortMsgDlg::handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled)
{
    switch (msg) {
    case MsgClose:
        handled = true;
        close();
        return 0;
    case MsgCommand:
        // Button clicks (notification code 0) close the window.
        if (((wParam >> 16) & 0xFFFF) == 0) {
            handled = true;
            close();
            return 0;
        }
        break;
    case MsgDestroy:
        // The page view goes with the window; the object stays for the next opening.
        releaseBrowser();
        stopDialogKeys();
        break;
    default:
        break;
    }
    return CuBitmapDlg::handleMessage(msg, wParam, lParam, handled);
}

#include "toolkit/web/CuShortMsgDlg.h"

#include "platform/web/CommunitySite.h"
#include "platform/web/WebText.h"
#include "platform/window/WindowSystem.h"
#include "toolkit/web/CuHtmlContentView.h"

using namespace platform::window;

CuShortMsgDlg::CuShortMsgDlg(const NzFoundation::CzString& userName, const NzFoundation::CzString& ownerName,
                             uint32_t dialogId, uint32_t flag)
    : m_userName(userName), m_ownerName(ownerName), m_dialogId(dialogId), m_flag(flag)
{
}

CuShortMsgDlg::~CuShortMsgDlg()
{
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

bool CuShortMsgDlg::create(Window* owner, uint32_t style)
{
    if (isAlive())
        return true;
    WindowRect rect{100, 100, 100 + kWidth, 100 + kHeight};
    if (!createTopLevel(m_ownerName.utf8(), rect, style))
        return false;
    onInit(owner);
    return true;
}

intptr_t CuShortMsgDlg::doModal(Window* owner, uint32_t style)
{
    if (!create(owner, style))
        return -1;
    m_modal = true;
    m_modalDone = false;
    m_endCode = 0;
    while (!m_modalDone && isAlive()) {
        Message message;
        if (WindowSystem::peekMessage(message, true)) {
            if (message.id == MsgQuit) {
                // Leave the quit for the outer loop.
                WindowSystem::postQuitMessage(static_cast<int>(message.wParam));
                break;
            }
            if (!preTranslateMessage(message))
                WindowSystem::dispatchMessage(message);
        } else {
            WindowSystem::waitMessage(10);
        }
    }
    m_modal = false;
    if (isAlive())
        Window::destroy();
    return m_endCode;
}

// Centres a window of w x h over the owner's top-level window.
static WindowRect centredOver(Window* owner, int32_t w, int32_t h)
{
    if (!owner || !owner->isAlive())
        return {100, 100, 100 + w, 100 + h};
    WindowRect o = owner->topLevel()->windowRect();
    int32_t x = o.left + (o.width() - w) / 2, y = o.top + (o.height() - h) / 2;
    x = x < 0 ? 0 : x, y = y < 0 ? 0 : y;
    return {x, y, x + w, y + h};
}

void CuShortMsgDlg::onInit(Window* owner)
{
    setWindowPos(centredOver(owner, kWidth, kHeight));
    releaseBrowser();
    CuHtmlContentView* view = CuHtmlContentView::create();
    if (!view->createWindow(*this, {0, 0, kBrowserWidth, kBrowserHeight})) {
        view->destroy();
        return;
    }
    m_browser = view;
    m_shownUrl.clear();
    m_shownTitle.clear();
    if (!m_pageUrl.empty()) {
        if (m_title.empty())
            return; // an empty page at the fixed size
        setWindowPos(centredOver(owner, m_pageRect.width(), m_pageRect.height()));
        view->moveWindow({0, 0, m_pageRect.width(), m_pageRect.height()});
        m_shownUrl = m_pageUrl.utf8();
        m_shownTitle = m_title.utf8();
    } else {
        m_shownUrl = buildMessageListUrl(m_userName, m_toName);
        m_shownTitle = m_ownerName.utf8() + "的短消息";
    }
    view->navigate(NzFoundation::CzString(m_shownUrl.c_str()));
    Window::setTitle(m_shownTitle);
}

void CuShortMsgDlg::releaseBrowser()
{
    if (m_browser) {
        IuHtmlContentView* view = m_browser;
        m_browser = nullptr;
        view->destroy();
    }
}

void CuShortMsgDlg::close()
{
    m_toName.clear();
    if (!m_modal) {
        if (isAlive())
            Window::destroy();
        return;
    }
    m_endCode = 0;
    m_modalDone = true;
}

bool CuShortMsgDlg::preTranslateMessage(Message& message)
{
    bool keyOrMouse = (message.id >= MsgKeyDown && message.id <= 0x0109) || (message.id >= MsgMouseMove && message.id <= 0x020D);
    if (!keyOrMouse || !m_browser || !isAlive())
        return false;
    if (message.id == MsgKeyDown && (message.wParam == KeyReturn || message.wParam == KeyEscape)) {
        Window* target = WindowSystem::find(message.window);
        if (target && target->topLevel() == this) {
            close();
            return true;
        }
    }
    return m_browser->preTranslateMessage(message);
}

intptr_t CuShortMsgDlg::handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled)
{
    switch (msg) {
    case MsgClose:
        handled = true;
        close();
        return 0;
    case MsgDestroy:
        // The page view goes with the window; the object stays for the next opening.
        releaseBrowser();
        break;
    default:
        break;
    }
    return Window::handleMessage(msg, wParam, lParam, handled);
}

#include "atrium/app/CuSysMsgView.h"

#include "foundation/core/Utf8.h"
#include "platform/web/WebText.h"
#include "platform/window/WindowSystem.h"
#include "toolkit/flash/CuPopupSysCommand.h"
#include "toolkit/web/CuHtmlContentView.h"

using NzFoundation::CzString;
using namespace platform::window;

namespace {
constexpr uint32_t kScMinimize = 0xF020;
}

CuSysMsgView::~CuSysMsgView()
{
    if (m_page)
        m_page->destroy();
    m_page = nullptr;
    if (isAlive())
        destroy();
}

bool CuSysMsgView::create(uint32_t style, Window* owner)
{
    const WindowRect desk = WindowSystem::desktopRect();
    const int32_t x = desk.left + (desk.width() - kWidth) / 2, y = desk.top + (desk.height() - kHeight) / 2;
    if (!createTopLevel("系统消息", {x, y, x + kWidth, y + kHeight}, style | StyleHidden, owner))
        return false;
    showWindow(ShowState::Hidden);
    CuHtmlContentView* page = CuHtmlContentView::create();
    if (!page->createWindow(*this, clientRect())) {
        page->destroy();
        return true;
    }
    m_page = page;
    return true;
}

std::string CuSysMsgView::messageHtml(const std::u16string& text)
{
    std::string html = "<p>";
    const std::string escaped = platform::web::escapeHtml(NzFoundation::utf16ToUtf8(text));
    for (char c : escaped) {
        if (c == '\n')
            html += "<br>";
        else if (c != '\r')
            html += c;
    }
    return html + "</p>";
}

bool CuSysMsgView::addMessage(const std::u16string& text)
{
    if (!m_page)
        return false;
    m_messages.push_back(text);
    if (m_messages.size() > kMaxKept)
        m_messages.pop_front();
    const CzString html(messageHtml(text).c_str());
    return m_page->window().sendMessage(IuHtmlContentView::kMsgAddContent, 1, reinterpret_cast<intptr_t>(&html)) != 0;
}

void CuSysMsgView::showPane(bool show)
{
    if (!isAlive())
        return;
    showWindow(show ? ShowState::Normal : ShowState::Hidden);
    if (show)
        bringToTop();
}

intptr_t CuSysMsgView::handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled)
{
    switch (msg) {
    case MsgWindowPosChanged:
        if (m_page)
            m_page->window().setWindowPos(clientRect());
        handled = false;
        return 0;
    case MsgClose:
        handled = true;
        showWindow(ShowState::Hidden);
        return 0;
    case MsgSysCommand: {
        const uintptr_t command = wParam & 0xFFF0;
        if (command == kScClose || command == kScMinimize || command == kScKeyMenu) {
            handled = true;
            showWindow(ShowState::Hidden);
            return 0;
        }
        return CuControlView::handleMessage(msg, wParam, lParam, handled);
    }
    case MsgDestroy:
        if (m_page) {
            m_page->destroy();
            m_page = nullptr;
        }
        handled = false;
        return 0;
    default:
        return CuControlView::handleMessage(msg, wParam, lParam, handled);
    }
}

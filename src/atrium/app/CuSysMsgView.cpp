/*
 * Collects system messages as paragraphs in a page view above a close button, inside a window that
 * is hidden rather than destroyed when the user closes it. addMessage() works whether or not the
 * window is visible, and showPane() only changes visibility and focus. The close message, Escape,
 * the button and the system commands end in hidePane(), which gives the keyboard back to the
 * window remembered in m_focusBefore. create() must have succeeded with its page before messages
 * are accepted.
 */
#include "atrium/app/CuSysMsgView.h"

#include "foundation/core/Utf8.h"
#include "platform/web/WebText.h"
#include "platform/window/WindowSystem.h"

#include <algorithm>
#include "toolkit/flash/CuPopupSysCommand.h"
#include "toolkit/web/CuHtmlContentView.h"

using NzFoundation::CzString;
using namespace platform::window;

namespace {
constexpr uint32_t kScMinimize = 0xF020;
// The button's band under the page.
constexpr int32_t kButtonW = 75, kButtonH = 25, kMargin = 6;
}

CuSysMsgView::~CuSysMsgView()
{
    if (m_page)
        m_page->destroy();
    // Nulled before destroy(), so the MsgDestroy and layout handling that may run during it does
    // not touch a page already destroyed.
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
    // Without a window manager the window has no close box: the button and
    // Escape close it.
    if (m_close.create(*this, {0, 0, kButtonW, kButtonH}, kCloseButtonId))
        m_close.setText(u"关闭");
    CuHtmlContentView* page = CuHtmlContentView::create();
    // A page that cannot be created does not fail the window: it stays usable with its button, and
    // addMessage() returns false from then on.
    if (!page->createWindow(*this, clientRect())) {
        page->destroy();
        layout();
        return true;
    }
    m_page = page;
    layout();
    return true;
}

void CuSysMsgView::layout()
{
    const WindowRect r = clientRect();
    // The band is 25 + 2 * 6 = 37 pixels, so a client height of 280 leaves 243 for the page; a
    // window lower than the band gives it 0.
    const int32_t band = kButtonH + 2 * kMargin;
    if (m_page)
        m_page->window().setWindowPos({0, 0, r.right, std::max(0, r.bottom - band)});
    if (m_close.isAlive())
        m_close.setWindowPos({r.right - kMargin - kButtonW, r.bottom - kMargin - kButtonH, r.right - kMargin,
                              r.bottom - kMargin});
}

void CuSysMsgView::hidePane()
{
    // Read before hiding, which can itself move the focus. The keyboard is handed back only if it
    // was in this window, so hiding the pane does not pull it from another one.
    Window* focus = WindowSystem::focus();
    const bool hadKeyboard = focus && focus->topLevel() == this;
    showWindow(ShowState::Hidden);
    if (Window* back = WindowSystem::find(m_focusBefore); hadKeyboard && back && back->isVisible())
        back->setFocus();
}

void CuSysMsgView::onButton(uint32_t controlId)
{
    if (controlId == kCloseButtonId)
        hidePane();
}

std::string CuSysMsgView::messageHtml(const std::u16string& text)
{
    std::string html = "<p>";
    // Escaping comes first so that the tags added below stay markup: "a<b\r\nc" becomes
    // "<p>a&lt;b<br>c</p>".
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
    // Only this list is trimmed here; nothing is sent to the page to drop its oldest paragraph.
    if (m_messages.size() > kMaxKept)
        m_messages.pop_front();
    const CzString html(messageHtml(text).c_str());
    // The page gets the address of a local string, so it has to use or copy the text before
    // sendMessage() returns.
    return m_page->window().sendMessage(IuHtmlContentView::kMsgAddContent, 1, reinterpret_cast<intptr_t>(&html)) != 0;
}

void CuSysMsgView::showPane(bool show)
{
    if (!isAlive())
        return;
    if (!show) {
        hidePane();
        return;
    }
    Window* focus = WindowSystem::focus();
    // Remembered only when the pane goes from hidden to shown, and by id, so hidePane() can look
    // the window up again instead of keeping a pointer to one that may be gone.
    if (!isVisible() && focus && focus->topLevel() != this)
        m_focusBefore = focus->id();
    showWindow(ShowState::Normal);
    bringToTop();
    if (m_close.isAlive())
        m_close.setFocus();
}

intptr_t CuSysMsgView::handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled)
{
    switch (msg) {
    case MsgWindowPosChanged:
        layout();
        handled = false;
        return 0;
    case MsgClose:
        handled = true;
        hidePane();
        return 0;
    case MsgKeyDown:
        if (wParam == KeyEscape) {
            handled = true;
            hidePane();
            return 0;
        }
        return CuControlView::handleMessage(msg, wParam, lParam, handled);
    case MsgSysCommand: {
        // The low four bits of a system command are not part of its code, so 0xF023 still counts
        // as 0xF020.
        const uintptr_t command = wParam & 0xFFF0;
        if (command == kScClose || command == kScMinimize || command == kScKeyMenu) {
            handled = true;
            hidePane();
            return 0;
        }
        return CuControlView::handleMessage(msg, wParam, lParam, handled);
    }
    case MsgDestroy:
        // The page goes with the window; the null pointer keeps the destructor from destroying it
        // a second time.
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

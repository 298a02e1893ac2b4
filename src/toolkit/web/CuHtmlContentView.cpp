/*
 * Shows a scrollable HTML page in a device view and connects it to a page fetch and to native form
 * controls. The public calls for content and navigation go as window messages to handleMessage. A
 * community address starts a fetch, a timer polls it, and pollFetch puts the result into the page,
 * builds the form controls and asks for a repaint. drawScene lays the page out again and clamps
 * the scroll before it draws. The page exists only once OnDeviceCreated has run, so m_page is
 * tested before use, and layout and drawing happen under the device lock.
 */
#include "toolkit/web/CuHtmlContentView.h"

#include "platform/ui/GfxSprite.h"
#include "platform/web/BrowserLauncher.h"
#include "platform/web/CommunitySite.h"
#include "platform/web/HtmlPage.h"
#include "platform/web/PageFetch.h"
#include "platform/web/PageForm.h"
#include "platform/controls/ControlMessages.h"
#include "platform/window/WindowSystem.h"
#include "toolkit/web/CuPageFormControls.h"
#include "platform/web/WebText.h"
#include "toolkit/CuDeviceManager.h"
#include "toolkit/ToolkitLog.h"

#include "foundation/core/CzLog.h"
#include "foundation/core/LogModules.h"

#include <algorithm>

using namespace platform::window;

namespace {
constexpr NzFoundation::CzLogCategory kWebLog =
    NzFoundation::logCategory(NzFoundation::LogArea::Toolkit, NzFoundation::LogModule::PageView);
constexpr int32_t kWheelStep = 40;
constexpr uint32_t kFetchPollMs = 50;
constexpr char kBlank[] = "about:blank";
}

CuHtmlContentView* CuHtmlContentView::create() { return new CuHtmlContentView(); }

CuHtmlContentView::CuHtmlContentView()
    : m_fetch(std::make_unique<platform::web::PageFetch>()), m_forms(std::make_unique<CuPageFormControls>(*this))
{
}

CuHtmlContentView::~CuHtmlContentView()
{
    m_fetch.reset();
    // The controls are children of this view and their owner holds a reference to it, so they go
    // while the view is still whole.
    m_forms.reset();
    // Fonts of the page hold textures of the view's device: release them first.
    m_page.reset();
}

bool CuHtmlContentView::createWindow(Window& parent, const WindowRect& rect, const NzFoundation::CzString& url)
{
    if (CuD3dView::create(parent, rect) == 0)
        return false;
    // A new view is already blank, so the default address starts nothing.
    if (url.utf8() != kBlank)
        navigate(url);
    return true;
}

platform::gfx::PresentParameters& CuHtmlContentView::getPresentParameters(platform::gfx::PresentParameters& out)
{
    CuD3dView::getPresentParameters(out);
    out.backBufferWidth = 0;
    out.backBufferHeight = 0;
    return out;
}

void CuHtmlContentView::OnDeviceCreated()
{
    CuDeviceLock lock(device());
    m_page = std::make_unique<platform::web::HtmlPage>(device().get());
    // The limit may have been set before there was a page; setMaxElements keeps it in
    // m_maxElements for this moment.
    m_page->setMaxElements(m_maxElements);
}

void CuHtmlContentView::destroy()
{
    if (isAlive())
        Window::destroy();
    // Pairs with the new in create. The object ends here whether or not its window was alive, so
    // the caller's pointer must not be used again and nothing else may own the view.
    delete this;
}

intptr_t CuHtmlContentView::addContent(const NzFoundation::CzString& text, bool isHtml)
{
    if (!isAlive())
        return 0;
    // The handler's result is returned, so the send is synchronous and the address of the caller's
    // string is enough.
    return sendMessage(kMsgAddContent, isHtml ? 1 : 0, reinterpret_cast<intptr_t>(&text));
}

bool CuHtmlContentView::navigate(const NzFoundation::CzString& url)
{
    if (!isAlive())
        return false;
    return sendMessage(kMsgNavigate, 0, reinterpret_cast<intptr_t>(&url)) != 0;
}

void CuHtmlContentView::setMaxElements(uint16_t limit)
{
    m_maxElements = limit;
    if (m_page)
        m_page->setMaxElements(limit);
}

// Sorts an address three ways: about:blank empties the view at once, a community address starts a
// fetch, and anything else goes to the browser. True means the address was accepted, not that a
// page has arrived.
bool CuHtmlContentView::navigateTo(const std::string& url)
{
    if (url == kBlank) {
        m_fetch->cancel();
        m_loading = false;
        if (m_page)
            m_page->clear();
        m_forms->clear();
        // With m_followBottom set, clampScroll pins the view to the end, which suits a blank page
        // that is filled line by line.
        m_scrollY = 0, m_followBottom = true;
        invalidate();
        return true;
    }
    if (platform::web::isCommunityUrl(url)) {
        m_fetch->start(url);
        // The old page stays on screen until the result arrives. Meanwhile this flag keeps added
        // lines out of a page that is about to be replaced.
        m_loading = true;
        setTimer(kFetchTimer, kFetchPollMs);
        return true;
    }
    // Pages outside the community are not shown here.
    if (platform::web::openInBrowserOrTell(topLevel(), url))
        return true;
    NZ_ERROR(kWebLog, "[Error] CuHtmlContentView::navigate refused an address\n");
    return false;
}

void CuHtmlContentView::pollFetch()
{
    using State = platform::web::PageFetch::State;
    State s = m_fetch->poll();
    if (s == State::Running)
        return;
    // Any state but Running ends the polling; navigateTo or submit sets the timer again for the
    // next fetch.
    killTimer(kFetchTimer);
    m_loading = false;
    if (!m_page)
        return;
    // A page the server sends with an error status (a form refused) is shown as it came.
    if (s == State::Done || (s == State::Failed && !m_fetch->body().empty())) {
        m_page->setDocument(m_fetch->body(), m_fetch->url());
    } else if (s == State::Failed) {
        // There is no body to show, so the error text becomes a small page of its own, escaped
        // because it is put into markup.
        m_page->setDocument("<html><body><p style='color: #808080'>" + platform::web::escapeHtml(m_fetch->error())
                            + "</p></body></html>");
    }
    m_scrollY = 0, m_followBottom = false;
    {
        CuDeviceLock lock(device());
        // Layout must run before the forms are read: build needs the boxes the fields take on the
        // page and leaves out a field whose box has no area.
        m_page->layout(windowRect().width(), windowRect().height());
        m_forms->build(m_page->forms());
    }
    placeForms();
    invalidate();
}

bool CuHtmlContentView::submit(const platform::web::FormSubmission& submission)
{
    // Forms go only where pages come from; nothing typed here leaves for another site.
    if (!platform::web::isCommunityUrl(submission.url)) {
        NZ_ERROR(kWebLog, "[Error] CuHtmlContentView::submit refused a form for another site\n");
        return false;
    }
    // Only a post uses the submission's body; otherwise the address is all that is passed on.
    // Either way pollFetch shows the answer like any other page.
    if (submission.post)
        m_fetch->startPost(submission.url, submission.body);
    else
        m_fetch->start(submission.url);
    m_loading = true;
    setTimer(kFetchTimer, kFetchPollMs);
    return true;
}

void CuHtmlContentView::placeForms()
{
    if (m_forms->count() > 0)
        m_forms->place(m_scrollY, windowRect().height());
}

void CuHtmlContentView::followLink(const std::string& url)
{
    if (url.empty())
        return;
    if (platform::web::isCommunityUrl(url))
        navigateTo(url);
    else
        platform::web::openInBrowserOrTell(topLevel(), url);
}

// Lays the page out for the current window size, forces the scroll into its range and moves the
// form controls along. Content 900 high in a window of 300 allows 0 to 600; content shorter than
// the window allows only 0. Both callers hold the device lock.
void CuHtmlContentView::clampScroll()
{
    if (!m_page)
        return;
    int32_t h = windowRect().height();
    int32_t content = m_page->layout(windowRect().width(), h);
    int32_t maxScroll = std::max(0, content - h);
    if (m_followBottom)
        m_scrollY = maxScroll;
    m_scrollY = std::clamp(m_scrollY, 0, maxScroll);
    placeForms();
}

void CuHtmlContentView::scrollBy(int32_t dy)
{
    if (!m_page)
        return;
    CuDeviceLock lock(device());
    // Cleared first, or clampScroll would put the position straight back at the bottom.
    m_followBottom = false;
    m_scrollY += dy;
    clampScroll();
    int32_t maxScroll = std::max(0, m_page->contentHeight() - windowRect().height());
    // Following resumes only when a downward move reaches the end. With a maximum of 600, moving
    // 40 down from 580 is clamped to 600 and turns it on again; an upward move leaves it off.
    m_followBottom = m_scrollY >= maxScroll && dy > 0;
    invalidate();
}

bool CuHtmlContentView::preTranslateMessage(Message& message)
{
    if (message.id == MsgKeyDown && m_forms->count() > 0 && isAlive()) {
        // Tab anywhere in the window that shows the page moves through its
        // fields; Enter in one of them submits its form.
        Window* target = WindowSystem::find(message.window);
        const bool inField = m_forms->find(message.window) != nullptr;
        if (message.wParam == KeyTab && target && target->topLevel() == topLevel()) {
            m_forms->focusNext();
            return true;
        }
        // Return in a field is consumed even when no submission results, so a dialog that asks the
        // page first does not take the key as its own and close.
        if (message.wParam == KeyReturn && inField) {
            if (auto submission = m_forms->onEnter(message.window))
                submit(*submission);
            return true;
        }
    }
    if (message.window != id() || message.id != MsgKeyDown)
        return false;
    switch (message.wParam) {
    case KeyPrior: case KeyNext: case KeyHome: case KeyEnd: case KeyUp: case KeyDown:
        // The key is delivered to this window here and reported as consumed, so the caller need
        // not dispatch it again.
        sendMessage(message.id, message.wParam, message.lParam);
        return true;
    default:
        return false;
    }
}

intptr_t CuHtmlContentView::handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled)
{
    switch (msg) {
    case kMsgAddContent: {
        handled = true;
        const auto* text = reinterpret_cast<const NzFoundation::CzString*>(lParam);
        // Zero tells the sender that the text was dropped.
        if (!m_page || !text || m_loading)
            return 0;
        CuDeviceLock lock(device());
        m_page->appendElement(text->utf8(), wParam != 0);
        invalidate();
        return 1;
    }
    case kMsgNavigate: {
        handled = true;
        const auto* url = reinterpret_cast<const NzFoundation::CzString*>(lParam);
        return url && navigateTo(url->utf8()) ? 1 : 0;
    }
    case MsgTimer:
        if (wParam == kFetchTimer) {
            handled = true;
            pollFetch();
            return 0;
        }
        break;
    case MsgMouseWheel:
        handled = true;
        // A positive wheel delta moves towards the top, hence the minus; one notch of kWheelDelta
        // moves the page by 40.
        scrollBy(-wheelDelta(wParam) / kWheelDelta * kWheelStep);
        return 0;
    case MsgCommand:
        // The low 16 bits are the control id and the next 16 the notification code: 0x00025003 is
        // code 2 from control 0x5003. A notice that yields no submission goes on to the base
        // class.
        if (auto submission = m_forms->onCommand(static_cast<uint32_t>(wParam & 0xFFFF),
                                                 static_cast<uint32_t>((wParam >> 16) & 0xFFFF))) {
            handled = true;
            submit(*submission);
            return 0;
        }
        break;
    case MsgKeyDown: {
        // Tab on the page or in a field goes to the next field; Enter a
        // field hands on (it has no use for it) submits.
        if (wParam == KeyTab && m_forms->count() > 0) {
            handled = true;
            m_forms->focusNext();
            return 0;
        }
        if (Window* focus = WindowSystem::focus(); focus && m_forms->find(focus->id())) {
            if (wParam == KeyReturn) {
                handled = true;
                if (auto submission = m_forms->onEnter(focus->id()))
                    submit(*submission);
                return 0;
            }
        }
        // A page step keeps kWheelStep of the old view in sight: a window 300 high moves by 260.
        // The lower bound of 1 keeps the step positive in a very low window.
        int32_t page = std::max(1, windowRect().height() - kWheelStep);
        // Home and End ask for a move of 16777216 and leave it to clampScroll to stop at the ends.
        int32_t dy = wParam == KeyPrior ? -page : wParam == KeyNext ? page : wParam == KeyUp ? -kWheelStep
                     : wParam == KeyDown ? kWheelStep : wParam == KeyHome ? -(1 << 24) : wParam == KeyEnd ? (1 << 24) : 0;
        if (dy != 0) {
            handled = true;
            scrollBy(dy);
            return 0;
        }
        break;
    }
    case MsgLButtonDown:
        // A page with fields takes the keyboard when clicked, so Tab reaches them.
        if (m_forms->count() > 0)
            setFocus();
        break;
    case MsgLButtonUp:
        if (m_page) {
            handled = true;
            std::string link;
            {
                CuDeviceLock lock(device());
                // The page works in its own coordinates, so the scroll is added: a click at y 50
                // with the page scrolled by 200 asks for y 250.
                link = m_page->click(pointX(lParam), pointY(lParam) + m_scrollY);
            }
            // Followed only after the lock is released, so the device is not held while a fetch
            // starts or a browser opens.
            followLink(link);
            return 0;
        }
        break;
    case MsgDestroy:
        // The fetch and the child controls end with the window, while m_page is left alone here;
        // the base class then does its own part.
        m_fetch->cancel();
        m_loading = false;
        m_forms->clear();
        break;
    default:
        break;
    }
    return CuD3dView::handleMessage(msg, wParam, lParam, handled);
}

bool CuHtmlContentView::drawScene()
{
    if (!m_page || !device())
        return false;
    CuDeviceLock lock(device());
    // The window size or the content may have changed since the last frame, so the scroll range is
    // worked out anew before drawing.
    clampScroll();
    platform::gfx::GfxSprite sprite(device().get());
    if (!platform::gfx::succeeded(sprite.begin(platform::gfx::kSpriteAlphaBlend)))
        return false;
    m_page->draw(sprite, 0, m_scrollY);
    sprite.end();
    return true;
}

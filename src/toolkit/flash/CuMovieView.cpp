/*
 * Hosts a movie in a child window, advances it by timer and closes it on request. A tick of
 * kMovieTimer goes through handleMessage to advanceMovie, and the outermost leave() has
 * scheduleAdvance set the next one; changes only invalidate, and drawScene does the drawing.
 * m_depth counts the calls still running inside the view, because a movie's call can lead to
 * destroy(); the object is then deleted when the count returns to 0. The view deletes itself, so
 * its pointer is dead after destroy() or the close timer.
 */
#include "toolkit/flash/CuMovieView.h"

#include "platform/window/WindowSystem.h"
#include "toolkit/IuPackageMgr.h"
#include "toolkit/flash/CuFlashCall.h"
#include "toolkit/flash/FlashLog.h"

#include <cstdio>
#include <filesystem>

using NzFoundation::CzString;
using namespace platform::window;

CuMovieView::CuMovieView() = default;

CuMovieView::~CuMovieView()
{
    // Unloaded first, so the host is done with the files before they are removed.
    m_host.unload();
    // Only this view's files: other views may still be showing theirs.
    for (const std::string& path : m_tempFiles)
        std::remove(path.c_str());
}

bool CuMovieView::leave()
{
    // Ends one ++m_depth. After true the object is gone and no member may be touched; callFunction
    // can ignore the result because it then returns only a local.
    if (--m_depth == 0 && m_deleteWhenIdle) {
        delete this;
        return true;
    }
    // Only the outermost call sets the timer, once nested calls have finished changing the movie.
    if (m_depth == 0)
        scheduleAdvance();
    return false;
}

void CuMovieView::scheduleAdvance()
{
    if (!isAlive() || m_closing)
        return;
    uint32_t wait = m_host.nextAdvanceMs();
    // 0 means that the movie has nothing to advance, so the timer rests until a later call or
    // message asks again.
    if (wait == 0) {
        if (m_advanceArmed)
            killTimer(kMovieTimer);
        m_advanceArmed = false;
        return;
    }
    uint32_t now = WindowSystem::tickCount();
    if (!m_advanceArmed)
        m_lastTick = now; // time the movie spent idle is no movie time
    // Counted from the last advance, not from now: last tick 1000, wait 40 and now 1015 give due
    // 1040 and a timer of 25 ms.
    uint32_t due = m_lastTick + wait;
    // Each handled message passes here; a timer already set for this moment is left running.
    if (m_advanceArmed && due == m_advanceDue)
        return;
    // The signed difference stays right when the tick count wraps, and an overdue advance comes
    // out negative and is set to 1 ms.
    int32_t left = static_cast<int32_t>(due - now);
    setTimer(kMovieTimer, left > 0 ? static_cast<uint32_t>(left) : 1);
    m_advanceArmed = true;
    m_advanceDue = due;
}

void CuMovieView::destroy()
{
    // The window goes at once, but the object has to outlast the calls still running in it; the
    // last leave() deletes it.
    if (m_depth > 0) {
        m_deleteWhenIdle = true;
        m_closing = true;
        Window::destroy();
        return;
    }
    delete this;
}

bool CuMovieView::create(Window* parent, const WindowRect& rect, CuAsProcessor* processor, const CzString* movie)
{
    if (!parent || !parent->isAlive()) {
        NZ_ERROR(flashlog::kView, "[Error] FlashView create; no parent window\n");
        return false;
    }
    if (CuD3dView::create(*parent, rect) == 0) {
        NZ_ERROR(flashlog::kView, "[Error] FlashView create; m_hWnd==0\n");
        return false;
    }
    // A missing device is no failure: the movie is still loaded and advanced.
    if (!isDeviceOk())
        NZ_WARN(flashlog::kView, "[Warning] FlashView create; no device, the movie is not drawn\n");
    m_processor = processor;
    m_host.setEvents(this);
    m_host.setSize(rect.width(), rect.height());
    m_lastTick = WindowSystem::tickCount();
    if (movie && !movie->empty()) {
        // The path is opened as given; unlike loadMovie, nothing is extracted and the destructor
        // removes no file for it.
        m_host.load(movie->utf8(), movie->utf8());
        m_firstFramePending = true;
        onMovieLoaded();
    }
    scheduleAdvance();
    return true;
}

void CuMovieView::invalidateRect(const WindowRect*, bool) { invalidate(); }
void CuMovieView::invalidateRgn(bool) { invalidate(); }

CuPrimitiveArg CuMovieView::callFunction(const CzString& name, const CuArgumentList& args)
{
    if (!isAlive())
        return CuPrimitiveArg();
    // Held across the call, since the movie may call back into the program and the program may
    // destroy this view.
    ++m_depth;
    CzString request = buildInvokeRequest(name, args);
    std::string answer = m_host.callFunction(request.utf8());
    CuPrimitiveArg result = parseReturnXml(CzString::fromUtf8View(answer));
    if (m_host.needsDraw()) // a call that only asks or sets what is not shown draws nothing
        invalidate();
    leave();
    return result;
}

bool CuMovieView::loadMovie(const CzString& path)
{
    if (!isAlive())
        return false;
    CzString file = getPackageMgr()->extractToTempFile(path);
    if (file.empty()) {
        NZ_ERROR(flashlog::kView, "[Error] FlashView loadMovie; no movie at [%s]\n", path.utf8().c_str());
        // A movie that is not found also ends the current one, so false leaves the view empty.
        m_host.unload();
        scheduleAdvance();
        return false;
    }
    // Files of earlier movies stay in the list too; they are removed together in the destructor.
    m_tempFiles.push_back(file.utf8());
    m_host.load(path.utf8(), file.utf8());
    m_firstFramePending = true;
    onMovieLoaded();
    invalidate();
    scheduleAdvance();
    return true;
}

void CuMovieView::closeAfter(uint32_t ms, bool destroyView)
{
    if (!isAlive())
        return;
    const uint32_t timer = destroyView ? kCloseTimer : kHideTimer;
    // A hidden view draws nothing to wait for.
    if (m_firstFramePending && isVisible()) {
        // The time starts with the first frame, so slow loading does not shorten the movie. There
        // is one pending place: a second call before that frame replaces the first.
        m_pendingCloseTimer = timer;
        m_pendingCloseMs = ms;
        return;
    }
    setTimer(timer, ms);
}

void CuMovieView::cancelClose()
{
    killTimer(kCloseTimer);
    killTimer(kHideTimer);
    // The close still waiting for a first frame has to go too, or armPendingClose would start its
    // timer later.
    m_pendingCloseTimer = 0;
}

void CuMovieView::armPendingClose()
{
    m_firstFramePending = false;
    if (m_pendingCloseTimer != 0 && isAlive())
        setTimer(m_pendingCloseTimer, m_pendingCloseMs);
    m_pendingCloseTimer = 0;
}

void CuMovieView::move(int32_t x, int32_t y)
{
    WindowRect r = windowRect();
    setWindowPos({x, y, x + r.width(), y + r.height()}, PosNoSize);
}

void CuMovieView::resize(int32_t width, int32_t height)
{
    WindowRect r = windowRect();
    setWindowPos({r.left, r.top, r.left + width, r.top + height}, PosNoMove);
}

void CuMovieView::setVariable(const CzString& name, const CzString& value)
{
    // Without a loaded movie the value is dropped, not kept for the next one.
    if (m_host.isLoaded())
        m_host.setVariable(name.utf8(), value.utf8());
}

CzString CuMovieView::getVariable(const CzString& name)
{
    return m_host.isLoaded() ? CzString::fromUtf8View(m_host.getVariable(name.utf8())) : CzString();
}

CzString CuMovieView::writeTempData(const void* bytes, uint32_t length)
{
    if (!bytes || length == 0)
        return CzString();
    CzString path = getPackageMgr()->writeTempFile(bytes, length);
    if (path.empty()) {
        NZ_ERROR(flashlog::kView, "[Error] FlashView writeTempData; no temporary file could be made\n");
        return path;
    }
    // A short write (a full disk) leaves a file the movie would misread.
    std::error_code ec;
    auto size = std::filesystem::file_size(path.utf8(), ec);
    if (ec || size != length) {
        NZ_ERROR(flashlog::kView, "[Error] FlashView writeTempData; [%s] holds %lld of %u bytes\n",
                 path.utf8().c_str(), ec ? -1LL : static_cast<long long>(size), length);
        std::remove(path.utf8().c_str());
        return CzString();
    }
    // From here the file belongs to the view, and the returned path is good only until the view is
    // deleted.
    m_tempFiles.push_back(path.utf8());
    return path;
}

void CuMovieView::advanceMovie(uint32_t ms)
{
    ++m_depth;
    m_host.advance(ms);
    // An idle movie (a clock between seconds, an effect that has ended) is not redrawn.
    if (m_host.needsDraw())
        invalidate();
    leave();
}

platform::gfx::PresentParameters& CuMovieView::getPresentParameters(platform::gfx::PresentParameters& out)
{
    CuD3dView::getPresentParameters(out);
    out.backBufferWidth = out.backBufferHeight = 0;
    return out;
}

bool CuMovieView::drawScene()
{
    if (platform::gfx::IGfxDevice* d = device().get())
        m_host.draw(*d);
    // Done even when there was no device to draw with, so a waiting close is not held up.
    if (m_firstFramePending)
        armPendingClose();
    return true;
}

intptr_t CuMovieView::handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled)
{
    ++m_depth;
    intptr_t result = 0;
    switch (msg) {
    case MsgTimer:
        handled = true;
        if (wParam == kMovieTimer) {
            uint32_t now = WindowSystem::tickCount();
            // Unsigned subtraction gives the right span across a wrap of the tick count.
            uint32_t elapsed = now - m_lastTick;
            m_lastTick = now;
            advanceMovie(elapsed);
        } else if (wParam == kCloseTimer) {
            killTimer(kCloseTimer);
            m_host.stop();
            // Set before the window goes, so nothing schedules another advance; the leave() at the
            // end of this handler then deletes the object.
            m_closing = true;
            m_deleteWhenIdle = true;
            Window::destroy();
        } else if (wParam == kHideTimer) {
            killTimer(kHideTimer);
            onHideTimer();
        }
        break;
    case MsgLButtonDown:
    case MsgLButtonUp:
    case MsgLButtonDblClk:
    case MsgMouseMove:
        handled = true;
        if (m_host.mouse(msg, pointX(lParam), pointY(lParam)))
            invalidate();
        break;
    case MsgMouseWheel:
        handled = true;
        // The single | makes both calls run; with || the wheel would be lost whenever the mouse
        // call returned true.
        if (m_host.mouse(msg, pointX(lParam), pointY(lParam))
            | m_host.wheel(pointX(lParam), pointY(lParam), wheelDelta(wParam)))
            invalidate();
        break;
    case MsgKeyDown:
        // A key the movie does not use stays unhandled.
        handled = m_host.key(static_cast<uint32_t>(wParam));
        if (handled)
            invalidate();
        break;
    case MsgShowWindow:
        // Hidden before its first frame: no frame will come to wait for.
        if (wParam == 0 && m_firstFramePending)
            armPendingClose();
        result = CuD3dView::handleMessage(msg, wParam, lParam, handled);
        break;
    case MsgWindowPosChanged:
        // A mere move carries PosNoSize and leaves the movie's size alone.
        if (const auto* pos = reinterpret_cast<const WindowPos*>(lParam); pos && !(pos->flags & PosNoSize))
            m_host.setSize(pos->rect.width(), pos->rect.height());
        result = CuD3dView::handleMessage(msg, wParam, lParam, handled);
        break;
    case MsgDestroy:
        killTimer(kMovieTimer);
        // Cleared along with the timer, so the flag does not claim a timer that is gone.
        m_advanceArmed = false;
        killTimer(kCloseTimer);
        killTimer(kHideTimer);
        result = CuD3dView::handleMessage(msg, wParam, lParam, handled);
        break;
    default:
        result = CuD3dView::handleMessage(msg, wParam, lParam, handled);
        break;
    }
    // The object may be deleted here; only the local result and the caller's handled are used
    // afterwards.
    if (leave())
        handled = true; // the window layer reads nothing of a window after a handled message
    return result;
}

void deleteResourceTempFiles() { getPackageMgr()->deleteTempFiles(); }

bool forceTrueColorDisplay() { return true; }

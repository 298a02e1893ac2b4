/*
 * Runs a popup window around one Flash view that it creates, feeds and ends. create() makes the
 * window, then the view as its child with the popup itself as processor, then loads the movie;
 * setData() works only after that. Messages to the popup either change its show state, end the
 * view or, for keys, go on to the movie's window. m_flash is null whenever there is no view to
 * use, and the other methods test it.
 */
#include "toolkit/flash/CuRecordPopup.h"

#include "toolkit/flash/CuPopupSysCommand.h"
#include "toolkit/flash/FlashLog.h"

#include "platform/movie/RecordTableMovie.h"

using NzFoundation::CzString;
using namespace platform::window;

CuRecordPopup::CuRecordPopup(std::string title, std::string movie, int32_t flashWidth, int32_t flashHeight)
    : m_title(std::move(title)), m_movie(std::move(movie)), m_flashWidth(flashWidth), m_flashHeight(flashHeight)
{
}

CuRecordPopup::~CuRecordPopup()
{
    // The view was given this popup as parent and processor, so it is ended while both still
    // exist.
    dropFlashView();
    destroy();
}

void CuRecordPopup::dropFlashView()
{
    if (m_flash) {
        IuFlashView* flash = m_flash;
        // Cleared before destroy(), which deletes the view, so that a message arriving meanwhile
        // finds no view and cannot end it twice.
        m_flash = nullptr;
        flash->destroy();
    }
}

bool CuRecordPopup::create(Window* parent)
{
    // A repeated create() starts over: the old view and window go first.
    dropFlashView();
    if (isAlive())
        destroy();
    WindowRect rect{0, 0, kWidth, kHeight};
    uint32_t style = StyleHidden;
    if (parent && parent->isAlive()) {
        // The parent's place on the screen: its top-level window's, plus its own inside that.
        Window* top = parent->topLevel();
        WindowRect inTop = parent->rectInTopLevel();
        int32_t left = top->windowRect().left + inTop.left;
        // With a parent 1000 wide at screen x 100, left is 100 + 500 - 328 = 272 and right is 928.
        // Top stays 0.
        rect.left = left + inTop.width() / 2 - kWidth / 2;
        rect.right = rect.left + kWidth;
        if (!top->nativeWindow())
            style |= StyleHeadless;
    }
    if (!createTopLevel(m_title, rect, style, parent && parent->isAlive() ? parent : nullptr)) {
        NZ_ERROR(flashlog::kPopup, "[Error] %s create; no window\n", m_title.c_str());
        return false;
    }
    m_flash = createFlexView();
    if (!m_flash || !m_flash->create(this, {0, 0, m_flashWidth, m_flashHeight}, this)) {
        NZ_ERROR(flashlog::kPopup, "[Error] %s create; no Flash view\n", m_title.c_str());
        dropFlashView();
        return false;
    }
    m_flash->loadMovie(CzString::fromUtf8View(m_movie));
    return true;
}

bool CuRecordPopup::setData(const CzString& xml)
{
    if (!m_flash)
        return false;
    CuPrimitiveArg value(CuPrimitiveArg::kString);
    if (!xml.empty()) {
        std::string bytes = xml.utf8();
        CzString path = m_flash->writeTempData(bytes.data(), static_cast<uint32_t>(bytes.size()));
        if (path.empty())
            return false;
        value.setString(path);
    }
    CuArgumentList args;
    appendArgument(args, value);
    m_flash->callFunction(CzString(u"setData"), args);
    return true;
}

intptr_t CuRecordPopup::handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled)
{
    switch (msg) {
    case kMsgSysCommand:
        handled = handlePopupSysCommand(*this, static_cast<uint32_t>(wParam));
        return 0;
    // Takes the same path as the kScClose command, so a popup already minimised is restored
    // instead.
    case MsgClose: // the close box
        handled = true;
        handlePopupSysCommand(*this, kScClose);
        return 0;
    // The window can end without the destructor running; dropping the view here makes later
    // setData() calls return false.
    case MsgDestroy:
        dropFlashView();
        return 0;
    case MsgKeyDown: // the keys that page through the records, wherever the popup has them
        // The test against this keeps the popup from sending the key to itself without end. With
        // no live movie window the key gets the default handling.
        if (m_flash)
            if (platform::window::Window* movie = m_flash->getWindow(); movie && movie != this) {
                handled = true;
                return movie->sendMessage(msg, wParam, lParam);
            }
        return Window::handleMessage(msg, wParam, lParam, handled);
    default:
        return Window::handleMessage(msg, wParam, lParam, handled);
    }
}

std::vector<toolkit::ShotPixels> CuRecordPopup::recordsDrawn()
{
    using platform::movie::RecordTableMovie;
    // The mask keeps the low 24 bits of each colour, dropping the top byte.
    return {{RecordTableMovie::kBackground & 0xFFFFFF, 10, 20000}, {RecordTableMovie::kHeader & 0xFFFFFF, 10, 1500}};
}

#include "cardgame/client/CVerifyExit.h"

#include "cardgame/client/TableChrome.h"

#include "foundation/core/CzLog.h"
#include "foundation/core/LogModules.h"

#include "platform/controls/MessageBox.h"
#include "platform/window/WindowAttention.h"
#include "platform/window/WindowReport.h"

#include <cstdio>

#include "platform/controls/ControlCanvas.h"
#include "platform/controls/ControlMessages.h"

namespace cardgame {

using namespace platform::window;

namespace {
constexpr NzFoundation::CzLogCategory kVerifyExitLog =
    NzFoundation::logCategory(NzFoundation::LogArea::CardGame, NzFoundation::LogModule::TableConnection);
}

QuestionText::~QuestionText() { destroy(); }

void QuestionText::paint(platform::controls::ControlCanvas& canvas)
{
    const WindowRect r = clientRect();
    const int32_t x = (r.width() - canvas.textWidth(text())) / 2;
    const int32_t y = (r.height() - canvas.lineHeight()) / 2;
    canvas.drawText(x, y, text(), 0xFFFFFFFF);
}

CVerifyExit::CVerifyExit(Window* centreOver, uint32_t dialogId, uint32_t, uint32_t)
    : m_centreOver(centreOver), m_keyboardMark(keyboardMark())
{
    m_dialogId = dialogId;
}

CVerifyExit::~CVerifyExit() = default;

void CVerifyExit::programBitmap(Plate plate, CuBitmap& out)
{
    out.width = kWidth;
    out.height = kHeight;
    out.argb.assign(size_t(kWidth) * kHeight, 0xFFFFFFFF);
    constexpr int32_t r = 14; // corner radius of the plate
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            int32_t cx = x < r ? r - x : (x >= kWidth - r ? x - (kWidth - r - 1) : 0);
            int32_t cy = y < r ? r - y : (y >= kHeight - r ? y - (kHeight - r - 1) : 0);
            bool inside = cx * cx + cy * cy <= r * r;
            uint32_t& px = out.argb[size_t(y) * kWidth + x];
            if (plate == Plate::Shape) {
                px = inside ? 0xFF000000 : 0xFFFFFFFF;
            } else {
                uint32_t g = 0x60 - static_cast<uint32_t>(y * 0x30 / kHeight);
                px = 0xFF000000 | (0x10 << 16) | (g << 8) | 0x30;
                if (x < 3 || y < 3 || x >= kWidth - 3 || y >= kHeight - 3)
                    px = 0xFFD8B048;
            }
        }
}

bool CVerifyExit::loadBitmaps()
{
    programBitmap(Plate::Shape, m_shape);
    programBitmap(Plate::Background, m_background);
    m_keyColor = 0xFFFFFF;
    m_tolerance = 0;
    return true;
}

bool CVerifyExit::OnInitDialog()
{
    if (m_centreOver) {
        WindowRect over = m_centreOver->windowRect();
        WindowRect own = windowRect();
        int32_t x = over.left + (over.width() - own.width()) / 2;
        int32_t y = over.top + (over.height() - own.height()) / 2;
        setWindowPos({x, y, x + own.width(), y + own.height()});
    }
    // Above the strip of the buttons.
    m_text.create(*this, {0, 0, kWidth, kHeight - 35}, 1000);
    if (m_source) {
        m_question = m_source();
        setTimer(kQuestionTimer, kQuestionTimerMs);
    }
    m_text.setText(m_question);
    m_ok.create(*this, {86, 76, 161, 99}, kOkId);
    m_ok.setText(m_confirm);
    m_ok.setDefault(true);
    m_cancel.create(*this, {186, 76, 261, 99}, kCancelId);
    m_cancel.setText(u"取消");
    return true;
}

intptr_t CVerifyExit::handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled)
{
    if (msg == MsgCommand) {
        uint32_t id = static_cast<uint32_t>(wParam & 0xFFFF);
        if (id == kOkId || id == kCancelId) {
            EndDialog(id == kOkId ? 1 : 0);
            handled = true;
            return 0;
        }
    }
    if (msg == MsgTimer && wParam == kQuestionTimer && m_source) {
        m_text.setText(m_source()); // the same words change nothing
        handled = true;
        return 0;
    }
    if (msg == MsgPaint)
        bringInFrontOnceUp();
    if (msg == MsgKeyDown && (wParam == KeyEscape || wParam == KeyReturn)) {
        EndDialog(wParam == KeyReturn ? 1 : 0);
        handled = true;
        return 0;
    }
    return CuBitmapDlg::handleMessage(msg, wParam, lParam, handled);
}

void CVerifyExit::bringInFrontOnceUp()
{
    // The question comes from the player: his quit at the table, or his leave
    // in the lobby, which then lies over the table. A window manager answers
    // a program's own raise of a new window with a mark that it wants
    // attention; the question is to be answered now, so it comes up as the
    // player's own choice of it does. Asked once, when X has it up (the window
    // manager took it), and not at all when it came up with the keyboard: the
    // player may turn to another program the moment after, before a loaded
    // machine first draws the question.
    if (!m_broughtInFront && (m_broughtInFront = platform::window::bringInFrontOnceUp(*this, m_keyboardMark)))
        NZ_TRACE(kVerifyExitLog, "CVerifyExit: the quit question is up\n");
}

bool CVerifyExit::confirm(platform::window::Window* frame)
{
    // The landlord table's question resources, which the sevens and dice tables share.
    return askQuitQuestion(frame, 207, 212, 211);
}

}

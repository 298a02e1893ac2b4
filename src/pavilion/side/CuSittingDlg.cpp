/*
 * Builds the table's settings dialog, fills its check boxes from the settings object and writes
 * them back on OK. Each opening makes the window and its controls anew, so edits live only in the
 * check boxes until OK. Button clicks arrive as command messages in handleMessage, which passes
 * them to onOk or onCancel; both end in destroy().
 */
#include "pavilion/side/CuSittingDlg.h"

#include "pavilion/side/CuMJSettings.h"

#include "platform/controls/ControlMessages.h"

using namespace platform::window;
using platform::controls::commandCode;
using platform::controls::commandId;

void CuSittingFace::paint(platform::controls::ControlCanvas& canvas)
{
    namespace colors = platform::controls::colors;
    const WindowRect r = clientRect();
    canvas.fillRect(r, colors::kFace);
    canvas.frameRect(r, colors::kEdge);
    canvas.drawText(8, 6, text(), colors::kText);
}

CuSittingDlg::CuSittingDlg(CuMJSettings& settings, std::function<void()> saved)
    : m_settings(settings), m_saved(std::move(saved))
{
}

// Runs while the member controls still exist, since members are destroyed after this body.
CuSittingDlg::~CuSittingDlg() { destroy(); }

bool CuSittingDlg::create(Window& parent)
{
    // Drops a dialog still open, with its unsaved ticks, before the new one is made.
    destroy();
    Window* top = parent.topLevel();
    if (!top)
        return false;
    const WindowRect area = top->windowRect();
    // Centred on the owner: left 100 and width 1000 give x = 100 + (1000 - 260) / 2 = 470.
    const int32_t x = area.left + (area.width() - kWidth) / 2, y = area.top + (area.height() - kHeight) / 2;
    // Without a native window behind the owner, the dialog is headless too.
    const uint32_t style = StyleTool | (top->nativeWindow() ? 0 : StyleHeadless);
    if (!createTopLevel("", {x, y, x + kWidth, y + kHeight}, style, top))
        return false;
    m_face.create(*this, {0, 0, kWidth, kHeight}, FaceId);
    m_face.setText(u"设置");
    m_music.create(*this, {20, 28, kWidth - 20, 48}, MusicId);
    m_music.setText(u"背景音乐");
    m_camera.create(*this, {20, 54, kWidth - 20, 74}, CameraId);
    m_camera.setText(u"下次进入时使用当前视角");
    m_speech.create(*this, {20, 80, kWidth - 20, 100}, SpeechId);
    m_speech.setText(u"报牌语音");
    m_ok.create(*this, {kWidth / 2 - 90, kHeight - 36, kWidth / 2 - 10, kHeight - 12}, OkId);
    m_ok.setText(u"确定");
    m_ok.setDefault(true);
    m_cancel.create(*this, {kWidth / 2 + 10, kHeight - 36, kWidth / 2 + 90, kHeight - 12}, CancelId);
    m_cancel.setText(u"取消");
    // The stored values, in the order the dialog has always asked for them.
    m_music.setChecked(m_settings.enableBgMusic());
    m_camera.setChecked(m_settings.enableLastCameraPos());
    m_speech.setChecked(m_settings.enableSpeakCard());
    return true;
}

void CuSittingDlg::onOk()
{
    m_settings.setEnableBgMusic(m_music.isChecked());
    m_settings.setEnableLastCameraPos(m_camera.isChecked());
    m_settings.setEnableSpeakCard(m_speech.isChecked());
    // The boxes are read before this, and the callback runs after it, so it finds the new values
    // stored and the dialog closed.
    destroy();
    if (m_saved)
        m_saved();
}

void CuSittingDlg::onCancel() { destroy(); }

intptr_t CuSittingDlg::handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled)
{
    if (msg == MsgCommand && commandCode(wParam) == platform::controls::NotifyButtonClicked) {
        if (commandId(wParam) == OkId) {
            handled = true;
            // The window is destroyed on return, so the message does not go on to the base class.
            onOk();
            return 0;
        }
        if (commandId(wParam) == CancelId) {
            handled = true;
            onCancel();
            return 0;
        }
    }
    return Window::handleMessage(msg, wParam, lParam, handled);
}

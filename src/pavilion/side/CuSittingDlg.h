#pragma once
// The settings dialog of the mahjong table: background music, restoring the
// last camera at the next start, and tile speech, as three check boxes that
// open with the stored values. OK stores all three (changed or not) and tells
// the owner; Cancel stores nothing. Either closes the dialog. A tool window
// owned by the table's window, over its middle, so it stays above the table
// and whatever lies on it; opened again, the one dialog comes back with the
// stored values. UI thread only.

#include "platform/controls/CheckBox.h"
#include "platform/controls/PushButton.h"
#include "platform/controls/ControlCanvas.h"
#include "platform/window/Window.h"

#include <functional>

class CuMJSettings;

// The dialog's face: its ground, edge and heading.
class CuSittingFace : public platform::controls::Control {
public:
    void paint(platform::controls::ControlCanvas& canvas) override;
};

class CuSittingDlg : public platform::window::Window {
public:
    static constexpr int32_t kWidth = 260, kHeight = 150;
    enum ControlId : uint32_t { FaceId = 100, MusicId, CameraId, SpeechId, OkId, CancelId };

    // saved: called after OK stored the values.
    CuSittingDlg(CuMJSettings& settings, std::function<void()> saved = {});
    ~CuSittingDlg() override;

    // Opens (again) over the middle of parent's top-level window; false when
    // it could not be made.
    bool create(platform::window::Window& parent);
    bool isOpen() const { return isAlive(); }
    void onOk();
    void onCancel();

    platform::controls::CheckBox& musicBox() { return m_music; }
    platform::controls::CheckBox& cameraBox() { return m_camera; }
    platform::controls::CheckBox& speechBox() { return m_speech; }

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;

private:
    CuMJSettings& m_settings;
    std::function<void()> m_saved;
    CuSittingFace m_face;
    platform::controls::CheckBox m_music, m_camera, m_speech;
    platform::controls::PushButton m_ok, m_cancel;
};

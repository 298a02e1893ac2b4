#pragma once
// The narrow side bar at the right edge of the mahjong frame (51 pixels):
// the side-bar movie ("/flex/common/SideBar.swf") that checks for short
// messages for the player, every 10 seconds while the program is active and
// every 30 otherwise, opens the short-message window, and offers the
// settings.

#include "foundation/core/CzString.h"
#include "platform/window/Window.h"
#include "toolkit/flash/CuAsProcessor.h"

#include <functional>
#include <memory>

class CuShortMsgDlg;

class CuMJPanelView : public platform::window::Window, public CuAsProcessor {
public:
    static constexpr int32_t kWidth = 51;
    static constexpr uint32_t kActiveCheckMs = 10000, kIdleCheckMs = 30000;
    static constexpr uint32_t kShortMsgDialogId = 216;

    CuMJPanelView();
    ~CuMJPanelView() override;
    static int32_t getWidth() { return kWidth; }

    // The panel as a child of the frame at rect, with the movie.
    bool create(platform::window::Window& frame, const platform::window::WindowRect& rect,
                const NzFoundation::CzString& loginName);
    // The settings window the movie's settings entry opens (brought up if open).
    void setSettingsOpener(std::function<void()> opener) { m_openSettings = std::move(opener); }
    void setNickname(const NzFoundation::CzString& nickname) { m_nickname = nickname; }
    // Whether the program is the active one; the check interval follows it.
    void setActive(bool active);
    void showShortMsgWin();

    void onCreationComplete(IuFlashView* view, const CuArgumentList& args) override;
    void onCall(IuFlashView* view, const NzFoundation::CzString& name, const CuArgumentList& args) override;

    uint32_t checkInterval() const { return m_checkInterval; }
    IuFlashView* movie() const { return m_movie; }
    CuShortMsgDlg* shortMsgWindow() const { return m_shortMsg.get(); }

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;

private:
    void tellInterval();

    IuFlashView* m_movie = nullptr;
    std::unique_ptr<CuShortMsgDlg> m_shortMsg;
    NzFoundation::CzString m_loginName;
    NzFoundation::CzString m_nickname;
    uint32_t m_checkInterval = kIdleCheckMs;
    std::function<void()> m_openSettings;
};

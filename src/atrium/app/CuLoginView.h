#pragma once
// The login view: user name and password, the log-in and close buttons, and
// in place of the community's login page a plain welcome panel. The login
// reply makes the player's own user record and takes the frame on to the
// city map (or the room of a chair the player still holds); a refusal or a
// time-out is told and the controls come back with the typed text kept.
//
// UI thread only (the reply arrives through the lobby core's UI queue).

#include "atrium/app/CuControlView.h"
#include "atrium/app/CuViewStackMgr.h"
#include "foundation/messaging/CzRequestTable.h"
#include "platform/controls/EditBox.h"
#include "platform/controls/PushButton.h"
#include "platform/controls/StaticText.h"
#include "platform/window/Window.h"

class CMainFrame;

class CuLoginView : public CuControlView, public IuStackView, private NzMessaging::IzCmdCallBack {
public:
    enum ControlId : uint32_t { NameBox = 301, PasswordBox = 302, LoginButton = 1001, CloseButton = 1006 };
    static constexpr uint32_t kLoginTimeoutSeconds = 30;
    static constexpr size_t kMaxField = 49;

    explicit CuLoginView(CMainFrame& frame) : m_frame(frame) {}
    ~CuLoginView() override;

    bool create();

    // The log-in button: checks the fields, sends the login, disables the controls.
    void onLogin();
    // Whether a login waits for its reply.
    bool isWaiting() const { return m_waiting; }

    platform::controls::EditBox& nameBox() { return m_name; }
    platform::controls::EditBox& passwordBox() { return m_password; }
    platform::controls::PushButton& loginButton() { return m_login; }

    // IuStackView.
    void show(uint32_t) override;
    platform::window::Window& window() override { return *this; }
    uint32_t viewId() const override { return 1; }

protected:
    void onButton(uint32_t controlId) override;

private:
    bool cmdCallBack(uint32_t sourceId, NzMessaging::CzCommand* command, uint32_t userId,
                     NzMessaging::CzMsgChannel* channel, bool timedOut) override;
    void setControlsEnabled(bool enabled);
    void tell(const char16_t* text);

    CMainFrame& m_frame;
    platform::controls::StaticText m_welcome;
    platform::controls::StaticText m_nameLabel;
    platform::controls::StaticText m_passwordLabel;
    platform::controls::EditBox m_name;
    platform::controls::EditBox m_password;
    platform::controls::PushButton m_login;
    platform::controls::PushButton m_close;
    std::u16string m_lastName;
    bool m_waiting = false;
};

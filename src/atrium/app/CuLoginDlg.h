#pragma once
// The login view: the account combo (remembered names, sorted, typed or
// picked), the password, the login area, remember-the-password, and the
// log-in, registration, delete-account and close buttons, drawn from the
// login bitmaps of the packages (plain buttons where they are missing), and
// above them the community's login page. Enter logs in, Escape closes. The login reply makes the player's own user record and takes the
// frame on to the city map (or the room of a chair the player still holds);
// a refusal or a time-out is told and the controls come back with the typed
// text kept.
//
// Remembered accounts (CuLoginAccounts) are read from the settings store
// when the view is made and written back when they change; a password only when
// the player ticked remember-the-password, and then only sealed.
//
// UI thread only (the reply arrives through the lobby core's UI queue).

#include "atrium/app/CuControlView.h"
#include "atrium/app/CuDragPicture.h"
#include "atrium/app/CuLoginAccounts.h"
#include "atrium/app/CuViewStackMgr.h"
#include "foundation/messaging/CzRequestTable.h"
#include "platform/controls/CheckBox.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/EditBox.h"
#include "platform/controls/ImageButton.h"
#include "platform/controls/StaticPicture.h"
#include "platform/controls/StaticText.h"
#include "platform/settings/SettingsStore.h"
#include "platform/window/Window.h"

#include <functional>
#include <memory>

class CMainFrame;
class CuHtmlContentView;

class CuLoginDlg : public CuControlView, public IuStackView, private NzMessaging::IzCmdCallBack {
public:
    enum ControlId : uint32_t {
        NameBox = 301,
        PasswordBox = 302,
        AreaList = 1000,
        LoginButton = 1001,
        UnusedButton = 1002,
        RegisterButton = 1003,
        DeleteButton = 1005,
        CloseButton = 1006,
        RememberBox = 1011,
    };
    static constexpr uint32_t kLoginTimeoutSeconds = 30;
    static constexpr size_t kMaxField = 49;
    static constexpr size_t kMaxTyped = 199;
    static constexpr const char* kRegisterPath = "/GameDBService/free_reg/free.jsp";
    static constexpr const char* kLoginPagePath = "/login/login.htm";
    // The outline bitmap's key colour and tolerance: near-white is cut away.
    static constexpr uint32_t kOutlineKey = 0xFFFFFF, kOutlineTolerance = 0x101010;
    // Where the community's login page sits in the view.
    static constexpr platform::window::WindowRect kPageRect{0, 22, 606, 336};

    // store: where remembered accounts live (the user's settings when null).
    explicit CuLoginDlg(CMainFrame& frame, std::unique_ptr<platform::settings::SettingsStore> store = nullptr);
    ~CuLoginDlg() override;

    bool create();

    // The log-in button: checks the fields, sends the login, disables the controls.
    void onLogin();
    // Whether a login waits for its reply.
    bool isWaiting() const { return m_waiting; }
    // The server closed the connection. Right after a wrong password that is
    // the server's answer to too many of them: told as such (after a box
    // still open), and true; the login window stays while the lobby connects
    // again. False for any other loss.
    bool onConnectionDropped();
    // Writes the remembered accounts to the settings file when they changed
    // (after a login or a deletion, and again when the view goes if that failed).
    bool saveAccounts();

    platform::controls::ComboBox& nameBox() { return m_name; }
    platform::controls::EditBox& passwordBox() { return m_password; }
    platform::controls::ComboBox& areaList() { return m_area; }
    platform::controls::CheckBox& rememberBox() { return m_remember; }
    platform::controls::ImageButton& loginButton() { return m_login; }
    platform::controls::ImageButton& registerButton() { return m_register; }
    platform::controls::ImageButton& deleteButton() { return m_delete; }
    const CuLoginAccounts& accounts() const { return m_accounts; }
    // The login page's view (null when it could not be made).
    CuHtmlContentView* page() { return m_page; }
    // Whether the login page has arrived (or failed to), or there is no page view.
    bool pageSettled() const;
    // The background's bands above and below the page.
    const platform::controls::StaticPicture& titleBand() const { return m_band; }
    const platform::controls::StaticPicture& formBand() const { return m_form; }
    // The login window's outline: the kept pixels of the outline bitmap as
    // one-pixel-high runs (view coordinates); empty when the packages lack it.
    const std::vector<platform::window::WindowRect>& outline() const { return m_outline; }

    // The registration page's address for the launch parameter "/d".
    std::string registrationUrl() const;
    // Opens a page modally over the login view (tests replace it).
    std::function<void(const std::string& url, const std::u16string& title)> openPage;

    // IuStackView.
    void show(uint32_t) override;
    platform::window::Window& window() override { return *this; }
    uint32_t viewId() const override { return 1; }

protected:
    void onButton(uint32_t controlId) override;
    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;

private:
    bool cmdCallBack(uint32_t sourceId, NzMessaging::CzCommand* command, uint32_t userId,
                     NzMessaging::CzMsgChannel* channel, bool timedOut) override;
    void setControlsEnabled(bool enabled);
    void tell(const char16_t* text);
    // The keyboard into the field the player types in next (after a box).
    void typeAgainIn(platform::window::Window& field);
    void onNameTyped();
    void onNamePicked();
    void onDeleteAccount();
    void onRegister();
    void fillNames(const std::vector<std::u16string>& names);
    void loadBitmaps();

    CMainFrame& m_frame;
    std::unique_ptr<platform::settings::SettingsStore> m_store;
    CuLoginAccounts m_accounts;
    CuDragPicture m_band; // the title band drags the window
    std::vector<platform::window::WindowRect> m_outline;
    platform::controls::StaticPicture m_form;
    CuHtmlContentView* m_page = nullptr;
    platform::controls::StaticText m_nameLabel;
    platform::controls::StaticText m_passwordLabel;
    platform::controls::StaticText m_rememberLabel;
    platform::controls::ComboBox m_name;
    platform::controls::EditBox m_password;
    platform::controls::ComboBox m_area;
    platform::controls::CheckBox m_remember;
    platform::controls::ImageButton m_login;
    platform::controls::ImageButton m_unused;
    platform::controls::ImageButton m_register;
    platform::controls::ImageButton m_delete;
    platform::controls::ImageButton m_close;
    std::u16string m_lastName;
    bool m_waiting = false;
    bool m_accountsChanged = false;
    bool m_passwordRefused = false; // the last login was answered "wrong name or password"
    bool m_telling = false;         // a box of this view is open
    bool m_tooManyPending = false;  // to be told once that box closes
};

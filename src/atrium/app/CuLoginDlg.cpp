#include "atrium/app/CuLoginDlg.h"

#include "atrium/app/CMainFrame.h"
#include "atrium/app/LoginBitmapPath.h"
#include "atrium/commands/LobbyCommands.h"
#include "atrium/core/CuLobbyCore.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/core/Utf8.h"
#include "platform/controls/ControlMessages.h"
#include "platform/controls/MessageBox.h"
#include "platform/web/CommunitySite.h"
#include "platform/web/WebText.h"
#include "platform/window/WindowSystem.h"
#include "toolkit/web/CuHtmlContentView.h"
#include "toolkit/web/CuShortMsgDlg.h"
#include "ui/controls/CuBitmapDlg.h"

#include <string>

using NzFoundation::CzString;
using NzMessaging::CzCommand;
using namespace platform::window;
namespace controls = platform::controls;

namespace {

// What the own record's login name gets after the name, by login area (the domain sent).
const char16_t* const kAreaSuffixes[] = {u"", u"", u"@farsail"};
const char16_t* const kAreas[] = {u"Orvane社区", u"远帆网"};

// The login window's bitmaps by their numbers; empty when the packages lack one.
controls::ControlImage loginBitmap(uint32_t id)
{
    CuBitmap bitmap;
    if (!CuBitmap::load(NzFoundation::utf8ToUtf16(atriumart::loginBitmapPath(id)), bitmap))
        return {};
    return controls::ControlImage(bitmap.width, bitmap.height, std::move(bitmap.argb));
}

void openInPageWindow(Window& owner, const std::string& url, const std::u16string& title)
{
    CuShortMsgDlg page(CzString(), CzString(), 216, 2);
    page.setTitle(CzString(title));
    page.setPage(CzString(NzFoundation::utf8ToUtf16(url)), {0, 0, 503, 389});
    page.DoModal(&owner);
}

}

CuLoginDlg::CuLoginDlg(CMainFrame& frame, std::unique_ptr<platform::settings::SettingsStore> store)
    : m_frame(frame), m_store(std::move(store))
{
    if (!m_store)
        m_store = std::make_unique<platform::settings::SettingsStore>();
    openPage = [this](const std::string& url, const std::u16string& title) { openInPageWindow(m_frame, url, title); };
}

CuLoginDlg::~CuLoginDlg()
{
    // A late reply never reaches a view that is gone.
    m_frame.core().request().removeCallBack(this);
    saveAccounts();
    if (m_page)
        m_page->destroy();
    m_page = nullptr;
    destroy();
}

bool CuLoginDlg::create()
{
    using Kind = controls::ComboBox::Kind;
    if (!createChild(m_frame, {0, 0, CMainFrame::kLoginWidth, CMainFrame::kLoginHeight}))
        return false;
    // The background's bands first: the controls are drawn over them.
    bool ok = m_band.create(*this, {0, 0, CMainFrame::kLoginWidth, kPageRect.top}, 98)
        && m_form.create(*this, {0, kPageRect.bottom, CMainFrame::kLoginWidth, CMainFrame::kLoginHeight}, 99)
        && m_nameLabel.create(*this, {8, 350, 56, 366}, 101)
        && m_name.create(*this, {58, 348, 208, 366}, NameBox, Kind::DropDown, true)
        && m_area.create(*this, {216, 348, 318, 366}, AreaList, Kind::DropDownList, false)
        && m_passwordLabel.create(*this, {330, 350, 372, 366}, 102)
        && m_password.create(*this, {375, 348, 525, 368}, PasswordBox)
        && m_remember.create(*this, {530, 350, 544, 364}, RememberBox)
        && m_rememberLabel.create(*this, {547, 350, 604, 366}, 103)
        && m_login.create(*this, {508, 375, 596, 403}, LoginButton)
        && m_unused.create(*this, {28, 257, 96, 278}, UnusedButton, StyleChild) // never shown or used
        && m_register.create(*this, {425, 377, 497, 396}, RegisterButton)
        && m_delete.create(*this, {346, 377, 418, 396}, DeleteButton)
        && m_close.create(*this, {580, 2, 597, 19}, CloseButton);
    if (!ok)
        return false;
    m_nameLabel.setText(u"用户名");
    m_passwordLabel.setText(u"密码");
    m_rememberLabel.setText(u"记住密码");
    m_name.editBox()->setLimitText(kMaxField);
    m_password.setLimitText(kMaxField);
    m_password.setPassword(true);
    m_remember.setChecked(true);
    m_login.setText(u"登录");
    m_login.setDefault(true);
    m_unused.setEnabled(false);
    m_register.setText(u"免费注册");
    m_delete.setText(u"删除帐号");
    m_close.setText(u"×");
    for (const char16_t* area : kAreas)
        m_area.addString(area);
    m_area.setCurrentSelection(0);
    loadBitmaps();

    CuHtmlContentView* page = CuHtmlContentView::create();
    if (page->createWindow(*this, kPageRect)) {
        m_page = page;
        m_page->navigate(CzString(platform::web::communityUrl(kLoginPagePath).c_str()));
    } else {
        page->destroy();
    }

    (void)m_store->load(); // no file yet: no accounts
    m_accounts.load(*m_store);
    fillNames(m_accounts.names());
    return true;
}

bool CuLoginDlg::pageSettled() const { return !m_page || !m_page->isLoading(); }

void CuLoginDlg::loadBitmaps()
{
    CuBitmap shape;
    std::vector<CuRect> runs;
    m_outline.clear();
    if (CuBitmap::load(NzFoundation::utf8ToUtf16(atriumart::loginBitmapPath(310)), shape)
        && cuRegionFromBitmap(shape, kOutlineKey, kOutlineTolerance, runs))
        for (const CuRect& r : runs)
            m_outline.push_back({r.left, r.top, r.right, r.bottom});
    const controls::ControlImage background = loginBitmap(311);
    m_band.setImage(background);
    m_form.setImage(background, 0, kPageRect.bottom);
    // Strips of four pictures: normal, hover, pressed, disabled.
    const struct {
        controls::ImageButton& button;
        uint32_t bitmap, width;
    } strips[] = {{m_login, 203, 88}, {m_unused, 206, 68}, {m_register, 207, 72}, {m_delete, 209, 72}, {m_close, 210, 17}};
    for (const auto& s : strips)
        s.button.setStrip(loginBitmap(s.bitmap), s.width);
}

bool CuLoginDlg::saveAccounts()
{
    if (!m_accountsChanged)
        return true;
    m_accounts.save(*m_store);
    m_accountsChanged = !m_store->save();
    return !m_accountsChanged;
}

void CuLoginDlg::fillNames(const std::vector<std::u16string>& names)
{
    m_name.resetContent();
    for (const std::u16string& name : names)
        m_name.addString(name);
}

void CuLoginDlg::show(uint32_t) { m_name.setFocus(); }

namespace {
constexpr char16_t kTooManyWrongPasswords[] = u"密码错误次数过多，请稍后再试";
}

void CuLoginDlg::tell(const char16_t* text)
{
    m_telling = true;
    controls::MessageBox::show(&m_frame, text, u"");
    m_telling = false;
    if (m_tooManyPending) {
        m_tooManyPending = false;
        tell(kTooManyWrongPasswords);
    }
}

bool CuLoginDlg::onConnectionDropped()
{
    if (!m_passwordRefused)
        return false;
    m_passwordRefused = false;
    if (m_telling)
        m_tooManyPending = true;
    else
        tell(kTooManyWrongPasswords);
    return true;
}

void CuLoginDlg::typeAgainIn(Window& field)
{
    // After a box, the keyboard goes where the player types next: the log-in
    // button he pressed would keep it, and take no text.
    field.setFocus();
}

void CuLoginDlg::setControlsEnabled(bool enabled)
{
    m_name.setEnabled(enabled);
    m_password.setEnabled(enabled);
    m_login.setEnabled(enabled);
    m_area.setEnabled(enabled);
}

void CuLoginDlg::onLogin()
{
    if (m_waiting)
        return;
    const uint16_t domain = static_cast<uint16_t>(std::max(0, m_area.currentSelection()) + 1);
    const std::u16string name = m_name.getText(kMaxField);
    if (name.empty()) {
        tell(u"用户名不能为空");
        typeAgainIn(*m_name.editBox());
        return;
    }
    const std::u16string password = m_password.getText(kMaxField);
    if (password.empty()) {
        tell(u"密码不能为空");
        typeAgainIn(m_password);
        return;
    }
    m_lastName = name;
    setControlsEnabled(false);
    m_waiting = true;
    m_frame.core().hall().loginDomain = domain;
    if (!m_frame.core().request().login(CzString(name), CzString(password), domain, this, kLoginTimeoutSeconds)) {
        // The core told the player already; the time-out brings the controls back.
        return;
    }
}

bool CuLoginDlg::cmdCallBack(uint32_t, CzCommand* command, uint32_t, NzMessaging::CzMsgChannel*, bool timedOut)
{
    m_waiting = false;
    auto* reply = timedOut ? nullptr : commandAs<CmLoginOp>(command);
    if (!reply) {
        if (timedOut)
            tell(u"登录超时，请稍后再试");
        else if (auto* thrown = commandAs<CmThrownMsg>(command)) {
            // 2012: the server makes the next try wait after wrong passwords;
            // 2013: it is too busy to check this one, and no password was wrong.
            m_passwordRefused = thrown->m_msgId == 2001;
            if (thrown->m_msgId == 2001)
                tell(u"用户名或密码错");
            else if (thrown->m_msgId == 2012)
                tell(kTooManyWrongPasswords);
            else if (thrown->m_msgId == 2013)
                tell(u"服务器繁忙，请稍后再试");
        } else
            tell(u"unknown error");
        setControlsEnabled(true);
        typeAgainIn(m_password);
        return true;
    }

    m_passwordRefused = false;
    CuHallContext& hall = m_frame.core().hall();
    const std::u16string name = m_name.getText(99);
    // The password is remembered only when the player asked, and then only sealed.
    m_accounts.remember(name, m_remember.isChecked() ? m_password.getText(kMaxField) : std::u16string());
    m_accountsChanged = true;
    saveAccounts();
    // Kept in memory for the community pages that need it; never written in the clear.
    hall.loginPassword = CzString(m_password.getText(kMaxField));
    hall.loginName = name;
    m_frame.core().request().setFrameValue(reply->userId);
    hall.ownUserId = reply->userId;
    CgUserData record;
    std::u16string loginName = name;
    if (hall.loginDomain < 3)
        loginName += kAreaSuffixes[hall.loginDomain];
    record.str0 = CzString(loginName);
    record.nickname = reply->nickname;
    record.str2 = reply->str2;
    record.goldCredit = static_cast<int64_t>(reply->goldCredit);
    record.word2 = static_cast<uint32_t>(reply->couponCount);
    record.word3 = static_cast<uint32_t>(reply->couponCount >> 32);
    record.empiricalValue = reply->empiricalValue;
    record.modelId = reply->modelId;
    record.clothesId = reply->clothesId;
    record.sex = static_cast<char16_t>(reply->sex);
    addHallUser(hall.users, reply->userId, record);
    if (auto* own = dynamic_cast<CuHallUser*>(hall.users.findUser(reply->userId))) {
        own->data.assign(record);
        own->locationId = reply->locationId;
        own->infoReceived = 1;
    }
    m_password.setText(u"");
    m_frame.enterAfterLogin();
    return true;
}

void CuLoginDlg::onNameTyped()
{
    const std::u16string typed = m_name.getText(kMaxTyped);
    m_lastName = typed;
    WindowSystem::setCursor(PointerShape::Arrow);
    m_name.resetContent();
    if (m_accounts.contains(typed)) {
        m_password.setText(m_accounts.passwordOf(typed));
        m_name.showDropDown(false);
    } else {
        fillNames(m_accounts.namesStartingWith(typed));
        m_name.showDropDown(m_name.count() > 0);
        m_password.setText(u"");
    }
    m_name.setText(typed);
    m_name.editBox()->setCaret(typed.size());
}

void CuLoginDlg::onNamePicked()
{
    const std::u16string name = m_name.itemText(m_name.currentSelection());
    m_password.setText(m_accounts.passwordOf(name));
    // The picked name is the one the box keeps when it loses the focus.
    m_lastName = name;
}

void CuLoginDlg::onDeleteAccount()
{
    const std::u16string name = m_name.getText(kMaxTyped);
    if (!m_accounts.erase(name))
        return;
    if (m_name.count() == 0)
        m_name.setText(u"");
    else if (int32_t at = m_name.findStringExact(name); at >= 0)
        m_name.deleteString(at);
    m_password.setText(u"");
    m_accountsChanged = true;
    saveAccounts();
}

std::string CuLoginDlg::registrationUrl() const
{
    std::string path = kRegisterPath;
    const std::string domain = m_frame.core().hall().domainParam().utf8();
    if (!domain.empty())
        path += "?domain=" + platform::web::urlEncode(domain); // a launch parameter adds no keys of its own
    return platform::web::communityUrl(path);
}

void CuLoginDlg::onRegister()
{
    if (openPage)
        openPage(registrationUrl(), u"注册");
}

void CuLoginDlg::onButton(uint32_t controlId)
{
    switch (controlId) {
    case LoginButton: onLogin(); break;
    case RegisterButton: onRegister(); break;
    case DeleteButton: onDeleteAccount(); break;
    case CloseButton: m_frame.postMessage(MsgClose); break;
    default: break;
    }
}

intptr_t CuLoginDlg::handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled)
{
    if (msg == MsgCommand && controls::commandId(wParam) == NameBox) {
        handled = true;
        switch (controls::commandCode(wParam)) {
        case controls::NotifyComboEditUpdate: onNameTyped(); break;
        case controls::NotifyComboSelChange: onNamePicked(); break;
        case controls::NotifyComboKillFocus: m_name.setText(m_lastName); break;
        default: break;
        }
        return 0;
    }
    if (msg == MsgKeyDown) {
        // The keys the controls hand up: Enter logs in, Escape closes, Tab goes to the other field.
        handled = true;
        if (wParam == KeyReturn && m_login.isEnabled())
            onLogin();
        else if (wParam == KeyEscape)
            m_frame.postMessage(MsgClose);
        else if (wParam == KeyTab)
            (m_password.hasFocus() ? static_cast<Window&>(*m_name.editBox()) : m_password).setFocus();
        return 0;
    }
    return CuControlView::handleMessage(msg, wParam, lParam, handled);
}

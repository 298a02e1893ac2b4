/*
 * Builds the login window, sends one login request at a time and turns the reply into session data
 * in the hall context. A button press goes through onButton to onLogin, which checks the fields,
 * locks the controls and sends; cmdCallBack then ends the wait. On success it stores the user id,
 * the password and the own record in the hall before the frame moves on, because later views read
 * them there.
 */
#include "atrium/app/CuLoginView.h"

#include "atrium/app/CMainFrame.h"
#include "atrium/commands/LobbyCommands.h"
#include "atrium/core/CuLobbyCore.h"
#include "foundation/commands/CommonCommands.h"
#include "platform/controls/MessageBox.h"

using NzFoundation::CzString;
using NzMessaging::CzCommand;
using namespace platform::window;
namespace controls = platform::controls;

CuLoginView::~CuLoginView()
{
    // A late reply never reaches a view that is gone.
    m_frame.core().request().removeCallBack(this);
    // The window goes while the child controls still exist, since members are destructed only
    // after this body.
    destroy();
}

bool CuLoginView::create()
{
    if (!createChild(m_frame, {0, 0, CMainFrame::kLoginWidth, CMainFrame::kLoginHeight}))
        return false;
    // The chain stops at the first control that fails, and create() then returns false before any
    // text is set.
    bool ok = m_welcome.create(*this, {40, 60, 566, 300}, 100)
        && m_nameLabel.create(*this, {8, 350, 56, 370}, 101) && m_name.create(*this, {58, 346, 208, 370}, NameBox)
        && m_passwordLabel.create(*this, {330, 350, 372, 370}, 102)
        && m_password.create(*this, {375, 346, 525, 370}, PasswordBox)
        && m_login.create(*this, {508, 375, 596, 403}, LoginButton) && m_close.create(*this, {580, 2, 597, 19}, CloseButton);
    if (!ok)
        return false;
    m_welcome.setText(u"Orvane社区\n\n欢迎来到Orvane社区。请输入用户名和密码登录。");
    m_nameLabel.setText(u"用户名");
    m_passwordLabel.setText(u"密码");
    m_name.setLimitText(kMaxField);
    m_password.setLimitText(kMaxField);
    m_password.setPassword(true);
    m_login.setText(u"登录");
    m_login.setDefault(true);
    m_close.setText(u"×");
    return true;
}

void CuLoginView::show(uint32_t) { m_name.setFocus(); }

void CuLoginView::tell(const char16_t* text)
{
    controls::MessageBox::show(&m_frame, text, u"");
}

void CuLoginView::setControlsEnabled(bool enabled)
{
    m_name.setEnabled(enabled);
    m_password.setEnabled(enabled);
    m_login.setEnabled(enabled);
}

void CuLoginView::onLogin()
{
    // m_waiting stays set from the request until cmdCallBack, so a second press in between sends
    // nothing.
    if (m_waiting)
        return;
    const uint16_t domain = 1;
    const std::u16string name = m_name.getText(kMaxField);
    if (name.empty()) {
        tell(u"用户名不能为空");
        return;
    }
    const std::u16string password = m_password.getText(kMaxField);
    if (password.empty()) {
        tell(u"密码不能为空");
        return;
    }
    m_lastName = name;
    setControlsEnabled(false);
    m_waiting = true;
    // The match room view puts this domain into the address of its match-entry page.
    m_frame.core().hall().loginDomain = domain;
    if (!m_frame.core().request().login(CzString(name), CzString(password), domain, this, kLoginTimeoutSeconds)) {
        // The core told the player already; the time-out brings the controls back.
        return;
    }
}

bool CuLoginView::cmdCallBack(uint32_t, CzCommand* command, uint32_t, NzMessaging::CzMsgChannel*, bool timedOut)
{
    m_waiting = false;
    // Null both on a time-out and when the reply is some other command, so one branch covers every
    // failure.
    auto* reply = timedOut ? nullptr : commandAs<CmLoginOp>(command);
    if (!reply) {
        if (timedOut)
            tell(u"登录超时，请稍后再试");
        else if (auto* thrown = commandAs<CmThrownMsg>(command)) {
            if (thrown->m_msgId == 2001)
                tell(u"用户名或密码错");
        } else
            tell(u"unknown error");
        setControlsEnabled(true);
        return true;
    }

    CuHallContext& hall = m_frame.core().hall();
    // Kept in memory for the community pages that need it; never written anywhere.
    hall.loginPassword = CzString(m_password.getText(kMaxField));
    m_frame.core().request().setFrameValue(reply->userId);
    hall.ownUserId = reply->userId;
    CgUserData record;
    record.str0 = CzString(m_name.getText(99));
    record.nickname = reply->nickname;
    record.str2 = reply->str2;
    record.goldCredit = static_cast<int64_t>(reply->goldCredit);
    // The coupon count is split into halves: 4294967301 (2^32 + 5) gives word2 = 5 and word3 = 1,
    // which CuMJMatchRoomView::updateMatchInfo joins again.
    record.word2 = static_cast<uint32_t>(reply->couponCount);
    record.word3 = static_cast<uint32_t>(reply->couponCount >> 32);
    record.empiricalValue = reply->empiricalValue;
    record.modelId = reply->modelId;
    record.clothesId = reply->clothesId;
    record.sex = static_cast<char16_t>(reply->sex);
    addHallUser(hall.users, reply->userId, record);
    // addHallUser leaves an existing user as it was, so the new record is assigned here; otherwise
    // a user already in the list would keep older data.
    if (auto* own = dynamic_cast<CuHallUser*>(hall.users.findUser(reply->userId))) {
        own->data.assign(record);
        own->locationId = reply->locationId;
        own->infoReceived = 1;
    }
    // Emptied only after the text was copied to hall.loginPassword above.
    m_password.setText(u"");
    m_frame.enterAfterLogin();
    return true;
}

void CuLoginView::onButton(uint32_t controlId)
{
    if (controlId == LoginButton)
        onLogin();
    else if (controlId == CloseButton)
        m_frame.postMessage(MsgClose);
}

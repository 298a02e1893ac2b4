/*
 * Creates the bar's controls in OnInit, places them in OnResize and turns button presses into
 * calls on the dialog owner or its request object. The turn, failed and take-over flags are stored
 * apart from the panels: the setters record a flag first and touch a panel only if it exists, and
 * OnInit shows the icons from the flags. The waiting and take-over icons share one corner, so
 * several methods decide together which of them is seen.
 */
#include "pavilion/ui/CuCtrlBarDlg.h"

#include "pavilion/game/CuMJRequest.h"
#include "pavilion/ui/IuMJDialogOwner.h"
#include "pavilion/ui/MjDialogLook.h"

#include "foundation/core/CzLog.h"
#include "foundation/core/Utf8.h"
#include "ui/controls/CuButton.h"
#include "ui/controls/CuPanel.h"
#include "ui/controls/CuStatic.h"
#include "foundation/core/LogModules.h"

namespace {
constexpr NzFoundation::CzLogCategory kBarLog =
    NzFoundation::logCategory(NzFoundation::LogArea::Mahjong, NzFoundation::LogModule::ControlBar);
constexpr int32_t kPlateWidth = 213, kStripHeight = 35, kIconSide = 28, kIconHeight = 27;
constexpr int32_t kChatWidth = 76, kChatHeight = 29;
// The dealer mark's picture inside "/btn/PositionText.dds".
const CuRect kDealerRect{84, 0, 107, 29};
// The dealer mark shares the strip's id.
constexpr int32_t kDealerId = 109;
}

// Null for an id that is not one of the three icons, and for a known icon before OnInit has made
// its panel.
CuPanel* CuCtrlBarDlg::icon(int32_t id) const
{
    return id == kWaiting ? m_waiting : id == kFailed ? m_failedIcon : id == kTakeOverIcon ? m_takeOverIcon : nullptr;
}

bool CuCtrlBarDlg::OnInit()
{
    SetFont(1, u"宋体", 14, 400);
    // The index is the texture number the image helpers below are given, so a number changed here
    // must change there too.
    const struct {
        uint32_t index;
        const char16_t* file;
    } textures[] = {{1, u"/ui/Icon_waiting.dds"},          {2, u"/ui/Icon_failed.dds"},
                    {4, u"/ui/Icon_takeover.dds"},         {5, u"/commonres/bg/BG_CtrlBar.dds"},
                    {27, u"/btn/BG_ctzt.dds"},             {41, u"/btn/PositionText.dds"},
                    {28, u"/commonres/btn/Recharge.dds"},  {29, u"/commonres/btn/TakeOver.dds"},
                    {30, u"/commonres/btn/History.dds"},   {31, u"/commonres/btn/Quit.dds"},
                    {73, u"/commonres/btn/Btn_ChatHide.dds"}, {74, u"/commonres/btn/Btn_ChatShow.dds"},
                    {75, u"/commonres/btn/Slang.dds"}};
    for (const auto& t : textures)
        SetTexture(t.index, t.file);
    SetBackgroundColors(0);
    SetCallback(this);
    // The zero positions here and below are provisional, as is the strip's width of 2048; OnResize
    // sets the real ones.
    m_strip = mjlook::imagePanel(*this, 109, 0, 0, 2048, kStripHeight, 5);
    m_plate = mjlook::imagePanel(*this, 110, 0, 0, kPlateWidth, kHeight, 27);
    mjlook::imageButton(*this, kRecharge, 0, 0, 60, 58, 28);
    mjlook::imageButton(*this, kTakeOver, 0, 0, 45, 58, 29);
    mjlook::imageButton(*this, kHistory, 0, 0, 45, 58, 30);
    mjlook::imageButton(*this, kQuit, 0, 0, 45, 58, 31);
    mjlook::imageButton(*this, kHideChat, 0, 0, kChatWidth, kChatHeight, 73);
    // Hide and show lie on the same spot, so only one may be visible; the bar starts as if the
    // chat were open.
    if (CuButton* show = mjlook::imageButton(*this, kShowChat, 0, 0, kChatWidth, kChatHeight, 74))
        show->SetVisible(false);
    mjlook::imageButton(*this, kSlang, 0, 0, 75, kChatHeight, 75);
    m_waiting = mjlook::imagePanel(*this, kWaiting, 0, 0, kIconSide, kIconHeight, 1);
    m_failedIcon = mjlook::imagePanel(*this, kFailed, 0, 0, kIconSide, kIconHeight, 2);
    m_takeOverIcon = mjlook::imagePanel(*this, kTakeOverIcon, 0, 0, kIconSide, kIconHeight, 4);
    // A flag set before the controls existed takes effect here.
    m_waiting->SetVisible(m_turn);
    m_failedIcon->SetVisible(m_failed);
    m_takeOverIcon->SetVisible(m_takeOver);
    // Wind and dealer mark read the same texture 41. Both stay hidden until a seat wind is set.
    m_wind = mjlook::imagePanel(*this, kWind, 0, 0, 21, 21, 41);
    m_wind->SetVisible(false);
    m_dealer = mjlook::imagePanel(*this, kDealerId, 0, 0, 23, 29, 41, kDealerRect);
    if (m_dealer)
        m_dealer->SetVisible(false);
    m_name = mjlook::label(*this, kName, u"", 0, 0, 120, 14, 1);
    m_wealth = mjlook::label(*this, kWealth, u"财富:", 0, 0, 200, 14, 1);
    m_honour = mjlook::label(*this, kHonour, u"荣誉值:", 0, 0, 120, 14, 1);
    m_fps = mjlook::label(*this, kFps, u"FPS", 0, 0, 120, 14, 1);
    if (m_fps)
        m_fps->SetVisible(false);
    return true;
}

// Lays the bar out from the right and bottom edges. For a view 1024 wide and 88 high, the strip
// starts at y = 53 and the plate at x = 811, y = 24.
void CuCtrlBarDlg::OnResize(int32_t w, int32_t h)
{
    auto place = [](CuControl* c, int32_t x, int32_t y) {
        if (c)
            c->SetLocation(x, y);
    };
    place(m_waiting, 0, 0);
    place(m_takeOverIcon, 0, 0);
    // Stands beside the corner the other two icons share, so a failure can show together with
    // either of them.
    place(m_failedIcon, kIconSide, 0);
    const int32_t stripY = h - kStripHeight;
    if (m_strip) {
        m_strip->SetLocation(0, stripY);
        m_strip->SetSize(w, kStripHeight);
        // The source rectangle follows the width, so the strip's picture is cropped and not
        // stretched.
        m_strip->SetTextureRect(CuRect{0, 0, w, kStripHeight});
    }
    const int32_t plateX = w - kPlateWidth, plateY = h - 64;
    place(m_plate, plateX, plateY);
    int32_t x = plateX + 3;
    for (int32_t id : {kRecharge, kTakeOver, kHistory, kQuit})
        if (CuButton* b = button(id)) {
            // Each button starts 4 pixels after the one before: at plateX 811, recharge is at 814
            // and, being 60 wide, puts take-over at 878. A missing button leaves no gap.
            b->SetLocation(x, plateY + 3);
            x += b->GetBoundingBox().Width() + 4;
        }
    const int32_t chatX = plateX - kChatWidth - 4;
    place(button(kHideChat), chatX, h - kChatHeight);
    place(button(kShowChat), chatX, h - kChatHeight);
    place(button(kSlang), chatX - kChatWidth, h - kChatHeight);
    const int32_t labelY = stripY + 9;
    // Fields run leftwards without gaps, each offset adding the field's own width to the one
    // before. At width 1024, wealth starts at 445, honour at 325, name at 205 and the wind at 184,
    // so widening one means changing the offsets of those to its left.
    place(m_wealth, w - 200 - 76 - 213 - 90, labelY);
    place(m_honour, w - 120 - 76 - 200 - 213 - 90, labelY);
    place(m_name, w - 120 - 120 - 76 - 200 - 213 - 90, labelY);
    place(m_wind, w - 21 - 120 - 120 - 76 - 200 - 213 - 90, stripY + 6);
    place(m_dealer, 10, stripY + 4);
    place(m_fps, 10, labelY);
}

// The control id alone decides; the event code is not looked at. Without a request object,
// take-over does nothing, while the actions on the owner still run.
void CuCtrlBarDlg::OnGUIEvent(uint32_t, int32_t controlId, CuControl*, void*)
{
    CuMJRequest* request = m_owner.request();
    switch (controlId) {
    case kRecharge:
        m_owner.openRechargePage();
        break;
    case kHistory:
        m_owner.showHistory();
        if (request)
            request->RetrieveHistoryRecordList();
        // Stays disabled until enableHistoryButton(true) is called, which keeps a second press
        // from asking again meanwhile.
        enableHistoryButton(false);
        break;
    case kTakeOver:
        if (request)
            request->takeOver();
        break;
    case kQuit:
        m_owner.quitTable();
        break;
    case kHideChat:
        NZ_TRACE(kBarLog, "CuCtrlBarDlg::OnGUIEvent()-> the chat hidden \n");
        m_owner.showChatWindow(false);
        // The owner is asked for the state instead of assuming the chat really went, so the
        // buttons match what it reports.
        setChatButtons(m_owner.chatShown(), false);
        break;
    case kShowChat:
        NZ_TRACE(kBarLog, "CuCtrlBarDlg::OnGUIEvent()-> the chat shown \n");
        // The blink is stopped before the left half is restored, so that it does not switch the
        // face again afterwards.
        m_owner.stopChatBlink();
        setShowChatHalf(false);
        m_owner.showChatWindow(true);
        setChatButtons(m_owner.chatShown(), false);
        break;
    case kSlang:
        m_owner.toggleSlang();
        break;
    default:
        break;
    }
}

// The two faces lie side by side in one texture, each 76 wide: the right one is the rectangle from
// x = 76 to 152. The rectangle is written straight into the element, hence the Invalidate call.
void CuCtrlBarDlg::setShowChatHalf(bool right)
{
    CuButton* b = button(kShowChat);
    if (!b)
        return;
    if (CuDlgElement* face = b->GetElement(0)) {
        const int32_t left = right ? kChatWidth : 0;
        face->TextureRect = CuRect{left, 0, left + kChatWidth, kChatHeight};
        b->Invalidate();
    }
}

// A turn hides the take-over icon because both use the same corner; when the turn ends, the icon
// returns if the take-over flag is still set.
void CuCtrlBarDlg::setTurn(uint8_t on)
{
    m_turn = on;
    m_third = 0;
    if (m_takeOverIcon)
        m_takeOverIcon->SetVisible(on ? false : m_takeOver != 0);
    if (m_waiting)
        m_waiting->SetVisible(on != 0);
}

void CuCtrlBarDlg::setFailed(uint8_t on)
{
    m_failed = on;
    if (m_failedIcon)
        m_failedIcon->SetVisible(on != 0);
}

// A forced call disables the button whatever the value of on. Otherwise the button is enabled only
// while the player is not taken over, and the waiting icon gives way to the take-over icon,
// returning from the stored turn flag afterwards.
void CuCtrlBarDlg::setTakeOver(uint8_t on, uint8_t forced)
{
    m_takeOver = on;
    if (m_takeOverIcon)
        m_takeOverIcon->SetVisible(on != 0);
    CuButton* b = button(kTakeOver);
    if (forced) {
        if (b)
            b->SetEnabled(false);
    } else if (!on) {
        if (b)
            b->SetEnabled(true);
        if (m_waiting)
            m_waiting->SetVisible(m_turn != 0);
    } else {
        if (b)
            b->SetEnabled(false);
        if (m_waiting)
            m_waiting->SetVisible(false);
    }
}

// Clears turn and failure but keeps the take-over flag, so that icon reappears if the player is
// still taken over.
void CuCtrlBarDlg::resetIcons()
{
    m_turn = 0;
    m_third = 0;
    if (m_waiting)
        m_waiting->SetVisible(false);
    if (m_takeOverIcon)
        m_takeOverIcon->SetVisible(m_takeOver != 0);
    setFailed(0);
}

// Accepts 0 to 4. A larger value, or a call before the wind panel exists, is logged and returns
// false with the display unchanged.
bool CuCtrlBarDlg::setPosText(uint32_t wind)
{
    if (wind > 4) {
        NZ_WARN(kBarLog, "[Warning]CuCtrlBarDlg::setPosText()->p_ePosText is out of range! \n");
        return false;
    }
    if (!m_wind) {
        NZ_ERROR(kBarLog, "[Error]CuCtrlBarDlg::setPosText()->m_pPosiTionPanel is NULL! \n");
        return false;
    }
    return mjlook::showSeatWind(m_wind, m_dealer, wind);
}

void CuCtrlBarDlg::hidePosText()
{
    if (m_wind)
        m_wind->SetVisible(false);
    if (m_dealer)
        m_dealer->SetVisible(false);
}

void CuCtrlBarDlg::setInfoVisible(bool visible)
{
    for (CuStatic* s : {m_name, m_wealth, m_honour})
        if (s)
            s->SetVisible(visible);
}

// Wealth and honour fall back to their bare captions; the name has no caption and becomes empty.
void CuCtrlBarDlg::clearInfo()
{
    if (m_name)
        m_name->SetText(u"");
    if (m_wealth)
        m_wealth->SetText(u"财富:");
    if (m_honour)
        m_honour->SetText(u"荣誉值:");
}

void CuCtrlBarDlg::setName(const std::u16string& name)
{
    if (m_name)
        m_name->SetText(name);
}

// The text is shown as given behind the caption, so any number formatting is up to the caller;
// setHonour converts its number itself.
void CuCtrlBarDlg::setWealth(const std::u16string& text)
{
    if (m_wealth)
        m_wealth->SetText(u"财富: " + text);
}

void CuCtrlBarDlg::setHonour(int32_t honour)
{
    if (m_honour)
        m_honour->SetText(u"荣誉值: " + NzFoundation::utf8ToUtf16(std::to_string(honour)));
}

void CuCtrlBarDlg::setChatButtons(bool chatVisible, bool)
{
    // Whichever way the chat came or went (these buttons, the window
    // manager's close, a seat), the button shown is the one that works.
    mjlook::show(button(kHideChat), chatVisible);
    mjlook::show(button(kShowChat), !chatVisible);
}

void CuCtrlBarDlg::enableHistoryButton(bool on)
{
    if (CuButton* b = button(kHistory))
        b->SetEnabled(on);
}

void CuCtrlBarDlg::setFpsText(uint32_t count)
{
    if (m_fps)
        m_fps->SetText(NzFoundation::utf8ToUtf16(std::to_string(count) + " FPS"));
}

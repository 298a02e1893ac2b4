/*
 * Builds and updates the panel of one rival out of two dialogs laid at the same place, one for the
 * labels and marks and one for the speech bubble. init must run first, since it creates the
 * controls that the setters use without a test and fixes the position that layoutPanel,
 * panelAnchor and createBubble branch on. The window size is remembered by layoutPanel, so that a
 * long nickname can trigger a new layout on its own. The bubble controls are made on first need.
 */
#include "pavilion/ui/CuMJRivalPanel.h"

#include "pavilion/game/CuMJCardsInRival.h"
#include "pavilion/ui/MjDialogLook.h"

#include "foundation/core/CzLog.h"
#include "foundation/core/Utf8.h"
#include "ui/controls/CuPanel.h"
#include "ui/controls/CuStatic.h"
#include "foundation/core/LogModules.h"

namespace {
constexpr NzFoundation::CzLogCategory kRivalLog =
    NzFoundation::logCategory(NzFoundation::LogArea::Mahjong, NzFoundation::LogModule::RivalPanels);
constexpr int32_t kSideWidth = 87, kSideHeight = 180, kFrontWidth = 220, kFrontHeight = 91;
constexpr int32_t kMarkWidth = 28, kMarkHeight = 27, kAvatarWidth = 87, kAvatarHeight = 91;
constexpr uint32_t kAvatarTextureBase = 100, kBubbleFont = 10000;
const CuRect kDealerRect{84, 0, 107, 29};
}

void CuMJRivalPanel::init(CuDlgResourceManager* manager, uint8_t position)
{
    m_position = position;
    m_panel.Init(manager, false);
    m_panel.SetBackgroundColors(0);
    m_panel.SetFont(0, u"宋体", 12, 400);
    m_panel.SetTexture(1, u"/ui/Icon_waiting.dds");
    m_panel.SetTexture(2, u"/ui/Icon_failed.dds");
    m_panel.SetTexture(3, u"/ui/Icon_verified.dds");
    m_panel.SetTexture(4, u"/ui/Icon_takeover.dds");
    m_panel.SetTexture(41, u"/btn/PositionText.dds");
    m_panel.SetTexture(201, u"/ui/Icon_Special0.dds");
    m_panel.SetTexture(202, u"/ui/Icon_Special1.dds");
    m_bubbleDialog.Init(manager, false);
    m_bubbleDialog.SetBackgroundColors(0);
    m_bubbleDialog.SetTexture(10001, u"/ui/SlangLeft.dds");
    m_bubbleDialog.SetTexture(10002, u"/ui/SlangRight.dds");
    m_bubbleDialog.SetFont(kBubbleFont, u"宋体", 13, 900);
    m_turnFrame = mjlook::imagePanel(m_panel, 29, 0, 0, 132, 132, 201);
    m_turnFrame->SetVisible(false);
    m_name = mjlook::label(m_panel, 101, u"昵称：", 0, 0, 130, 22, 0);
    m_wealth = mjlook::label(m_panel, 102, u"财富：", 0, 0, 130, 22, 0);
    m_honour = mjlook::label(m_panel, 103, u"荣誉：", 0, 0, 130, 22, 0);
    m_avatar = mjlook::imagePanel(m_panel, 104, 0, 0, kAvatarWidth, kAvatarHeight, -1);
    m_waiting = mjlook::imagePanel(m_panel, 105, 0, 0, kMarkWidth, kMarkHeight, 1);
    m_failed = mjlook::imagePanel(m_panel, 106, 0, 0, kMarkWidth, kMarkHeight, 2);
    m_verified = mjlook::imagePanel(m_panel, 108, 0, 0, kMarkWidth, kMarkHeight, 3);
    m_posText = mjlook::imagePanel(m_panel, 109, 0, 0, 21, 21, 41);
    m_dealer = mjlook::imagePanel(m_panel, 110, 0, 0, 23, 29, 41, kDealerRect);
    for (CuPanel* p : {m_waiting, m_failed, m_verified, m_posText, m_dealer})
        p->SetVisible(false);
    m_panel.SetVisible(false);
}

// The side panels are tall and sit 150 pixels above the vertical middle; the opposite one is wide
// and sits 3 pixels from the top. In a 1024 x 768 window with the margin at 5, the right panel
// lands at x = 1024 - 5 - 87 = 932, y = 294 - 150 = 144, and the opposite one at 402, 3.
void CuMJRivalPanel::layoutPanel(int32_t w, int32_t h)
{
    m_width = w;
    m_height = h;
    const bool side = m_position != 2;
    const int32_t pw = side ? kSideWidth : kFrontWidth, ph = side ? kSideHeight : kFrontHeight;
    int32_t x = 5, y = (h - kSideHeight) / 2 - 150;
    if (m_position == 1)
        x = w - m_rightMargin - kSideWidth;
    else if (m_position == 2)
        x = (w - kFrontWidth) / 2, y = 3;
    // Both dialogs share one origin, so the bubble offsets in createBubble are relative to the
    // rival's panel and follow it.
    for (CuDialog* d : {&m_panel, &m_bubbleDialog}) {
        d->SetLocation(x, y);
        d->SetSize(pw, ph);
    }
    int32_t ax = 0, ay = 62;
    if (side) {
        m_name->SetLocation(0, 0);
        m_wealth->SetLocation(0, 22);
        m_honour->SetLocation(0, 44);
        m_failed->SetLocation(59, 157);
        m_waiting->SetLocation(0, 157);
        m_verified->SetLocation(0, 157);
    } else {
        ax = 28, ay = 0;
        m_name->SetLocation(120, 25);
        m_wealth->SetLocation(120, 47);
        m_honour->SetLocation(120, 69);
        m_failed->SetLocation(0, 64);
        m_waiting->SetLocation(0, 0);
        m_verified->SetLocation(0, 0);
    }
    m_avatar->SetLocation(ax, ay);
    m_posText->SetLocation(ax + 1, ay + 1);
    // The remaining marks hang on the avatar's corner: the 23 x 29 dealer mark ends at 86, 89
    // inside the 87 x 91 picture, and the 132 x 132 turn frame surrounds it with 19 to 24 pixels
    // on each side.
    m_dealer->SetLocation(ax + 63, ay + 60);
    m_turnFrame->SetLocation(ax - 21, ay - 22);
}

// The point that playEffect adds its offsets to. It leaves out the 150 pixel lift of the side
// panels: at a height of 768 their anchor is y = 294 + 180 = 474, while the panel itself ends at
// 324. The right-hand x is fixed at width - 102 and does not follow m_rightMargin.
void CuMJRivalPanel::panelAnchor(int32_t& x, int32_t& y) const
{
    const int32_t ph = m_position == 2 ? kFrontHeight : kSideHeight;
    if (m_position == 1)
        x = m_width - 102, y = (m_height - 180) / 2 + ph;
    else if (m_position == 2)
        x = (m_width - 220) / 2, y = ph + 3;
    else
        x = 5, y = (m_height - 180) / 2 + ph;
}

void CuMJRivalPanel::render()
{
    m_panel.OnRender(1.0f);
    m_bubbleDialog.OnRender(1.0f);
}

// Numbers outside 0 to 1000 fall back to picture 1. Both 0 and 1000 hide the panel, yet the number
// is stored first, so avatarId tells 0 from the rest for seatedRivalsShown.
void CuMJRivalPanel::setAvatar(int32_t n)
{
    if (n < 0 || n > 1000)
        n = 1;
    m_avatarId = n;
    if (n == 0 || n == 1000) {
        m_panel.SetVisible(false);
        return;
    }
    const uint32_t texture = kAvatarTextureBase + static_cast<uint32_t>(n);
    // The file is loaded only while the slot is empty: picture 7 goes to slot 107 from
    // player_7_s.dds, and a later call with 7 reuses it.
    if (!m_panel.GetTexture(texture)) {
        const std::string file = "/commonres/icon/player_" + std::to_string(n) + "_s.dds";
        m_panel.SetTexture(texture, NzFoundation::utf8ToUtf16(file));
        createBubble();
    }
    m_avatar->SetTextureIndex(static_cast<int32_t>(texture));
    m_avatar->SetTextureRect(CuRect{0, 0, kAvatarWidth, kAvatarHeight});
    m_panel.SetVisible(true);
}

void CuMJRivalPanel::setNickname(const std::u16string& name)
{
    m_name->SetText(u"昵称： " + name);
    if (m_position != 1)
        return;
    // A long name of the right-hand player moves its panel away from the edge.
    int width = 0;
    // Characters from 129 up count double, so four Chinese characters give 8 and keep the margin
    // of 5, while five give 10 and move the panel to 15.
    for (char16_t c : name)
        width += c < 129 ? 1 : 2;
    m_rightMargin = width > 8 ? 15 : 5;
    layoutPanel(m_width, m_height);
}

void CuMJRivalPanel::setWealth(const std::u16string& text) { m_wealth->SetText(u"财富： " + text); }

void CuMJRivalPanel::setHonour(int32_t honour)
{
    m_honour->SetText(u"荣誉： " + NzFoundation::utf8ToUtf16(std::to_string(honour)));
}

void CuMJRivalPanel::resetLabels()
{
    m_name->SetText(u"昵称：");
    m_wealth->SetText(u"财富：");
    m_honour->SetText(u"荣誉：");
}

void CuMJRivalPanel::setPanelVisible(bool visible) { m_panel.SetVisible(visible); }

// Takes 0 to 4; setSeatWinds sends 0 to 3 for the seat and 4 for the dealer. A refused value
// leaves both marks as they were.
bool CuMJRivalPanel::setPosText(uint32_t p)
{
    if (p > 4) {
        NZ_WARN(kRivalLog, "[Warning]CuMJCardsInRival::setPosText()->p_ePosText is out of range! \n");
        return false;
    }
    if (!m_posText) {
        NZ_ERROR(kRivalLog, "[Error]CuMJCardsInRival::setPosText()->m_pPosTextPanel is NULL! \n");
        return false;
    }
    return mjlook::showSeatWind(m_posText, m_dealer, p);
}

void CuMJRivalPanel::hidePosText()
{
    m_posText->SetVisible(false);
    m_dealer->SetVisible(false);
}

void CuMJRivalPanel::sync(const CuMJCardsInRival& rival)
{
    // The turn frame stays still while it is this player's turn, so a waiting
    // table draws nothing.
    m_turnFrame->SetVisible(rival.turn());
    // The waiting and verified marks occupy the same spot in layoutPanel, so waiting gives way to
    // verified.
    m_waiting->SetVisible(rival.turn() && !rival.verified());
    m_verified->SetVisible(rival.verified());
    m_failed->SetVisible(rival.failed());
}

// Runs its body once, guarded by m_bubbleMade, and relies on the position set in init: the
// right-hand player gets texture 10002 and a bubble that starts 95 pixels left of his panel, the
// others get 10001.
void CuMJRivalPanel::createBubble()
{
    if (m_bubbleMade)
        return;
    m_bubbleMade = true;
    int32_t px = -95, py = 155, tx = -111, ty = 162;
    if (m_position == 2)
        px = 20, py = 95, tx = 4, ty = 102;
    else if (m_position == 3)
        px = 5, py = 155, tx = -12, ty = 162;
    m_bubble = mjlook::imagePanel(m_bubbleDialog, 1000, px, py, 214, 70, m_position == 1 ? 10002 : 10001);
    m_bubbleText = mjlook::label(m_bubbleDialog, 101, u"", tx, ty, 214, 70, kBubbleFont, 0xFF000000,
                                 DT_CENTER | DT_VCENTER);
    m_bubble->SetVisible(false);
    m_bubbleText->SetVisible(false);
}

void CuMJRivalPanel::setSlangText(const std::u16string& text)
{
    createBubble();
    m_bubbleText->SetText(text);
}

void CuMJRivalPanel::showSlang(bool show)
{
    createBubble();
    m_bubbleShown = show;
    m_bubble->SetVisible(show);
    m_bubbleText->SetVisible(show);
    if (show) {
        // A new phrase starts opaque again, whatever an earlier fade left behind.
        m_bubbleAlpha = 255;
        m_bubble->SetAlpha(255);
    }
}

// Only the bubble picture changes its alpha; the text keeps its own. Before the bubble is made
// there is nothing to fade and the result is false.
bool CuMJRivalPanel::fadeBubble()
{
    if (!m_bubble)
        return false;
    m_bubbleAlpha = static_cast<uint8_t>(m_bubbleAlpha - kFadeStep);
    m_bubble->SetAlpha(m_bubbleAlpha);
    return m_bubbleAlpha != 0;
}

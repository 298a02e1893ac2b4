/*
 * Creates and updates the controls that show one player on the table dialog. A panel needs its
 * side and attach() first, since the side goes into control ids and positions, and the create
 * calls do nothing without a dialog. Each control is made once and its pointer kept; the setters
 * skip controls that were not created. The name, wealth and portrait follow setVisible, while
 * role, bid and ready marks are switched on by their own setters. layout() computes the places
 * from the window size.
 */
#include "lord/client/PlayerPanel.h"

#include "cardgame/client/PanelControls.h"
#include "ui/controls/CuDialog.h"
#include "ui/controls/CuPanel.h"
#include "ui/controls/CuStatic.h"

namespace lord {

namespace {

using cardgame::panel::addImage;
using cardgame::panel::place;

}

// Loads the textures into the numbered slots that the rest of the class uses. Slots 140 to 142
// must stay in the order of the bids 1 to 3, because showBid computes the slot from the bid.
void PlayerPanel::attach(CuDialog* dialog)
{
    m_dialog = dialog;
    if (!dialog)
        return;
    dialog->SetTexture(6, u"/lordres/lord.dds");
    dialog->SetTexture(7, u"/lordres/peasant.dds");
    dialog->SetTexture(140, u"lordres/Static_Call_MU_1.dds");
    dialog->SetTexture(141, u"lordres/Static_Call_MU_2.dds");
    dialog->SetTexture(142, u"lordres/Static_Call_MU_3.dds");
    dialog->SetTexture(143, u"lordres/Image_Pass.dds");
    dialog->SetTexture(144, u"commonres/btn/Image_OK.dds");
}

void PlayerPanel::createRoleImage(int32_t id)
{
    if (m_dialog && !roleImage)
        roleImage = addImage(m_dialog, id, 32, 32, 6);
}

static CuStatic* addLabel(CuDialog* d, int32_t id, const char16_t* text)
{
    return cardgame::panel::addLabel(d, id, text, {{20, 220, 220, 260}, DT_LEFT | DT_VCENTER | DT_SINGLELINE, false});
}

void PlayerPanel::createNameLabel(int32_t id)
{
    if (m_dialog && !nameLabel)
        nameLabel = addLabel(m_dialog, id, u"");
}

// Makes the coin together with the label. Its id depends on the side: 265 on side 0, 2265 on side
// 2.
void PlayerPanel::createWealthLabel(int32_t id)
{
    if (!m_dialog || wealthLabel)
        return;
    wealthLabel = addLabel(m_dialog, id, u"");
    if (!moneyIcon) {
        m_dialog->SetTexture(132, u"btn/money.dds");
        moneyIcon = addImage(m_dialog, 265 + static_cast<int32_t>(side) * 1000, 13, 11, 132);
    }
}

void PlayerPanel::createHonourLabel(int32_t id)
{
    if (m_dialog && !honourLabel) {
        honourLabel = addLabel(m_dialog, id, u"荣誉：");
        // Starts hidden; setVisible(true) brings it up with the other controls.
        if (honourLabel)
            honourLabel->SetVisible(false);
    }
}

// Every panel's marks start from ids 266 and 267; each side adds its own
// thousand to them, so that every control of the dialog has an id of its own.
void PlayerPanel::createBidMark()
{
    if (m_dialog && !bidMark)
        bidMark = addImage(m_dialog, 266 + static_cast<int32_t>(side) * 1000, 82, 53, 140);
}

void PlayerPanel::createReadyMark()
{
    if (m_dialog && !readyMark)
        readyMark = addImage(m_dialog, 267 + static_cast<int32_t>(side) * 1000, 77, 42, 144);
}

void PlayerPanel::setIcon(int32_t portraitId, uint32_t iconNumber, uint32_t textureIndex)
{
    setPortrait(portraitId, cardgame::panel::avatarPath("commonres/icon", iconNumber), textureIndex);
}

// Replaces the portrait. The old panel is removed under the id it was created with, which may
// differ from the new one. The result tells only whether the texture loaded; the panel is added in
// either case.
bool PlayerPanel::setPortrait(int32_t id, const std::u16string& file, uint32_t textureIndex)
{
    if (!m_dialog)
        return false;
    if (portrait)
        m_dialog->RemoveControl(m_portraitId);
    portrait = nullptr;
    bool ok = m_dialog->SetTexture(textureIndex, file) >= 0;
    m_dialog->AddPanel(id, 40, 40, 87, 91, static_cast<int32_t>(textureIndex), 255, &portrait);
    if (portrait) {
        portrait->SetTextureRect({0, 0, 87, 91});
        // The new panel takes over the state last set by setVisible, so a change of picture does
        // not uncover a hidden seat.
        portrait->SetVisible(m_visible);
    }
    m_portraitId = id;
    return ok;
}

void PlayerPanel::setText(const std::u16string& text)
{
    if (nameLabel)
        nameLabel->SetText(text);
}

void PlayerPanel::setWealthText(const std::u16string& text)
{
    if (wealthLabel)
        wealthLabel->SetText(text);
}

void PlayerPanel::setHonour(int32_t honour)
{
    if (honourLabel)
        honourLabel->SetText(cardgame::panel::honourText(honour));
}

// Shows a pass for 0 and the picture of a bid from 1 to 3; anything higher hides the mark, which
// hideBid uses with 5.
void PlayerPanel::showBid(uint32_t bid)
{
    if (!bidMark)
        return;
    if (bid == 0) {
        bidMark->SetTextureIndex(143);
        // The pass picture is wider than the bid pictures and both share one panel, so size and
        // texture rectangle are set again on each change.
        bidMark->SetSize(99, 53);
        bidMark->SetTextureRect({0, 0, 99, 53});
    } else if (bid <= 3) {
        // A bid of 2 gives slot 141.
        bidMark->SetTextureIndex(static_cast<int32_t>(139 + bid));
        bidMark->SetSize(82, 53);
        bidMark->SetTextureRect({0, 0, 82, 53});
    } else {
        bidMark->SetVisible(false);
        return;
    }
    bidMark->SetVisible(true);
}

// Role 0 is the landlord's badge and 1 the peasant's; other values leave the badge as it was.
void PlayerPanel::setRole(uint32_t role)
{
    if (!roleImage || role > 1)
        return;
    roleImage->SetTextureIndex(role == 0 ? 6 : 7);
    roleImage->SetTextureRect({0, 0, 32, 32});
    roleImage->SetVisible(true);
}

void PlayerPanel::hideRole()
{
    if (roleImage)
        roleImage->SetVisible(false);
}

void PlayerPanel::setReadyMark(bool show)
{
    if (readyMark)
        readyMark->SetVisible(show);
}

void PlayerPanel::setVisible(bool show)
{
    m_visible = show;
    for (CuControl* c : std::initializer_list<CuControl*>{portrait, nameLabel, wealthLabel, moneyIcon, honourLabel})
        if (c)
            c->SetVisible(show);
    // Hiding also takes down the marks of the running hand. Showing the panel again does not bring
    // them back.
    if (!show) {
        hideRole();
        hideBid();
        setReadyMark(false);
    }
}

// Places each control by side. The own seat hangs on the middle and the bottom edge, the left one
// on fixed coordinates, the right one on the right edge. At 1024 by 768, c is 485 and the portrait
// lands at 197, 537 for the own seat and at 793, 69 for the right.
void PlayerPanel::layout(int32_t w, int32_t h)
{
    int32_t c = (w - 54) / 2;
    struct Spot {
        int32_t x, y;
    };
    // Any side other than 0 and 1 counts as the right one.
    auto pick = [&](Spot own, Spot left, Spot right) { return side == 0 ? own : (side == 1 ? left : right); };
    Spot p;
    p = pick({c - 288, h - 231}, {90, 69}, {w - 231, 69});
    place(portrait, p.x, p.y);
    p = pick({c - 288, h - 135}, {90, 165}, {w - 231, 165});
    place(nameLabel, p.x, p.y);
    p = pick({c - 288, h - 105}, {90, 195}, {w - 231, 195});
    // The coin sits 14 lower than the wealth label, which starts 18 further right to leave room
    // for it.
    place(moneyIcon, p.x, p.y + 14);
    p = pick({c - 270, h - 105}, {108, 195}, {w - 213, 195});
    place(wealthLabel, p.x, p.y);
    p = pick({c - 34, h - 365}, {164, 256}, {w - 275, 256});
    place(bidMark, p.x, p.y);
    p = pick({c - 288, h - 265}, {90, 35}, {w - 176, 35});
    place(roleImage, p.x, p.y);
    p = pick({c - 38, h - 300}, {219, 69}, {w - 360, 69});
    place(readyMark, p.x, p.y);
    p = pick({c - 288, h - 120}, {90, 180}, {w - 231, 180});
    place(honourLabel, p.x, p.y);
}

}

/*
 * Builds and updates the controls of one seat, with ids, textures and sizes taken from the table
 * row of the seat's position. createBackground has to run first, since it stores the dialog and
 * the position that create and setAvatar work with. The label setters skip labels that do not
 * exist yet, so texts must be set after create to appear. The avatar panel is made only when the
 * first picture number arrives.
 */
#include "ladder/client/LadderPlayerPanel.h"

#include "cardgame/client/PanelControls.h"
#include "foundation/core/CzString.h"
#include "ui/controls/CuDialog.h"
#include "ui/controls/CuPanel.h"
#include "ui/controls/CuStatic.h"

#include <string>

namespace ladder {

namespace {

// One seat's fixed data. The avatar has a texture index here but no file, because setAvatar picks
// the file by number.
struct Place {
    int32_t backgroundId, nameId, wealthId, levelId, avatarId, avatarTexture, markerId;
    uint32_t backgroundTexture;
    const char16_t* backgroundFile;
    int32_t backgroundW, backgroundH;
};

// Indexed by position. The control ids and the texture indices differ from row to row, so that the
// four panels can live in one dialog without replacing each other's controls or pictures.
const Place kPlaces[4] = {
    {54, 11, 18, 22, 40, 69, 58, 76, u"LadderRes/MyUserImageBG.dds", 500, 144},
    {55, 10, 17, 21, 39, 71, 59, 73, u"LadderRes/PrvUserImageBG.dds", 129, 166},
    {56, 12, 19, 23, 41, 70, 60, 74, u"LadderRes/NextUserImageBG.dds", 129, 166},
    {57, 13, 20, 24, 42, 72, 61, 75, u"LadderRes/FrontUserImageBG.dds", 214, 113},
};

using cardgame::panel::addImage;
using cardgame::panel::place;

CuStatic* addLabel(CuDialog* d, int32_t id, const char16_t* text)
{
    return cardgame::panel::addLabel(d, id, text, {{0, 0, 140, 40}, DT_LEFT | DT_TOP | DT_SINGLELINE, true});
}

std::u16string u16(const std::string& s) { return NzFoundation::CzString(s.c_str()).text(); }

}

void LadderPlayerPanel::createBackground(CuDialog* dialog, uint32_t position)
{
    m_dialog = dialog;
    // The mask keeps the position inside the four rows of kPlaces; a 5 would become 1.
    m_position = position & 3;
    if (!dialog)
        return;
    const Place& p = kPlaces[m_position];
    dialog->SetTexture(p.backgroundTexture, p.backgroundFile);
    m_background = addImage(dialog, p.backgroundId, p.backgroundW, p.backgroundH, p.backgroundTexture);
}

void LadderPlayerPanel::create()
{
    CuDialog* dialog = m_dialog;
    if (!dialog)
        return;
    const Place& p = kPlaces[m_position];
    // These indices are the same for all positions: 68 is the ready mark, 62 the unlit and 63 the
    // lit face of the turn marker.
    dialog->SetTexture(68, u"UI/Image_OK.dds");
    dialog->SetTexture(62, u"UI/Icon_Special0.dds");
    dialog->SetTexture(63, u"UI/Icon_Special1.dds");
    m_turnMarker = addImage(dialog, p.markerId, 116, 116, 62);
    // One ready mark per panel: each adds its position's thousand to id 32, so
    // that every control of the dialog has an id of its own.
    m_readyMark = addImage(dialog, 32 + static_cast<int32_t>(m_position) * 1000, 77, 42, 68);
    m_nameLabel = addLabel(dialog, p.nameId, u"");
    m_wealthLabel = addLabel(dialog, p.wealthId, u"财富：");
    m_levelLabel = addLabel(dialog, p.levelId, u"等级：");
}

void LadderPlayerPanel::setAvatar(uint32_t number)
{
    if (!m_dialog)
        return;
    const Place& p = kPlaces[m_position];
    // The picture always goes under the seat's own texture index, which the avatar panel refers
    // to, so a later change needs no new panel.
    m_dialog->SetTexture(static_cast<uint32_t>(p.avatarTexture), cardgame::panel::avatarPath("SmallImage", number));
    // addImage is given no position, so layout has to run after the avatar has been made.
    if (!m_avatar)
        m_avatar = addImage(m_dialog, p.avatarId, kAvatarSize, kAvatarSize, static_cast<uint32_t>(p.avatarTexture));
    // An avatar that arrives while the seat is hidden has to stay hidden until setVisible(true).
    if (m_avatar)
        m_avatar->SetVisible(m_visible);
}

void LadderPlayerPanel::setName(const std::u16string& name)
{
    m_name = name;
    if (m_nameLabel)
        m_nameLabel->SetText(name);
}

void LadderPlayerPanel::setWealthText(const std::u16string& text)
{
    // The caption is part of the label's text and has to be put in front again with each new
    // value.
    if (m_wealthLabel)
        m_wealthLabel->SetText(u"财富：" + text);
}

void LadderPlayerPanel::setLevel(uint32_t level)
{
    if (m_levelLabel)
        m_levelLabel->SetText(u"等级：" + u16(std::to_string(level)));
}

void LadderPlayerPanel::setVisible(bool visible)
{
    m_visible = visible;
    for (CuControl* c : {static_cast<CuControl*>(m_background), static_cast<CuControl*>(m_avatar),
                         static_cast<CuControl*>(m_nameLabel), static_cast<CuControl*>(m_wealthLabel),
                         static_cast<CuControl*>(m_levelLabel)})
        if (c)
            c->SetVisible(visible);
    // Hiding the seat also takes off its ready mark, and showing it again does not bring the mark
    // back. The turn marker is left alone in both cases and is controlled by setTurnMarker.
    if (!visible)
        setReadyMark(false);
}

void LadderPlayerPanel::setReadyMark(bool visible)
{
    if (m_readyMark)
        m_readyMark->SetVisible(visible);
}

// The panel has no timer, so blinking takes repeated calls that alternate lit. The face is set
// even when the marker is being hidden.
void LadderPlayerPanel::setTurnMarker(bool visible, bool lit)
{
    if (!m_turnMarker)
        return;
    m_turnMarker->SetTextureIndex(lit ? 63 : 62);
    m_turnMarker->SetVisible(visible);
}

void LadderPlayerPanel::layout(int32_t w, int32_t h)
{
    // The own and the opposite seat are placed from this value near the middle of the window. At w
    // = 1024 it is 486, which puts the own background at x = 286.
    const int32_t c = (w - 51) / 2;
    switch (m_position) {
    case 0:
        place(m_avatar, c - 189, h - 177);
        place(m_background, c - 200, h - 192);
        place(m_nameLabel, c - 189, h - 99);
        place(m_wealthLabel, c - 189, h - 83);
        place(m_levelLabel, c - 189, h - 67);
        place(m_readyMark, c - 38, h - 300);
        place(m_turnMarker, c - 213, h - 200);
        break;
    // The left seat does not depend on the window's size. The marker's negative x lets it reach
    // past the left edge.
    case 1:
        place(m_avatar, 17, 248);
        place(m_background, 8, 218);
        place(m_nameLabel, 17, 333);
        place(m_wealthLabel, 17, 349);
        place(m_levelLabel, 17, 365);
        place(m_readyMark, 163, 293);
        place(m_turnMarker, -7, 225);
        break;
    // The right seat is tied to the right edge but has fixed heights: at w = 1024 the avatar
    // stands at 843, 248.
    case 2:
        place(m_avatar, w - 181, 248);
        place(m_background, w - 190, 218);
        place(m_nameLabel, w - 181, 333);
        place(m_wealthLabel, w - 181, 349);
        place(m_levelLabel, w - 181, 365);
        place(m_readyMark, w - 285, 293);
        place(m_turnMarker, w - 205, 225);
        break;
    default:
        place(m_avatar, c - 88, 32);
        place(m_background, c - 98, 3);
        place(m_nameLabel, c - 3, 47);
        place(m_wealthLabel, c - 3, 68);
        place(m_levelLabel, c - 3, 89);
        place(m_readyMark, c - 38, 139);
        place(m_turnMarker, c - 112, 9);
        break;
    }
}

}

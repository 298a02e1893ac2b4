/*
 * Creates and updates the controls of one seat and places them for a given window size. setDialog
 * comes first, because the creating methods make nothing without a dialog, and createBackground
 * also stores the position that layout uses to choose coordinates. Text setters skip labels not
 * yet made, so text set before createLabels is lost.
 */
#include "pig/client/CPlayerPanel.h"

#include "cardgame/client/PanelControls.h"
#include "ui/controls/CuDialog.h"
#include "ui/controls/CuPanel.h"
#include "ui/controls/CuStatic.h"

namespace pig {

namespace {

using cardgame::panel::addImage;
using cardgame::panel::place;

CuStatic* addLabel(CuDialog* d, int32_t id, const char16_t* text)
{
    return cardgame::panel::addLabel(d, id, text, {{20, 220, 160, 260}, DT_LEFT | DT_TOP, true});
}

struct Background {
    uint32_t texture;
    const char16_t* file;
    int32_t imageId, w, h;
};
const Background kBackgrounds[4] = {{62, u"Pigres/MyUserImageBG.dds", 47, 407, 203},
                                    {59, u"Pigres/PrvUserImageBG.dds", 48, 225, 170},
                                    {60, u"Pigres/NextUserImageBG.dds", 49, 225, 170},
                                    {61, u"Pigres/FrontUserImageBG.dds", 50, 225, 170}};

}

void CPlayerPanel::setDialog(CuDialog* dialog)
{
    m_dialog = dialog;
    if (dialog)
        dialog->SetTexture(54, u"commonres/btn/Image_OK.dds");
}

void CPlayerPanel::createBackground(uint32_t p)
{
    position = p;
    // The position is already stored even when no image is made; a second call keeps the existing
    // background.
    if (!m_dialog || p > 3 || background)
        return;
    const Background& b = kBackgrounds[p];
    m_dialog->SetTexture(b.texture, b.file);
    background = addImage(m_dialog, b.imageId, b.w, b.h, b.texture);
}

void CPlayerPanel::createLabels(int32_t nameId, int32_t wealthId, int32_t honourId)
{
    if (!m_dialog || nameLabel)
        return;
    nameLabel = addLabel(m_dialog, nameId, u"");
    wealthLabel = addLabel(m_dialog, wealthId, u"财富：");
    honourLabel = addLabel(m_dialog, honourId, u"荣誉：");
}

void CPlayerPanel::createReadyMark(int32_t id)
{
    if (m_dialog && !readyMark)
        readyMark = addImage(m_dialog, id, 77, 42, 54);
}

std::u16string CPlayerPanel::avatarPath(int32_t number)
{
    return cardgame::panel::avatarPath("SmallImage", number);
}

void CPlayerPanel::setAvatar(int32_t controlId, int32_t number, uint32_t textureId)
{
    if (!m_dialog)
        return;
    // Removal goes by the id the old avatar was made with, as the new controlId may differ.
    if (avatar)
        m_dialog->RemoveControl(avatarControlId);
    avatar = nullptr;
    m_dialog->SetTexture(textureId, avatarPath(number));
    avatar = addImage(m_dialog, controlId, 71, 71, textureId);
    avatarControlId = controlId;
    // A replaced avatar takes the panel's present state, so changing the picture of a hidden seat
    // does not reveal it.
    if (avatar)
        avatar->SetVisible(visible);
}

void CPlayerPanel::setName(const std::u16string& name)
{
    if (nameLabel)
        nameLabel->SetText(name);
}

void CPlayerPanel::setWealthText(const std::u16string& text)
{
    if (wealthLabel)
        wealthLabel->SetText(u"财富：" + text);
}

void CPlayerPanel::setHonour(int32_t honour)
{
    if (honourLabel)
        honourLabel->SetText(cardgame::panel::honourText(honour));
}

void CPlayerPanel::setVisible(bool show)
{
    visible = show;
    for (CuControl* c : std::initializer_list<CuControl*>{avatar, nameLabel, wealthLabel, honourLabel, background})
        if (c)
            c->SetVisible(show);
    // Hiding takes the ready mark along, but showing the panel does not bring it back; that needs
    // showReadyMark(true).
    if (!show)
        showReadyMark(false);
}

void CPlayerPanel::showReadyMark(bool show)
{
    if (readyMark)
        readyMark->SetVisible(show);
}

void CPlayerPanel::layout(int32_t w, int32_t h)
{
    // For w = 1024 this is 973 / 2 = 486. The halving is unsigned, so w must be at least 51.
    int32_t c = static_cast<int32_t>(static_cast<uint32_t>(w - 51) / 2);
    static const int32_t kRows[6][4][2] = {
        {{-192, -242}, {24, 242}, {-277, 242}, {-101, 11}},  // avatar
        {{-204, -250}, {12, 234}, {-289, 234}, {-113, 3}},   // background
        {{-192, -166}, {24, 318}, {-277, 318}, {-101, 87}},  // name
        {{-192, -151}, {24, 333}, {-277, 333}, {-101, 102}}, // honour
        {{-192, -136}, {24, 348}, {-277, 348}, {-101, 117}}, // wealth
        {{-38, -300}, {247, 294}, {-375, 294}, {-38, 186}},  // ready mark
    };
    // The order must match the rows of kRows, where honour comes before wealth.
    CuControl* controls[6] = {avatar, background, nameLabel, honourLabel, wealthLabel, readyMark};
    for (int i = 0; i < 6; ++i) {
        const int32_t* at = kRows[i][position];
        int32_t x = at[0], y = at[1];
        // The own seat counts from the centre and the bottom, previous from the left edge, next
        // from the right edge, opposite from the centre and the top. At 1024 x 768 the own avatar
        // lands at 486 - 192 = 294, 768 - 242 = 526.
        switch (position) {
        case 0: x += c, y += h; break;
        case 2: x += w; break;
        case 3: x += c; break;
        default: break;
        }
        place(controls[i], x, y);
    }
}

}

/*
 * Builds, fills and places the controls of one seat on the table dialog. init comes first: it
 * stores the dialog and the display index, from which the panel's own control ids and its position
 * follow. Labels, ready mark and avatar are made by later calls, so the setters pass over a
 * control that is still null. layout places whatever exists at that moment, so a control made
 * afterwards needs another layout.
 */
#include "crest/client/CPlayerPanel.h"

#include "cardgame/client/PanelControls.h"
#include "ui/controls/CuDialog.h"
#include "ui/controls/CuPanel.h"
#include "ui/controls/CuStatic.h"

#include <string>

namespace crest {

namespace {

using cardgame::panel::addImage;
using cardgame::panel::place;

CuStatic* addLabel(CuDialog* d, int32_t id, const char16_t* text)
{
    return cardgame::panel::addLabel(d, id, text, {{0, 0, 200, 40}, DT_LEFT | DT_VCENTER | DT_SINGLELINE, false});
}

}

// A null dialog leaves the panel empty, and createLabels, createReadyMark and setIcon then do
// nothing either.
void CPlayerPanel::init(CuDialog* dialog, uint32_t displayIndex)
{
    m_dialog = dialog;
    index = displayIndex;
    if (!dialog)
        return;
    dialog->SetTexture(225, u"/Crestres/TAN_IMAGE.dds");
    dialog->SetTexture(226, u"/Crestres/XUAN_IMAGE.dds");
    dialog->SetTexture(227, u"/Crestres/BAO_IMAGE.dds");
    dialog->SetTexture(228, u"/Crestres/TAN_BAO_IMAGE.dds");
    dialog->SetTexture(229, u"/Crestres/CHUAI_IMAGE.dds");
    dialog->SetTexture(230, u"/Crestres/CHUAIBACK_IMAGE.dds");
    dialog->SetTexture(231, u"commonres/btn/Image_OK.dds");
    // Ids and textures of 宣, 摊, 报, 摊报, 踹, 反踹.
    static const int32_t kIds[6] = {27, 26, 28, 29, 30, 31};
    // Both tables follow the order of CallImage, not of the ids: Tan (1) takes id 26 and texture
    // 225, and on the panel with index 2 its control id becomes 2026.
    static const uint32_t kTextures[6] = {226, 225, 227, 228, 229, 230};
    for (size_t i = 0; i < 6; ++i) {
        bool wide = i == TanBao || i == ChuaiBack;
        callImages[i] = addImage(dialog, idOf(kIds[i]), wide ? 56 : 25, 25, kTextures[i]);
    }
}

void CPlayerPanel::createLabels(int32_t nameId, int32_t wealthId, int32_t honourId)
{
    // The ids are used as given, without idOf, so the caller has to pass different ones for each
    // seat. Once the name label exists a further call changes nothing.
    if (!m_dialog || nameLabel)
        return;
    nameLabel = addLabel(m_dialog, nameId, u"");
    wealthLabel = addLabel(m_dialog, wealthId, u"财富：");
    honourLabel = addLabel(m_dialog, honourId, u"荣誉：");
    if (honourLabel)
        honourLabel->SetVisible(false);
}

void CPlayerPanel::createReadyMark()
{
    if (m_dialog && !readyMark)
        readyMark = addImage(m_dialog, idOf(25), 77, 42, 231);
}

void CPlayerPanel::setVisible(bool show)
{
    // Kept for an avatar that setIcon makes later. Hiding the seat also takes its ready mark away,
    // but showing the seat does not bring the mark back.
    m_visible = show;
    for (CuControl* c : std::initializer_list<CuControl*>{avatar, nameLabel, wealthLabel, honourLabel})
        if (c)
            c->SetVisible(show);
    if (!show)
        showReadyMark(false);
}

void CPlayerPanel::showReadyMark(bool show)
{
    if (readyMark)
        readyMark->SetVisible(show);
}

void CPlayerPanel::showCallImage(uint32_t image)
{
    if (image < callImages.size() && callImages[image])
        callImages[image]->SetVisible(true);
}

void CPlayerPanel::showCall(uint32_t call)
{
    // Call values start at 1 and images at 0, so call 2 shows Tan (1). The range check keeps entry
    // 0 from being used.
    static const uint32_t kImage[5] = {6, Xuan, Tan, Bao, TanBao};
    if (call >= 1 && call <= 4)
        showCallImage(kImage[call]);
}

void CPlayerPanel::hideCallImages()
{
    for (CuPanel* p : callImages)
        if (p)
            p->SetVisible(false);
}

bool CPlayerPanel::callImageShown(uint32_t image) const
{
    return image < callImages.size() && callImages[image] && callImages[image]->GetVisible();
}

void CPlayerPanel::setName(const std::u16string& text)
{
    if (nameLabel)
        nameLabel->SetText(text);
}

void CPlayerPanel::setIcon(int32_t controlId, int32_t number, uint32_t textureIndex)
{
    if (!m_dialog)
        return;
    m_dialog->SetTexture(textureIndex, cardgame::panel::avatarPath("commonres/icon", number));
    // The old avatar is removed under the id it was made with, before m_avatarId takes the new
    // one.
    if (avatar)
        m_dialog->RemoveControl(m_avatarId);
    m_avatarId = controlId;
    avatar = addImage(m_dialog, controlId, 87, 91, textureIndex);
    if (avatar)
        avatar->SetVisible(m_visible);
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

void CPlayerPanel::layout(int32_t w, int32_t h)
{
    // The own seat is placed from the middle and the bottom edge: at 1024 x 768 c is 485, the
    // avatar lies at (197, 537) and the ready mark at (447, 468).
    int32_t c = (w - 54) / 2;
    int32_t x = 0, y = 0, ready_x = 0, ready_y = 0;
    if (index == 1)
        x = 90, y = 69, ready_x = 219, ready_y = 69;
    else if (index == 2)
        x = w - 231, y = 69, ready_x = w - 360, ready_y = 69;
    else if (index == 0)
        x = c - 288, y = h - 231, ready_x = c - 38, ready_y = h - 300;
    else
        return;
    place(avatar, x, y);
    // The four calls share one spot just above the avatar. The kick images lie further right; x +
    // 56 clears even the wide 摊报 image.
    for (uint32_t i = Xuan; i <= TanBao; ++i)
        place(callImages[i], x, y - 25);
    place(callImages[Chuai], x + 25, y - 25);
    place(callImages[ChuaiBack], x + 56, y - 25);
    place(nameLabel, x, y + 96);
    place(honourLabel, x, y + 111);
    place(wealthLabel, x, y + 126);
    place(readyMark, ready_x, ready_y);
}

}

/*
 * Creates and updates the controls of one seat on a dialog it is given. setDialog comes first,
 * because the create methods and setIcon do nothing without a dialog. Labels start at a
 * placeholder position until layout moves them according to the seat position. The avatar is made
 * by setIcon and can be replaced later, while the other controls are created once and kept.
 */
#include "dice/client/DicePlayerPanel.h"

#include "cardgame/client/PanelControls.h"
#include "foundation/core/CzString.h"
#include "ui/controls/CuDialog.h"
#include "ui/controls/CuPanel.h"
#include "ui/controls/CuStatic.h"

#include <cstdio>
#include <initializer_list>
#include <string>

namespace dice {

using cardgame::panel::place;

namespace {
constexpr uint32_t kReadyTexture = 230;
constexpr int32_t kPanelFont = 47;
}

void DicePlayerPanel::setDialog(CuDialog* dialog)
{
    m_dialog = dialog;
    if (!dialog)
        return;
    dialog->SetTexture(kReadyTexture, u"commonres/btn/Image_OK.dds");
    dialog->SetFont(kPanelFont, u"宋体", 12, 12);
}

CuStatic* DicePlayerPanel::addLabel(int32_t id, const char16_t* text)
{
    CuStatic* s = nullptr;
    m_dialog->AddStatic(id, text, 20, 220, 200, 40, false, &s);
    if (s)
        s->SetTextStyle(kPanelFont, 0xFFFFFFFF, DT_LEFT | DT_TOP | DT_SINGLELINE);
    return s;
}

void DicePlayerPanel::createNameLabel(int32_t id)
{
    if (m_dialog && !m_name)
        m_name = addLabel(id, u"");
}

void DicePlayerPanel::createChipsLabel(int32_t id)
{
    // The label is created at most once, and stays hidden until setVisible(true).
    if (m_dialog && !m_chips && (m_chips = addLabel(id, u"筹码：")))
        m_chips->SetVisible(false);
}

void DicePlayerPanel::createHonourLabel(int32_t id)
{
    if (m_dialog && !m_honour && (m_honour = addLabel(id, u"荣誉：")))
        m_honour->SetVisible(false);
}

void DicePlayerPanel::createReadyMark(int32_t id)
{
    if (!m_dialog || m_readyMark)
        return;
    m_readyMark = cardgame::panel::addImage(m_dialog, id, 77, 42, kReadyTexture);
}

void DicePlayerPanel::setText(const std::u16string& name)
{
    if (m_name)
        m_name->SetText(name);
}

void DicePlayerPanel::setChipsText(const std::u16string& text)
{
    // SetText replaces the whole text, so the prefix is added again each time.
    if (m_chips)
        m_chips->SetText(u"筹码：" + text);
}

void DicePlayerPanel::setHonour(int32_t honour)
{
    if (m_honour)
        m_honour->SetText(u"荣誉：" + NzFoundation::CzString(std::to_string(honour).c_str()).text());
}

void DicePlayerPanel::setIcon(int32_t controlId, uint32_t number, uint32_t textureId)
{
    if (!m_dialog)
        return;
    char file[64];
    // The longest result, with number 1000, has 32 characters and fits the buffer.
    std::snprintf(file, sizeof file, "commonres/icon/player_%u_s.dds", number <= 1000 ? number : 1u);
    m_avatarFile = NzFoundation::CzString(file).text();
    // With the same id and slot, loading the new file into the slot is enough and the existing
    // panel is kept.
    m_dialog->SetTexture(textureId, m_avatarFile);
    // A changed id or slot needs a new panel. The old one is removed by the stored id, which is
    // why m_avatarId is updated only further down.
    if (m_avatar && (controlId != m_avatarId || textureId != m_avatarTexture)) {
        m_dialog->RemoveControl(m_avatarId);
        m_avatar = nullptr;
    }
    if (!m_avatar) {
        m_dialog->AddPanel(controlId, 0, 0, kAvatarWidth, kAvatarHeight, static_cast<int32_t>(textureId), 255,
                           &m_avatar);
        if (m_avatar)
            m_avatar->SetTextureRect({0, 0, kAvatarWidth, kAvatarHeight});
    }
    m_avatarId = controlId;
    m_avatarTexture = textureId;
    // The avatar follows the name label, so setting an icon does not reveal a hidden seat.
    if (m_avatar)
        m_avatar->SetVisible(m_name && m_name->GetVisible());
}

void DicePlayerPanel::setVisible(bool show)
{
    for (CuControl* c : std::initializer_list<CuControl*>{m_avatar, m_name, m_chips, m_honour})
        if (c)
            c->SetVisible(show);
    // Hiding the seat takes the ready mark along, but showing it does not bring the mark back;
    // showReadyMark does that.
    if (!show)
        showReadyMark(false);
}

void DicePlayerPanel::showReadyMark(bool show)
{
    if (m_readyMark)
        m_readyMark->SetVisible(show);
}

void DicePlayerPanel::layout(int32_t w, int32_t h)
{
    // For a width of 1024, d is 85 and e is 447. The own seat is measured from the bottom edge and
    // the other from the top.
    const int32_t d = (w - 54) / 2 - 400, e = (w - 54) / 2 - 38;
    if (m_position == 0) {
        place(m_avatar, d, h - 282);
        place(m_name, d, h - 186);
        place(m_chips, d, h - 156);
        place(m_honour, d, h - 171);
        place(m_readyMark, e, h - 300);
    } else if (m_position == 1) {
        place(m_avatar, d, 58);
        place(m_name, d, 154);
        place(m_chips, d, 184);
        place(m_honour, d, 169);
        place(m_readyMark, e, 58);
    }
}

}

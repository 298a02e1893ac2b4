/*
 * Turns button presses into a count and a face and holds them against the last bid. The controls
 * must first be made by init and placed by layout. After that OnButton records choices, setLastBid
 * clears them and narrows what can be pressed, and selectionRaises decides whether the pair is a
 * valid raise. Choices are kept as button indices, so count is index + 2 and face is index + 1,
 * with kNone for no choice.
 */
#include "dice/client/DiceControlPanel.h"

#include "cardgame/client/ButtonSkin.h"
#include "cardgame/client/PanelControls.h"
#include "foundation/core/CzString.h"
#include "ui/controls/CuButton.h"
#include "ui/controls/CuDialog.h"
#include "ui/controls/CuPanel.h"
#include "ui/controls/CuStatic.h"

#include <string>

namespace dice {

using cardgame::panel::place;

namespace {
constexpr uint32_t kChosenColour = 0xFFA09696;
constexpr uint32_t kPlainColour = 0xFFFFFFFF;

std::u16string u16(const std::string& s) { return NzFoundation::CzString(s.c_str()).text(); }
}

void DiceControlPanel::init(CuDialog* dialog)
{
    m_dialog = dialog;
    if (!dialog)
        return;
    dialog->SetTexture(207, u"Diceres/Control_panel.dds");
    dialog->AddPanel(10, 0, 0, 275, 570, 207, 255, &m_background);
    if (m_background)
        m_background->SetTextureRect({0, 0, 275, 570});
    // Ids and texture slots run on without gaps: counts take ids 11 to 19 and slots 209 to 217,
    // faces ids 20 to 25 and slots 218 to 223. OnButton gets the index back by subtracting the
    // first id, so the order must hold.
    for (uint32_t i = 0; i < 9; ++i) {
        std::string file = "Diceres/NUM" + std::to_string(i + 2) + "_BTN.dds";
        m_counts[i] = cardgame::addSkinnedButton(*dialog, kFirstCountId + static_cast<int32_t>(i), 36 * static_cast<int32_t>(i), 0,
                                                 34, 34, 209 + static_cast<int32_t>(i), u16(file).c_str());
    }
    for (uint32_t i = 0; i < 6; ++i) {
        std::string file = "Diceres/Dice_Num_" + std::to_string(i + 1) + ".dds";
        m_faces[i] = cardgame::addSkinnedButton(*dialog, kFirstFaceId + static_cast<int32_t>(i), 36 * static_cast<int32_t>(i), 0,
                                                34, 34, 218 + static_cast<int32_t>(i), u16(file).c_str());
        // Which faces raise the bid depends on the count, so they stay disabled until selectCount
        // runs.
        if (m_faces[i])
            m_faces[i]->SetEnabled(false);
    }
    m_bid = cardgame::addSkinnedButton(*dialog, kBidId, 0, 0, 130, 43, 224, u"Diceres/YES_BTN.dds");
    if (m_bid) {
        m_bid->SetVisible(true);
        m_bid->SetEnabled(false);
    }
    dialog->AddStatic(27, u"", 0, 0, 30, 21, false, &m_countText);
    if (m_countText)
        m_countText->SetTextStyle(0, 0xFFFFFFFF, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dialog->AddPanel(28, 0, 0, 21, 23, 223, 255, &m_chosenFace);
    if (m_chosenFace) {
        m_chosenFace->SetTextureRect({0, 0, 34, 34});
        m_chosenFace->SetVisible(false);
    }
}

void DiceControlPanel::layout(int32_t w)
{
    place(m_background, w - 353, 45);
    // Five counts stand in the upper row and four in the lower, which starts 18 pixels further
    // right, half a 36-pixel step, to centre it.
    for (int32_t i = 0; i < 9; ++i)
        place(m_counts[static_cast<size_t>(i)], i < 5 ? w - 301 + 36 * i : w - 283 + 36 * (i - 5), i < 5 ? 302 : 338);
    for (int32_t i = 0; i < 6; ++i)
        place(m_faces[static_cast<size_t>(i)], w - 267 + 38 * (i % 3), i < 3 ? 400 : 441);
    place(m_countText, w - 255, 493);
    place(m_chosenFace, w - 199, 493);
    place(m_bid, w - 278, 536);
}

void DiceControlPanel::setEnabled(bool show)
{
    for (CuButton* b : m_counts)
        if (b)
            b->SetVisible(show);
    for (CuButton* b : m_faces)
        if (b)
            b->SetVisible(show);
}

void DiceControlPanel::disableCountsUpTo(int32_t n)
{
    // A negative n is a normal call: a last bid of two with a face below six gives -1, and count 2
    // stays open.
    if (n < 0 || n > 8)
        return;
    for (int32_t i = 0; i <= n; ++i)
        if (m_counts[static_cast<size_t>(i)])
            m_counts[static_cast<size_t>(i)]->SetEnabled(false);
}

bool DiceControlPanel::selectionRaises() const
{
    uint32_t count = selectedCount(), face = selectedFace();
    if (count < 2 || count > 10 || face < 1 || face > 6)
        return false;
    // A last count of 0 means no bid yet, so any whole bid passes. After four 3s, four 5s or five
    // 1s pass, but four 3s and three 6s do not.
    return m_lastCount == 0 || count > m_lastCount || (count == m_lastCount && face > m_lastFace);
}

void DiceControlPanel::mark(CuButton* button, bool chosen)
{
    if (!button)
        return;
    // All states of the element get the tint, so the mark stays visible whichever state the button
    // is in.
    if (CuDlgElement* e = button->GetElement(0)) {
        for (uint32_t& c : e->TextureColor.States)
            c = chosen ? kChosenColour : kPlainColour;
        button->Invalidate();
    }
}

void DiceControlPanel::reset()
{
    for (CuButton* b : m_counts)
        if (b) {
            b->SetEnabled(true);
            mark(b, false);
        }
    for (CuButton* b : m_faces)
        if (b) {
            b->SetEnabled(false);
            mark(b, false);
        }
    if (m_chosenFace)
        m_chosenFace->SetVisible(false);
    if (m_countText)
        m_countText->SetText(u"");
    m_count = m_face = kNone;
    m_lastCount = m_lastFace = 0;
}

void DiceControlPanel::setLastBid(uint32_t count, uint32_t face)
{
    if (count < 2 || count > 10 || face < 1 || face > 6)
        return;
    // This also clears the last bid, so the new values must be stored after it.
    reset();
    // Five 3s disable indices 0 to 2, counts 2 to 4, since five can still be raised by face. Five
    // 6s disable index 3 too, and ten 6s disable all nine.
    disableCountsUpTo(static_cast<int32_t>(face == 6 ? count - 2 : count - 3));
    m_lastCount = static_cast<uint8_t>(count);
    m_lastFace = static_cast<uint8_t>(face);
}

void DiceControlPanel::selectCount(uint32_t count)
{
    if (count < 2 || count > 10)
        return;
    if (m_countText)
        m_countText->SetText(u16(std::to_string(count)));
    // After four 3s, choosing 4 leaves only faces 4 to 6, while choosing 5 opens all six. A face
    // picked earlier stays picked even if its button is now disabled, so selectionRaises must
    // still be asked.
    for (uint32_t i = 0; i < 6; ++i)
        if (m_faces[i])
            m_faces[i]->SetEnabled(!(count == m_lastCount && i + 1 <= m_lastFace));
}

void DiceControlPanel::OnButton(int32_t id)
{
    if (id >= kFirstCountId && id < kFirstCountId + 9) {
        // The old button loses its mark before its index is overwritten.
        if (m_count != kNone)
            mark(m_counts[m_count], false);
        m_count = static_cast<uint8_t>(id - kFirstCountId);
        mark(m_counts[m_count], true);
        selectCount(m_count + 2u);
    } else if (id >= kFirstFaceId && id < kFirstFaceId + 6) {
        if (m_face != kNone)
            mark(m_faces[m_face], false);
        m_face = static_cast<uint8_t>(id - kFirstFaceId);
        mark(m_faces[m_face], true);
        if (m_chosenFace) {
            // Reuses the texture slot that init gave to the same face's button.
            m_chosenFace->SetTextureIndex(218 + m_face);
            m_chosenFace->SetVisible(true);
        }
    }
}

CuButton* DiceControlPanel::countButton(uint32_t count) const
{
    return count >= 2 && count <= 10 ? m_counts[count - 2] : nullptr;
}

CuButton* DiceControlPanel::faceButton(uint32_t face) const
{
    return face >= 1 && face <= 6 ? m_faces[face - 1] : nullptr;
}

}

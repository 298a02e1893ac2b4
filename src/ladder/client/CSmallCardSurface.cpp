/*
 * Draws one card with three dialog controls: a panel for the suit image and two text labels, the
 * second needed only for the zero of a ten. create makes the controls and has to come first; while
 * their pointers are null, setCard, hide and setLocation have no effect. face keeps no copy of the
 * state but reads it back from the controls.
 */
#include "ladder/client/CSmallCardSurface.h"

#include "cardgame/client/CCardSurface.h"
#include "foundation/core/CzString.h"
#include "ui/controls/CuDialog.h"
#include "ui/controls/CuDlgElement.h"
#include "ui/controls/CuPanel.h"
#include "ui/controls/CuStatic.h"

namespace ladder {

namespace {
// The labels stand 5 pixels above the card's top, the second 5 pixels right of the first.
constexpr int32_t kLabelRise = 5, kSecondOffset = 5, kLabelWidth = 12, kLabelHeight = 16;

// The ids come from a shared source instead of fixed numbers, because a strip of 13 cards needs 39
// of them in one dialog.
int32_t nextId() { return static_cast<int32_t>(cardgame::CCardSurface::takeControlId()); }

// A ten gives only its first digit here; setCard puts the zero in the second label. Values without
// a case are printed as numbers, so 7 gives "7".
std::u16string valueText(uint32_t value)
{
    switch (value) {
    case 1:
        return u"A";
    case 10:
        return u"1";
    case 11:
        return u"J";
    case 12:
        return u"Q";
    case 13:
        return u"K";
    default:
        return NzFoundation::CzString(std::to_string(value).c_str()).text();
    }
}
}

uint32_t CSmallCardSurface::imageOf(uint32_t suit)
{
    switch (suit) {
    case 1:
        return kSpadeImage;
    case 2:
        return kHeartImage;
    case 3:
        return kClubImage;
    // Suit 4 and every number without a case end here, whereas imageIdOf in LadderParams.h sends
    // unlisted suits to hearts.
    default:
        return kDiamondImage;
    }
}

void CSmallCardSurface::create(CuDialog& dialog)
{
    dialog.AddPanel(nextId(), 0, 0, kWidth, kHeight, static_cast<int32_t>(kSpadeImage), 255, &m_image);
    if (m_image)
        m_image->SetTextureRect({0, 0, kWidth, kHeight});
    for (CuStatic** label : {&m_value, &m_second}) {
        dialog.AddStatic(nextId(), u"", 0, 0, kLabelWidth, kLabelHeight, false, label);
        if (*label)
            (*label)->SetTextStyle(kFont, kBlack, DT_LEFT | DT_TOP | DT_SINGLELINE);
    }
}

void CSmallCardSurface::setCard(uint32_t value, uint32_t suit)
{
    const uint32_t image = imageOf(suit);
    // The colour follows the chosen image, not the suit number, so a suit that falls back to
    // diamonds is printed red as well.
    const uint32_t colour = image == kHeartImage || image == kDiamondImage ? kRed : kBlack;
    if (m_image) {
        m_image->SetTextureIndex(static_cast<int32_t>(image));
        m_image->SetVisible(true);
    }
    if (m_value) {
        m_value->SetText(valueText(value));
        m_value->SetTextStyle(kFont, colour, DT_LEFT | DT_TOP | DT_SINGLELINE);
        m_value->SetVisible(true);
    }
    if (m_second) {
        // The controls are reused from card to card, so the second label is set every time;
        // otherwise a 7 shown after a ten would keep the zero.
        m_second->SetText(value == 10 ? u"0" : u"");
        m_second->SetTextStyle(kFont, colour, DT_LEFT | DT_TOP | DT_SINGLELINE);
        m_second->SetVisible(value == 10);
    }
}

void CSmallCardSurface::hide()
{
    for (CuControl* c : {static_cast<CuControl*>(m_image), static_cast<CuControl*>(m_value),
                         static_cast<CuControl*>(m_second)})
        if (c)
            c->SetVisible(false);
}

void CSmallCardSurface::setLocation(int32_t x, int32_t y)
{
    if (m_image)
        m_image->SetLocation(x, y);
    // With the card at 100, 330 the value label stands at 101, 325 and the second label at 106,
    // 325.
    if (m_value)
        m_value->SetLocation(x + 1, y - kLabelRise);
    if (m_second)
        m_second->SetLocation(x + 1 + kSecondOffset, y - kLabelRise);
}

CSmallCardSurface::Face CSmallCardSurface::face() const
{
    Face f;
    if (m_image) {
        if (const CuDlgElement* e = m_image->GetElement(0))
            f.image = static_cast<uint32_t>(e->TextureIndex);
        f.visible = m_image->GetVisible();
    }
    if (m_value) {
        f.value = m_value->GetText();
        if (const CuDlgElement* e = m_value->GetElement(0))
            f.colour = e->FontColor.States[CU_STATE_NORMAL];
    }
    // hide leaves the texts in place, so the second label is read only while it is visible. The
    // first is read regardless, and the caller has to look at visible.
    if (m_second && m_second->GetVisible())
        f.second = m_second->GetText();
    return f;
}

}

#include "ladder/client/CLadderBoard.h"

#include "cardgame/client/CCardSurface.h"
#include "foundation/core/CzString.h"
#include "ui/controls/CuDialog.h"
#include "ui/controls/CuDlgElement.h"
#include "ui/controls/CuPanel.h"
#include "ui/controls/CuStatic.h"

#include <string>

namespace ladder {

namespace {
// The labels stand 5 pixels above the card's top, the second 5 pixels right of the first.
constexpr int32_t kLabelRise = 5, kSecondOffset = 5, kLabelWidth = 12, kLabelHeight = 16;

int32_t nextId() { return static_cast<int32_t>(cardgame::CCardSurface::takeControlId()); }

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

uint32_t CLadderBoard::imageOf(uint32_t suit)
{
    switch (suit) {
    case 1:
        return kSpadeImage;
    case 2:
        return kHeartImage;
    case 3:
        return kClubImage;
    default:
        return kDiamondImage;
    }
}

void CLadderBoard::init(CuDialog* dialog)
{
    m_dialog = dialog;
    if (!dialog)
        return;
    dialog->SetTexture(kHeartImage, u"/LittleCards/heart.dds");
    dialog->SetTexture(kSpadeImage, u"/LittleCards/black.dds");
    dialog->SetTexture(kClubImage, u"/LittleCards/flower.dds");
    dialog->SetTexture(kDiamondImage, u"/LittleCards/square.dds");
    dialog->SetTexture(98, u"/SmallCards/cardBack.dds");
    for (SmallCard& s : m_small) {
        dialog->AddPanel(nextId(), 0, 0, kCardWidth, kCardHeight, static_cast<int32_t>(kSpadeImage), 255, &s.image);
        if (s.image)
            s.image->SetTextureRect({0, 0, kCardWidth, kCardHeight});
        for (CuStatic** label : {&s.value, &s.second}) {
            dialog->AddStatic(nextId(), u"", 0, 0, kLabelWidth, kLabelHeight, false, label);
            if (*label)
                (*label)->SetTextStyle(kFont, kBlack, DT_LEFT | DT_TOP | DT_SINGLELINE);
        }
    }
    clear();
}

void CLadderBoard::clear()
{
    for (SmallCard& s : m_small)
        for (CuControl* c : {static_cast<CuControl*>(s.image), static_cast<CuControl*>(s.value),
                             static_cast<CuControl*>(s.second)})
            if (c)
                c->SetVisible(false);
    m_shown = 0;
    m_cards.clear();
}

void CLadderBoard::addCard(uint32_t value, uint32_t suit)
{
    if (m_shown >= kCards)
        return;
    SmallCard& s = m_small[m_shown];
    const uint32_t image = imageOf(suit);
    const uint32_t colour = image == kHeartImage || image == kDiamondImage ? kRed : kBlack;
    if (s.image) {
        s.image->SetTextureIndex(static_cast<int32_t>(image));
        s.image->SetVisible(true);
    }
    if (s.value) {
        s.value->SetText(valueText(value));
        s.value->SetTextStyle(kFont, colour, DT_LEFT | DT_TOP | DT_SINGLELINE);
        s.value->SetVisible(true);
    }
    if (s.second) {
        s.second->SetText(value == 10 ? u"0" : u"");
        s.second->SetTextStyle(kFont, colour, DT_LEFT | DT_TOP | DT_SINGLELINE);
        s.second->SetVisible(value == 10);
    }
    m_cards.add(value, suit);
    place(m_shown);
    ++m_shown;
}

void CLadderBoard::setPosition(int32_t x, int32_t y)
{
    m_x = x, m_y = y;
    for (size_t i = 0; i < kCards; ++i)
        place(i);
}

void CLadderBoard::place(size_t i)
{
    const SmallCard& s = m_small[i];
    const int32_t x = m_x + kStep * static_cast<int32_t>(i);
    if (s.image)
        s.image->SetLocation(x, m_y);
    if (s.value)
        s.value->SetLocation(x + 1, m_y - kLabelRise);
    if (s.second)
        s.second->SetLocation(x + 1 + kSecondOffset, m_y - kLabelRise);
}

CLadderBoard::Face CLadderBoard::face(size_t i) const
{
    Face f;
    if (i >= kCards)
        return f;
    const SmallCard& s = m_small[i];
    if (s.image) {
        if (const CuDlgElement* e = s.image->GetElement(0))
            f.image = static_cast<uint32_t>(e->TextureIndex);
        f.visible = s.image->GetVisible();
    }
    if (s.value) {
        f.value = s.value->GetText();
        if (const CuDlgElement* e = s.value->GetElement(0))
            f.colour = e->FontColor.States[CU_STATE_NORMAL];
    }
    if (s.second && s.second->GetVisible())
        f.second = s.second->GetText();
    return f;
}

}

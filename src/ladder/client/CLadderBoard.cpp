/*
 * Keeps a row of small cards that are created once and afterwards only filled, hidden or moved.
 * m_shown is both the number of cards in use and the index of the next free one. init has to come
 * before addCard, because it makes the controls that the cards draw with.
 */
#include "ladder/client/CLadderBoard.h"

#include "ui/controls/CuDialog.h"

namespace ladder {

void CLadderBoard::init(CuDialog* dialog)
{
    m_dialog = dialog;
    if (!dialog)
        return;
    dialog->SetTexture(CSmallCardSurface::kHeartImage, u"/LittleCards/heart.dds");
    dialog->SetTexture(CSmallCardSurface::kSpadeImage, u"/LittleCards/black.dds");
    dialog->SetTexture(CSmallCardSurface::kClubImage, u"/LittleCards/flower.dds");
    dialog->SetTexture(CSmallCardSurface::kDiamondImage, u"/LittleCards/square.dds");
    dialog->SetTexture(98, u"/SmallCards/cardBack.dds");
    for (CSmallCardSurface& s : m_small)
        s.create(*dialog);
    clear();
}

void CLadderBoard::clear()
{
    for (CSmallCardSurface& s : m_small)
        s.hide();
    m_shown = 0;
    m_cards.clear();
}

void CLadderBoard::addCard(uint32_t value, uint32_t suit)
{
    if (m_shown >= kCards)
        return;
    m_small[m_shown].setCard(value, suit);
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
    // Each card stands 13 pixels to the right of the one before it: with the strip at x = 100,
    // index 2 is at 126.
    m_small[i].setLocation(m_x + kStep * static_cast<int32_t>(i), m_y);
}

CLadderBoard::Face CLadderBoard::face(size_t i) const
{
    return i < kCards ? m_small[i].face() : Face{};
}

}

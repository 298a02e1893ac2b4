/*
 * Moves card sprites between one deck and four rows. init makes the sprites, resetAll gathers them
 * and deals each row its number, setSeatCards gives dealt sprites their faces, and playCards sends
 * used ones back to the deck. Rows get the address of m_deck, so this object must not move after
 * init.
 */
#include "pig/client/PigHandRows.h"

#include "pig/client/PigParams.h"
#include "ui/controls/CuDialog.h"

#include <cstdio>
#include <string>

namespace pig {

using cardgame::CCardSurface;
using cardgame::CCardSurfaceGroup;

uint32_t cardTextureId(const CCard& c)
{
    if (c == kHiddenCard)
        return PigHandRows::kBack;
    // The suit offsets lie 13 apart, so thirteen consecutive values do not run into the next suit:
    // value 10 is texture 80 in hearts and 93 in spades.
    switch (c.suit) {
    case kSpades: return c.value + 83;
    case kClubs: return c.value + 96;
    case kDiamonds: return c.value + 109;
    default: return c.value + 70;
    }
}

std::vector<cardgame::SurfaceCard> surfaceCards(const CardList& cards)
{
    std::vector<cardgame::SurfaceCard> out;
    for (const CCard& c : cards)
        out.push_back({c.value, c.suit});
    return out;
}

PigHandRows::PigHandRows()
    : m_rows{CCardSurfaceGroup(&kPigParams), CCardSurfaceGroup(&kPigParams), CCardSurfaceGroup(&kPigParams),
             CCardSurfaceGroup(&kPigParams)}
{
}

void PigHandRows::loadCardTextures(CuDialog& dialog)
{
    // The two of each suit is stored as number 15.
    static const struct {
        uint32_t suit;
        const char* file;
    } kSuits[] = {{kHearts, "/SmallCards/heart%d.dds"}, {kSpades, "/SmallCards/black%d.dds"},
                  {kClubs, "/SmallCards/flower%d.dds"}, {kDiamonds, "/SmallCards/square%d.dds"}};
    char path[64];
    for (const auto& s : kSuits)
        for (uint32_t v = kTwo; v <= kAce; ++v) {
            // Only the file name uses 15; the texture id below is still made from v.
            std::snprintf(path, sizeof path, s.file, static_cast<int>(v == kTwo ? 15 : v));
            std::string p(path);
            dialog.SetTexture(cardTextureId(CCard(v, s.suit)), std::u16string(p.begin(), p.end()));
        }
    dialog.SetTexture(kBack, u"/SmallCards/cardBack.dds");
}

void PigHandRows::init(CuDialog* dialog, int32_t labelIdBase)
{
    m_dialog = dialog;
    if (dialog)
        loadCardTextures(*dialog);
    m_deck.clear();
    for (uint32_t i = 0; i < kSprites; ++i) {
        CCardSurface s(&kPigParams);
        s.setSize(kPigParams.cardWidth, kPigParams.cardHeight);
        s.attach(dialog);
        s.setVisible(false);
        m_deck.push_back(s);
    }
    for (size_t r = 0; r < kRows; ++r) {
        m_rows[r].setDeck(&m_deck);
        m_rows[r].setDialog(dialog);
        // Row 0 gets no count label id; with a base of 200, rows 1 to 3 get 200, 201 and 202.
        if (r > 0)
            m_rows[r].setLabelId(labelIdBase + static_cast<int32_t>(r) - 1);
    }
}

void PigHandRows::gatherDeck()
{
    // Rows are cleared first, because the loop below resets only the sprites that are in m_deck.
    for (CCardSurfaceGroup& g : m_rows)
        g.clear();
    for (CCardSurface& s : m_deck) {
        s.showBack();
        if (m_dialog) {
            // Attached again, so the cards lie over what was added since.
            m_dialog->RemoveControl(static_cast<int32_t>(s.controlId));
            s.attach(m_dialog);
            s.setVisible(false);
        }
    }
}

void PigHandRows::deal(size_t row, uint32_t mode, size_t n)
{
    CCardSurfaceGroup& g = m_rows[row];
    g.setDialog(m_dialog);
    g.setMode(mode);
    // A deck with 20 sprites left deals 20 even when 26 are asked for, which keeps the erase in
    // range.
    n = std::min(n, m_deck.size());
    for (size_t i = 0; i < n; ++i)
        g.surfaces().push_back(m_deck[i]);
    m_deck.erase(m_deck.begin(), m_deck.begin() + static_cast<long>(n));
    uint32_t x = 0, y = 0;
    g.getPosition(x, y);
    g.setPosition(x, y);
}

void PigHandRows::resetAll(const std::array<uint32_t, kRows>& counts)
{
    gatherDeck();
    for (size_t r = 0; r < kRows; ++r)
        deal(r, r == 0 ? CCardSurfaceGroup::Fanned : CCardSurfaceGroup::Stacked, counts[r]);
}

void PigHandRows::setSeatCards(uint32_t row, const CardList& cards)
{
    if (row >= kRows)
        return;
    CCardSurfaceGroup& g = m_rows[row];
    for (uint32_t i = 0; i < cards.count(); ++i) {
        // Sprites must have been dealt before; cards beyond the row's last sprite are ignored.
        CCardSurface* s = g.at(i);
        if (!s)
            break;
        s->card = {cards[i].value, cards[i].suit};
        s->setTexture(cardTextureId(cards[i]));
    }
}

void PigHandRows::playCards(uint32_t row, const CardList& cards)
{
    if (row >= kRows)
        return;
    std::vector<CCardSurface> played;
    if (row == 0)
        m_rows[0].removeCards(surfaceCards(cards), played);
    else
        m_rows[row].moveCardsTo(cards.count(), played);
    if (row != 0)
        m_rows[row].showCount();
    // Played sprites go to the end of the deck face down and hidden, ready to be dealt again.
    for (CCardSurface& s : played) {
        s.showBack();
        s.setVisible(false);
        m_deck.push_back(s);
    }
}

void PigHandRows::restore(const CardList& ownHand, uint32_t previous, uint32_t next, uint32_t opposite)
{
    CardList sorted = ownHand;
    sorted.sortBySuitValueDesc();
    // Must come before the faces are set, as gathering the deck turns the sprites face down; the
    // counts are in row order.
    resetAll({sorted.count(), previous, next, opposite});
    for (size_t r = 0; r < kRows; ++r)
        for (CCardSurface& s : m_rows[r].surfaces())
            s.setVisible(true);
    // Card i goes to sprite i, so the sorting above decides the order within the row.
    setSeatCards(0, sorted);
    m_rows[0].lowerAll();
    for (size_t r = 1; r < kRows; ++r)
        m_rows[r].showCount();
}

}

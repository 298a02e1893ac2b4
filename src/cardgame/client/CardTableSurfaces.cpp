/*
 * Keeps the card surfaces of a table in one pool, m_deck, and moves them between it and six rows.
 * init() must come first: it sets the dialog, loads the textures and fills the pool. resetAll()
 * then deals a new hand, addBottomCards() adds surfaces still in the pool to one hand, and
 * playCards() moves surfaces from a hand row to the played row of the same position. restore()
 * rebuilds the rows from given cards and counts instead. A surface stands for no fixed card:
 * faceUp() gives it a card and the matching texture.
 */
#include "cardgame/client/CardTableSurfaces.h"

#include "ui/controls/CuDialog.h"

#include <cstdio>
#include <string>

namespace cardgame {

namespace {
// Each byte becomes one UTF-16 unit, which is right for the plain ASCII paths used here.
std::u16string widen(const char* s) { return std::u16string(s, s + std::char_traits<char>::length(s)); }
}

CardTableSurfaces::CardTableSurfaces(const CardGameParams* params)
    : m_params(params), m_rows{CCardSurfaceGroup(params), CCardSurfaceGroup(params), CCardSurfaceGroup(params),
                               CCardSurfaceGroup(params), CCardSurfaceGroup(params), CCardSurfaceGroup(params)}
{
}

uint32_t CardTableSurfaces::cardTextureId(const SurfaceCard& c) const
{
    if (c.value == 0)
        return m_params->backTexture; // a card the player may not see
    if (c.value == 16)
        return 100;
    if (c.value == 17)
        return 101;
    // Suits count from 1 and lie 20 apart: value 3 of suit 1 gives 23 and value 15 of suit 4 gives
    // 95, below the jokers' 100 and 101. registerFaces() must use the same sum.
    return c.value + 20 * c.suit;
}

void CardTableSurfaces::loadCardTextures() { registerFaces(m_dialog); }

void CardTableSurfaces::registerFaces(CuDialog* dialog)
{
    if (!dialog)
        return;
    static const char* const kSuits[4] = {"/lordres/heart%d.dds", "/lordres/black%d.dds", "/lordres/flower%d.dds",
                                          "/lordres/square%d.dds"};
    char path[64];
    for (uint32_t suit = 1; suit <= 4; ++suit)
        for (uint32_t v = 3; v <= 15; ++v) {
            std::snprintf(path, sizeof path, kSuits[suit - 1], static_cast<int>(v));
            dialog->SetTexture(v + 20 * suit, widen(path));
        }
    dialog->SetTexture(100, u"/lordres/joker16.dds");
    dialog->SetTexture(101, u"/lordres/joker17.dds");
    dialog->SetTexture(102, u"lordres/cardBack.dds");
}

void CardTableSurfaces::init(CuDialog* dialog, int32_t firstLabelId)
{
    m_dialog = dialog;
    // The loader registers its textures with m_dialog, so that has to be set first.
    loadCardTextures();
    m_deck.clear();
    for (uint32_t i = 0; i < kDeckSize; ++i) {
        CCardSurface s(m_params);
        s.setSize(m_params->cardWidth, m_params->cardHeight);
        s.attach(dialog);
        s.setVisible(false);
        m_deck.push_back(s);
    }
    for (CCardSurfaceGroup& g : m_rows)
        g.setDeck(&m_deck);
    m_rows[1].setLabelId(firstLabelId);
    m_rows[2].setLabelId(firstLabelId + 1);
}

void CardTableSurfaces::gatherDeck()
{
    for (CCardSurfaceGroup& g : m_rows)
        g.clear();
    for (CCardSurface& s : m_deck) {
        s.showBack();
        if (m_dialog) {
            m_dialog->RemoveControl(static_cast<int32_t>(s.controlId));
            s.attach(m_dialog);
            s.setVisible(false);
        }
    }
}

void CardTableSurfaces::resetAll()
{
    gatherDeck();
    // Three hands of 17 need 51 of the 54 surfaces, which leaves three for addBottomCards().
    m_rows[1].dealBacks(m_dialog, CCardSurfaceGroup::Stacked, kDealtPerHand);
    m_rows[0].dealBacks(m_dialog, CCardSurfaceGroup::Fanned, kDealtPerHand);
    m_rows[2].dealBacks(m_dialog, CCardSurfaceGroup::Stacked, kDealtPerHand);
    m_rows[4].setDialog(m_dialog);
    m_rows[3].setDialog(m_dialog);
    m_rows[5].setDialog(m_dialog);
}

void CardTableSurfaces::faceUp(CCardSurfaceGroup& group, size_t first, const std::vector<SurfaceCard>& cards)
{
    for (size_t i = 0; i < cards.size(); ++i) {
        CCardSurface* s = group.at(first + i);
        if (!s)
            break; // more cards than surfaces: the extra cards have no place in this row
        s->card = cards[i];
        s->setTexture(cardTextureId(cards[i]));
    }
}

void CardTableSurfaces::setSeatCards(uint32_t position, const std::vector<SurfaceCard>& cards)
{
    if (position > 2)
        return;
    // At most 20 cards, the 17 dealt and the 3 added later.
    std::vector<SurfaceCard> shown(cards.begin(), cards.begin() + std::min<size_t>(cards.size(), 20));
    faceUp(m_rows[position], 0, shown);
}

void CardTableSurfaces::playCards(uint32_t position, const std::vector<SurfaceCard>& cards)
{
    if (position > 2)
        return;
    std::vector<CCardSurface> played;
    // The own cards are known and are removed by what they are; another hand shows only backs, so
    // its surfaces go by number and get their faces below.
    if (position == 0)
        m_rows[0].removeCards(cards, played);
    else
        m_rows[position].moveCardsTo(static_cast<uint32_t>(cards.size()), played);
    for (size_t i = 0; i < cards.size() && i < played.size(); ++i) {
        played[i].card = cards[i];
        played[i].setTexture(cardTextureId(cards[i]));
    }
    m_rows[3 + position].takeFromDeck(played, static_cast<uint32_t>(-1));
}

void CardTableSurfaces::addBottomCards(uint32_t position, const std::vector<SurfaceCard>* hand)
{
    if (position > 2 || (position == 0 && !hand))
        return;
    CCardSurfaceGroup& g = m_rows[position];
    size_t n = std::min<size_t>(3, m_deck.size());
    g.takeFromDeck(m_deck, static_cast<uint32_t>(n));
    // What the row took is dropped from the front of the pool here, so no surface is given out
    // twice.
    m_deck.erase(m_deck.begin(), m_deck.begin() + static_cast<long>(n));
    if (position == 0) {
        // The new cards can sort in anywhere, so the whole row gets its faces again from index 0.
        std::vector<SurfaceCard> cards(hand->begin(), hand->begin() + std::min(hand->size(), g.size()));
        faceUp(g, 0, cards);
        // A raised surface may now show a different card from the one that was picked.
        g.lowerAll();
    }
}

void CardTableSurfaces::restore(const std::vector<SurfaceCard>& ownHand, uint32_t leftCount, uint32_t rightCount,
                                int32_t lastPosition, const std::vector<SurfaceCard>& lastPlay)
{
    gatherDeck();
    auto take = [this](CCardSurfaceGroup& g, uint32_t mode, size_t n) {
        g.setDialog(m_dialog);
        g.setMode(mode);
        // Capped at what the pool still holds: hands of 20, 17 and 12 leave 5 for the last play.
        // Larger counts give a shorter row, and faceUp() stops at its end.
        n = std::min(n, m_deck.size());
        g.takeFromDeck(m_deck, static_cast<uint32_t>(n));
        m_deck.erase(m_deck.begin(), m_deck.begin() + static_cast<long>(n));
    };
    take(m_rows[0], CCardSurfaceGroup::Fanned, ownHand.size());
    faceUp(m_rows[0], 0, ownHand);
    m_rows[0].lowerAll();
    take(m_rows[1], CCardSurfaceGroup::Stacked, leftCount);
    take(m_rows[2], CCardSurfaceGroup::Stacked, rightCount);
    for (size_t r = 3; r < kRows; ++r)
        m_rows[r].setDialog(m_dialog);
    if (lastPosition >= 0 && lastPosition <= 2) {
        CCardSurfaceGroup& played = m_rows[3 + static_cast<size_t>(lastPosition)];
        take(played, CCardSurfaceGroup::Fanned, lastPlay.size());
        faceUp(played, 0, lastPlay);
    }
    m_rows[1].showCount();
    m_rows[2].showCount();
}

}

/*
 * Manages two kinds of card sprites. A column sprite stands for one card for good and is only
 * shown, hidden or moved. The deck's sprites are interchangeable: they go from the front of m_deck
 * to the hand or a pile, get a face there, and return to the deck's end lowered, face down and
 * hidden. init has to run first, because it loads the textures, fills the deck and gives the
 * groups their dialog and deck.
 */
#include "ladder/client/LadderSurfaces.h"

#include "ladder/client/LadderParams.h"

#include "foundation/core/CzString.h"
#include "ui/controls/CuDialog.h"
#include "ui/controls/CuPanel.h"

#include <string>

using cardgame::CCardSurface;
using cardgame::CCardSurfaceGroup;
using cardgame::SurfaceCard;

namespace ladder {

namespace {
void loadTextures(CuDialog& d)
{
    // Indexed by suit - 1, so the order must be spades, hearts, clubs, diamonds, as in imageIdOf.
    static const char* kFiles[4] = {"black", "heart", "flower", "square"};
    for (uint32_t suit = 1; suit <= 4; ++suit)
        for (uint32_t value = 1; value <= 13; ++value) {
            // The ace and the two are drawn as 14 and 15, after the king.
            uint32_t number = value <= 2 ? value + 13 : value;
            // Only the file name uses the shifted number; the texture id keeps the real value. The
            // ace of hearts is read from heart14.dds and stored under 1 + 99 = 100.
            std::string file = "/SmallCards/" + std::string(kFiles[suit - 1]) + std::to_string(number) + ".dds";
            d.SetTexture(imageIdOf(value, suit), NzFoundation::CzString(file.c_str()).text());
        }
    d.SetTexture(kBackTexture, u"/SmallCards/cardBack.dds");
    d.SetTexture(kTriangleTexture, u"/LadderRes/PromptTriangle.dds");
}
}

LadderSurfaces::LadderSurfaces()
    : m_hand(&kLadderParams),
      m_piles{CCardSurfaceGroup(&kLadderParams), CCardSurfaceGroup(&kLadderParams), CCardSurfaceGroup(&kLadderParams),
              CCardSurfaceGroup(&kLadderParams)}
{
}

void LadderSurfaces::init(CuDialog* dialog)
{
    m_dialog = dialog;
    if (!dialog)
        return;
    loadTextures(*dialog);
    for (uint32_t s = 0; s < 4; ++s)
        for (uint32_t i = 0; i < 13; ++i) {
            // The reference makes the following calls work on the stored sprite. Index 0 is the
            // king and index 12 the ace, an order that columnSprite and placeColumn rely on.
            CCardSurface& c = m_columns[s][i] = CCardSurface(&kLadderParams);
            c.card = SurfaceCard{13 - i, s + 1};
            c.textureId = imageIdOf(13 - i, s + 1);
            c.setSize(kLadderParams.cardWidth, kLadderParams.cardHeight);
            c.attach(dialog);
            c.setVisible(false);
        }
    for (size_t i = 0; i < m_triangles.size(); ++i) {
        dialog->AddPanel(kFirstTriangleId + static_cast<int32_t>(i), 0, 0, 9, 9, kTriangleTexture, 255, &m_triangles[i]);
        if (m_triangles[i]) {
            m_triangles[i]->SetTextureRect({0, 0, 9, 9});
            m_triangles[i]->SetVisible(false);
        }
    }
    // Emptying the deck first keeps a repeated init from adding another 52 sprites to those
    // already in it.
    m_deck.clear();
    for (size_t i = 0; i < kDeckSize; ++i) {
        CCardSurface c(&kLadderParams);
        c.textureId = kBackTexture;
        c.setSize(kLadderParams.cardWidth, kLadderParams.cardHeight);
        c.attach(dialog);
        c.setVisible(false);
        m_deck.push_back(c);
    }
    m_hand.setDialog(dialog);
    m_hand.setDeck(&m_deck);
    for (CCardSurfaceGroup& p : m_piles) {
        p.setDialog(dialog);
        p.setDeck(&m_deck);
    }
}

void LadderSurfaces::gatherDeck()
{
    returnToDeck(m_hand);
    for (CCardSurfaceGroup& p : m_piles)
        returnToDeck(p);
    hideTriangles();
}

// Stops at the end of the list or of the group, whichever comes first: with 3 sprites and first =
// 1, only two cards are set. A card that is not valid keeps its place but shows the back.
void LadderSurfaces::faceUp(CCardSurfaceGroup& group, size_t first, const CardList& cards)
{
    for (size_t i = 0; i < cards.count() && first + i < group.size(); ++i) {
        CCardSurface* s = group.at(first + i);
        s->card = SurfaceCard{cards[i].value, cards[i].suit};
        s->setTexture(isValidCard(cards[i]) ? imageIdOf(cards[i].value, cards[i].suit) : kBackTexture);
    }
}

void LadderSurfaces::returnToDeck(CCardSurfaceGroup& group)
{
    // The old size marks where the returned sprites begin. With 39 in the deck and 13 coming back,
    // only indices 39 to 51 are reset.
    size_t first = m_deck.size();
    group.moveCardsTo(static_cast<uint32_t>(group.size()), m_deck);
    for (size_t i = first; i < m_deck.size(); ++i) {
        m_deck[i].lower();
        m_deck[i].showBack();
        m_deck[i].setVisible(false);
    }
}

void LadderSurfaces::setHand(const CardList& cards, bool hidden)
{
    // The old hand goes back first, so that its sprites are available for the new one.
    returnToDeck(m_hand);
    m_hand.takeFromDeck(m_deck, cards.count());
    // The sprites just handed to the hand are dropped from the deck, so that none is in both
    // places. The minimum keeps the range inside the deck when more cards are asked for than it
    // holds.
    m_deck.erase(m_deck.begin(), m_deck.begin() + static_cast<std::ptrdiff_t>(std::min(m_deck.size(), size_t(cards.count()))));
    faceUp(m_hand, 0, cards);
    for (CCardSurface& s : m_hand.surfaces()) {
        s.lower();
        s.setVisible(!hidden);
    }
}

// The pile number indexes the array directly and has to be 0 to 3. The steps for returning, taking
// and erasing sprites are those of setHand.
void LadderSurfaces::setPile(size_t pile, const CardList& cards)
{
    CCardSurfaceGroup& g = m_piles[pile];
    returnToDeck(g);
    g.takeFromDeck(m_deck, cards.count());
    m_deck.erase(m_deck.begin(), m_deck.begin() + static_cast<std::ptrdiff_t>(std::min(m_deck.size(), size_t(cards.count()))));
    faceUp(g, 0, cards);
}

void LadderSurfaces::removeFromHand(const CCard& card)
{
    std::vector<CCardSurface> out;
    m_hand.removeCards({SurfaceCard{card.value, card.suit}}, out);
    for (CCardSurface& s : out) {
        s.lower();
        s.showBack();
        s.setVisible(false);
        m_deck.push_back(s);
    }
    uint32_t x = 0, y = 0;
    m_hand.getPosition(x, y);
    // Setting the position the hand already has makes it lay out the remaining sprites again,
    // which closes the gap.
    m_hand.setPosition(x, y);
}

void LadderSurfaces::moveToOwnPile(const CCard& card)
{
    CCardSurfaceGroup& own = m_piles[0];
    // The sprite goes straight into the pile's own list without passing through the deck, so its
    // face is not reset on the way.
    m_hand.removeCards({SurfaceCard{card.value, card.suit}}, own.surfaces());
    for (CCardSurface& s : own.surfaces()) {
        // A card picked by raising it would otherwise still stand higher than the rest of the
        // pile.
        s.lower();
        s.setVisible(true);
    }
    uint32_t x = 0, y = 0;
    m_hand.getPosition(x, y);
    m_hand.setPosition(x, y);
    own.getPosition(x, y);
    own.setPosition(x, y);
}

void LadderSurfaces::markCards(const CardList& cards)
{
    hideTriangles();
    // A single card is raised and gets no triangle. An empty list only removes the earlier
    // triangles.
    if (cards.count() == 1) {
        m_hand.raiseCards({SurfaceCard{cards[0].value, cards[0].suit}});
        return;
    }
    for (const CCard& c : cards)
        for (CCardSurface& s : m_hand.surfaces())
            if (s.card == SurfaceCard{c.value, c.suit} && m_trianglesShown < m_triangles.size()) {
                if (CuPanel* t = m_triangles[m_trianglesShown++]) {
                    // The two offsets differ by 20, the raiseStep, which keeps the triangles on
                    // one line: a sprite at y = 500 and a raised one at y = 480 both give 489.
                    t->SetLocation(static_cast<int32_t>(s.x) + 2, static_cast<int32_t>(s.y) + (s.isRaised() ? 9 : -11));
                    t->SetVisible(true);
                }
            }
}

void LadderSurfaces::hideTriangles()
{
    for (CuPanel* t : m_triangles)
        if (t)
            t->SetVisible(false);
    // markCards takes triangles from this index upwards, so without the reset later marks would
    // run out of them.
    m_trianglesShown = 0;
}

CCardSurface* LadderSurfaces::columnSprite(const CCard& card)
{
    if (!isValidCard(card))
        return nullptr;
    // The seven of hearts, suit 2, is at column 1, index 6. The check above keeps both
    // subtractions in range.
    return &m_columns[card.suit - 1][13 - card.value];
}

void LadderSurfaces::showColumnsOf(const std::array<CardList, 4>& rows)
{
    // Hiding all the columns first removes cards of an earlier call that are not in the new rows.
    // The order of the rows does not matter, since each card finds its own column.
    setColumnsVisible(false);
    for (const CardList& row : rows)
        for (const CCard& c : row)
            if (CCardSurface* s = columnSprite(c))
                s->setVisible(true);
}

void LadderSurfaces::setColumnsVisible(bool visible)
{
    for (auto& column : m_columns)
        for (CCardSurface& c : column)
            c.setVisible(visible);
}

void LadderSurfaces::placeColumn(uint32_t suit, int32_t x, int32_t y)
{
    if (suit < 1 || suit > 4)
        return;
    // The king stands at y and each following card 18 pixels lower, so the ace is at y + 216.
    for (uint32_t i = 0; i < 13; ++i)
        m_columns[suit - 1][i].setPosition(static_cast<uint32_t>(x), static_cast<uint32_t>(y + kColumnStep * static_cast<int32_t>(i)));
}

CardList LadderSurfaces::raisedCards() const
{
    CardList out;
    m_hand.getRaisedCards(out);
    return out;
}

}

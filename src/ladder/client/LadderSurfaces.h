#pragma once
// The sprites of the sevens table: the four suit columns (each suit's 13
// cards, king at the top, shown as they are laid), the own hand, the own
// face-down pile, the other seats' piles (their cards shown at the hand's
// end), the deck of free sprites and the 13 prompt triangles.

#include "cardgame/client/CCardSurfaceGroup.h"
#include "ladder/rules/CardList.h"

#include <array>
#include <vector>

class CuDialog;
class CuPanel;

namespace ladder {

class LadderSurfaces {
public:
    static constexpr size_t kDeckSize = 52;
    static constexpr int32_t kFirstTriangleId = 85;
    static constexpr int32_t kColumnStep = 18;

    LadderSurfaces();

    void init(CuDialog* dialog);
    // Every sprite back in the deck, face down and hidden; columns hidden.
    void gatherDeck();

    // The own hand face up (hidden when dealing, to be revealed one by one).
    void setHand(const CardList& cards, bool hidden);
    // A pile (0 own face-down, 1..3 previous, next, opposite) shows the cards face up.
    void setPile(size_t pile, const CardList& cards);
    void removeFromHand(const CCard& card);
    // The own card moves from the hand to the own face-down pile.
    void moveToOwnPile(const CCard& card);
    // Raises one card, or puts a triangle over each of several.
    void markCards(const CardList& cards);
    void hideTriangles();
    size_t trianglesShown() const { return m_trianglesShown; }

    // The column sprite of a card (null for no card).
    cardgame::CCardSurface* columnSprite(const CCard& card);
    void showColumnsOf(const std::array<CardList, 4>& rows);
    void setColumnsVisible(bool visible);
    void placeColumn(uint32_t suit, int32_t x, int32_t y);

    cardgame::CCardSurfaceGroup& hand() { return m_hand; }
    cardgame::CCardSurfaceGroup& pile(size_t i) { return m_piles[i]; }
    // The cards of the raised hand sprites, in hand order.
    CardList raisedCards() const;

private:
    // The group's sprites go back to the deck, face down and hidden.
    void returnToDeck(cardgame::CCardSurfaceGroup& group);
    void faceUp(cardgame::CCardSurfaceGroup& group, size_t first, const CardList& cards);

    CuDialog* m_dialog = nullptr;
    std::vector<cardgame::CCardSurface> m_deck;
    cardgame::CCardSurfaceGroup m_hand;
    std::array<cardgame::CCardSurfaceGroup, 4> m_piles;
    std::array<std::array<cardgame::CCardSurface, 13>, 4> m_columns;
    std::array<CuPanel*, 13> m_triangles{};
    size_t m_trianglesShown = 0;
};

}

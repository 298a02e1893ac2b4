#pragma once
// The four hands of the pig table as card rows by display position: row 0
// the player's own hand, fanned and clickable, rows 1 to 3 the other hands as
// face-down piles with a count. The table owns 104 sprites, enough for four
// hands of the two-deck game (26 cards each); a row is dealt as many sprites
// as its hand holds.

#include "cardgame/client/CCardSurfaceGroup.h"
#include "pig/rules/CGameAL.h"

#include <array>
#include <vector>

namespace pig {

// Texture of a card face: value + 70, 83, 96 or 109 for hearts, spades,
// clubs, diamonds (any other suit as hearts).
uint32_t cardTextureId(const CCard& card);
std::vector<cardgame::SurfaceCard> surfaceCards(const CardList& cards);

class PigHandRows {
public:
    static constexpr size_t kRows = 4;
    static constexpr uint32_t kSprites = 104;
    static constexpr uint32_t kBack = 71;

    PigHandRows();

    // Registers the faces and makes the sprites on the dialog; count labels
    // of rows 1 to 3 take labelIdBase, +1 and +2.
    void init(CuDialog* dialog, int32_t labelIdBase);
    static void loadCardTextures(CuDialog& dialog);
    void gatherDeck();
    // Every row face down again, holding the given numbers of cards.
    void resetAll(const std::array<uint32_t, kRows>& counts);
    void setSeatCards(uint32_t row, const CardList& cards);
    // The played cards leave the row (row 0 by card, others by count).
    void playCards(uint32_t row, const CardList& cards);
    // After a reconnect: the own hand face up and sorted, the others' counts.
    void restore(const CardList& ownHand, uint32_t previous, uint32_t next, uint32_t opposite);

    cardgame::CCardSurfaceGroup& row(size_t i) { return m_rows[i]; }
    size_t deckSize() const { return m_deck.size(); }

private:
    void deal(size_t row, uint32_t mode, size_t n);

    std::array<cardgame::CCardSurfaceGroup, kRows> m_rows;
    CuDialog* m_dialog = nullptr;
    std::vector<cardgame::CCardSurface> m_deck;
};

}

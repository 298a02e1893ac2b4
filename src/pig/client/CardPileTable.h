#pragma once
// The small cards beside each seat: piles 0 to 3 the scoring cards each
// display position has taken, piles 4 to 7 the cards it showed. A small card
// is a suit image with its value written on it. The eight piles share one pool
// of sprites; a pile takes from the front of the pool and gives back to its end.
//
// The pool holds 40 small cards: the two-deck game can take 32 scoring cards.

#include "cardgame/client/CCardSurface.h"
#include "pig/rules/CardList.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CuDialog;
class CuStatic;

namespace pig {

struct SmallCard {
    cardgame::CCardSurface face;
    int32_t labelId = 0;
    CuStatic* label = nullptr;
};

class CCardPile {
public:
    void attach(CuDialog* dialog) { m_dialog = dialog; }
    void setPool(std::vector<SmallCard>* pool) { m_pool = pool; }
    // Small card i at (x + 13 i, y).
    void setPosition(int32_t x, int32_t y);
    void clear();
    // Adds the cards after those already shown, as far as the pool reaches.
    void show(const CardList& cards);
    const CardList& cards() const { return m_cards; }
    const std::vector<SmallCard>& sprites() const { return m_sprites; }

    static uint32_t suitTexture(uint32_t suit);
    static std::u16string valueText(uint32_t value);

private:
    std::vector<SmallCard> m_sprites;
    CardList m_cards;
    int32_t m_x = 100, m_y = 330;
    CuDialog* m_dialog = nullptr;
    std::vector<SmallCard>* m_pool = nullptr;
};

class CardPileTable {
public:
    static constexpr size_t kPiles = 8;
    static constexpr size_t kPoolSize = 40;

    void init(CuDialog* dialog);
    void reset();
    CCardPile& pile(size_t i) { return m_piles[i]; }
    size_t poolSize() const { return m_pool.size(); }

private:
    std::array<CCardPile, kPiles> m_piles;
    CuDialog* m_dialog = nullptr;
    std::vector<SmallCard> m_pool;
};

}

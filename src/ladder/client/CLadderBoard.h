#pragma once
// The face-down strip under the own hand: up to 13 small cards, face up,
// showing the player the cards he has put face down (and, at the hand's end,
// those left in his hand). Each small card is a suit image with its value
// printed above the suit, red for hearts and diamonds, black otherwise; a ten
// is printed as "1" and "0" side by side.

#include "ladder/client/CSmallCardSurface.h"
#include "ladder/rules/CardList.h"

#include <array>
#include <cstdint>

class CuDialog;

namespace ladder {

class CLadderBoard {
public:
    static constexpr size_t kCards = 13;
    static constexpr int32_t kStep = 13;
    using Face = CSmallCardSurface::Face;

    // Registers the suit images and makes the 13 small cards, hidden.
    void init(CuDialog* dialog);
    // Every small card hidden, nothing shown.
    void clear();
    // The next small card shows the card; nothing once 13 are shown.
    void addCard(uint32_t value, uint32_t suit);
    void setPosition(int32_t x, int32_t y);

    size_t shownCount() const { return m_shown; }
    const CardList& cards() const { return m_cards; }
    Face face(size_t i) const;

private:
    void place(size_t i);

    CuDialog* m_dialog = nullptr;
    std::array<CSmallCardSurface, kCards> m_small{};
    CardList m_cards;
    size_t m_shown = 0;
    int32_t m_x = 100, m_y = 330;
};

}

#pragma once
// The card array of the pig commands: 30 slots travelling as 60 varints,
// (suit, value) per card, the cards first and (0, 0) after the last one.

#include "foundation/core/CzByteStream.h"
#include "pig/rules/CardList.h"

#include <array>

namespace pig {

class CardArray {
public:
    static constexpr size_t kSlots = 30;

    CardArray() { m_slots.fill(CCard::empty()); }
    explicit CardArray(const CardList& list) : CardArray() { assign(list); }

    // Stores the list's cards; false when it holds more than 30 (the first 30 are kept).
    bool assign(const CardList& list);
    // The cards: every slot whose suit is not 0, in order.
    CardList cards() const;
    const std::array<CCard, kSlots>& slots() const { return m_slots; }

    void write(NzFoundation::CzByteStream& s) const;
    // All 60 numbers must be there, and every slot with a suit must be a card;
    // on failure the array keeps its cards.
    bool read(NzFoundation::CzReadCursor& s);

    friend bool operator==(const CardArray&, const CardArray&) = default;

private:
    std::array<CCard, kSlots> m_slots;
};

}

/*
 * Converts between a card list of varying length and the fixed slots sent on the wire, blanking
 * unused slots before filling so that no earlier card survives.
 */
#include "pig/commands/CardArray.h"

namespace pig {

bool CardArray::assign(const CardList& list)
{
    m_slots.fill(CCard::empty());
    size_t n = std::min<size_t>(list.count(), kSlots);
    for (size_t i = 0; i < n; ++i)
        m_slots[i] = list[i];
    return list.count() <= kSlots;
}

CardList CardArray::cards() const
{
    CardList out;
    for (const CCard& c : m_slots)
        if (c.suit != 0)
            out.add(c);
    return out;
}

void CardArray::write(NzFoundation::CzByteStream& s) const
{
    for (const CCard& c : m_slots)
        s.writeVarint(c.suit).writeVarint(c.value);
}

bool CardArray::read(NzFoundation::CzByteStream& s)
{
    // Read into a local array, so m_slots is replaced only after every slot has passed.
    std::array<CCard, kSlots> slots;
    for (CCard& c : slots) {
        if (!s.readVarint(c.suit) || !s.readVarint(c.value))
            return false;
        if (c.suit != 0 && !isHandCard(c))
            return false;
    }
    m_slots = slots;
    return true;
}

}

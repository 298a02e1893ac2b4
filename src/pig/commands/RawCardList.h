#pragma once
// A card list as it lies in a game-state image: every slot as (u32 value,
// u32 suit), then the u32 count. Shared by the games whose lists have this
// layout; each passes its own test of a card.

#include "foundation/core/CzByteStream.h"

#include <array>
#include <cstdint>

namespace cardimage {

template <class Card>
void writeCard(NzFoundation::CzByteStream& s, const Card& c)
{
    s.writeU32(c.value).writeU32(c.suit);
}

template <class Card, class IsCard>
bool readCard(NzFoundation::CzReadCursor& s, Card& out, IsCard isCard)
{
    Card c;
    if (!s.readU32(c.value) || !s.readU32(c.suit))
        return false;
    if (!c.isEmpty() && !isCard(c))
        return false;
    out = c;
    return true;
}

template <class List>
void writeList(NzFoundation::CzByteStream& s, const List& list)
{
    for (size_t i = 0; i < List::kCapacity; ++i)
        writeCard(s, i < list.count() ? list[i] : List::CardType::empty());
    s.writeU32(list.count());
}

// Only the counted slots are kept (what lies behind them is ignored); a count
// above the capacity, a counted card that is neither empty nor a card of the
// game, or a short image fails the read and leaves the list as it was.
template <class List, class IsCard>
bool readList(NzFoundation::CzReadCursor& s, List& out, IsCard isCard)
{
    std::array<typename List::CardType, List::kCapacity> slots;
    for (auto& c : slots)
        if (!s.readU32(c.value) || !s.readU32(c.suit))
            return false;
    uint32_t count = 0;
    if (!s.readU32(count) || count > List::kCapacity)
        return false;
    for (uint32_t i = 0; i < count; ++i)
        if (!slots[i].isEmpty() && !isCard(slots[i]))
            return false;
    out.clear();
    for (uint32_t i = 0; i < count; ++i)
        out.add(slots[i]);
    return true;
}

}

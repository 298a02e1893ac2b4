#pragma once
// The bookkeeping the own hand and the rivals share: laid-down sets (four of
// three entries, then the four kong tiles and the two tiles laid open last)
// and the row of up to 24 discards, 255 marking an empty place.

#include <array>
#include <cstddef>
#include <cstdint>

namespace mjrows {

constexpr uint8_t kNone = 255;
constexpr uint8_t kFaceDown = 9;
constexpr int kKongTile = 12;
using Melds = std::array<uint8_t, 18>;
using Discards = std::array<uint8_t, 24>;

// The first empty set entry among 0..limit-1; -1 when none.
inline int firstEmptyMeld(const Melds& melds, int limit)
{
    for (int e = 0; e < limit; ++e)
        if (melds[e] == kNone)
            return e;
    return -1;
}

// Empties the last discard (a claim took it) and returns it; 255 for none.
inline uint8_t removeLastDiscard(Discards& discards)
{
    for (int s = static_cast<int>(discards.size()) - 1; s >= 0; --s) {
        if (discards[s] != kNone) {
            const uint8_t code = discards[s];
            discards[s] = kNone;
            return code;
        }
    }
    return kNone;
}

// Puts a discard in the first empty place (count becomes that place + 1);
// false only for 255. A full row takes nothing.
inline bool addDiscard(Discards& discards, uint8_t& count, uint8_t code)
{
    if (code == kNone)
        return false;
    for (std::size_t s = 0; s < discards.size(); ++s) {
        if (discards[s] == kNone) {
            discards[s] = code;
            count = static_cast<uint8_t>(s + 1);
            break;
        }
    }
    return true;
}

// The reconnect snapshot's (kind, tile) pairs, one per set: 0 peng, 1
// exposed kong, 2 concealed kong (shown face down), 3 ends the list, any
// other kind leaves that set. The number of sets restored.
inline int restoreMelds(Melds& melds, const uint8_t* pairs)
{
    int restored = 0;
    for (int k = 0; k < 4; ++k) {
        const uint8_t kind = pairs[2 * k], tile = pairs[2 * k + 1];
        if (kind == 3)
            break;
        if (kind > 3)
            continue;
        for (int i = 0; i < 3; ++i)
            melds[3 * k + i] = kind == 2 ? kFaceDown : tile;
        if (kind != 0)
            melds[kKongTile + k] = tile;
        ++restored;
    }
    return restored;
}

}

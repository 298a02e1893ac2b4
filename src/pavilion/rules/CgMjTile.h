#pragma once
// The mahjong tile code, one byte everywhere (wire, hand, 3D tiles, rules):
// 0-8 dots, 10-18 characters, 20-28 bamboo (numbers 1 to 9), 30-33 the winds
// east, south, west, north, 34-36 the dragons red, green, white. 9, 19 and 29
// are no tile; 255 marks an empty slot.

#include <cstdint>

namespace pavilion {

enum class MjSuit : uint8_t { Dots = 0, Characters = 1, Bamboo = 2, Honour = 3, None = 255 };

class CgMjTile {
public:
    static constexpr uint8_t kNone = 255;
    static constexpr uint8_t kFirstHonour = 30;
    static constexpr uint8_t kCodeLimit = 37;
    // 五万: the tile of the catch-five rules.
    static constexpr uint8_t kCatchFive = 14;

    static constexpr bool isValid(uint8_t code) { return code < kCodeLimit && code % 10 != 9; }
    static constexpr bool isSuit(uint8_t code) { return code < kFirstHonour && code % 10 != 9; }
    static constexpr bool isHonour(uint8_t code) { return code >= kFirstHonour && code < kCodeLimit; }
    static constexpr MjSuit suit(uint8_t code)
    {
        return isSuit(code) ? static_cast<MjSuit>(code / 10) : isHonour(code) ? MjSuit::Honour : MjSuit::None;
    }
    // 1 to 9 for a suit tile, 0 otherwise.
    static constexpr uint8_t number(uint8_t code) { return isSuit(code) ? uint8_t(code % 10 + 1) : 0; }
    // The code of the suit's 1 (0, 10 or 20); 255 for anything but a suit tile.
    static constexpr uint8_t suitBase(uint8_t code) { return isSuit(code) ? uint8_t(code / 10 * 10) : kNone; }
    // The tile's display name, at most two characters; empty for a code that is no tile.
    static const char16_t* displayName(uint8_t code);
};

}

#pragma once
// The wall of 136 places as both sides count it: four sides of 17 stacks of
// two, broken where the dealer's side and the dice say, the deal taken from
// the break, draws from the start, kong replacements from the end, and the
// wildcard indicator that ends the wall. The client mirrors positions only; the
// server also keeps the tile at each place. Pure: no I/O.

#include "pavilion/rules/CgMjTile.h"

#include <array>
#include <cstdint>

namespace pavilion {

class CgMjWall {
public:
    static constexpr uint8_t kPlaces = 136;
    static constexpr uint8_t kNoPlace = 255;
    static constexpr uint32_t kNoSide = 4;
    // Places the deal takes: 13 for each seat and the dealer's fourteenth.
    static constexpr uint8_t kDealt = 53;

    CgMjWall() { reset(); }

    // Every place present again, no dice, no wildcard; the dealer's side stays.
    void reset();
    // The dealer's position seen from this side of the table: 0 own, 1 right,
    // 2 opposite, 3 left; 4 none.
    void setDealerSide(uint32_t side) { m_dealerSide = side; }
    void setDice(uint8_t throw1, uint8_t throw2) { m_throw1 = throw1, m_throw2 = throw2; }
    void setWildcard(uint8_t code, uint8_t throw3) { m_wildcard = code, m_throw3 = throw3; }
    // The server's tiles by place; the client leaves them at 255.
    void setTiles(const std::array<uint8_t, kPlaces>& tiles) { m_tiles = tiles; }

    // Breaks the wall and takes the deal. False (nothing changed) unless the
    // side, the three throws (2 to 12) and the wildcard (a tile) are set.
    bool format();
    // The places the deal took, in the order taken.
    const std::array<uint8_t, kDealt>& dealtPlaces() const { return m_dealt; }

    // A draw from the start: the place taken, or kNoPlace.
    uint8_t takeOne();
    // A kong's replacement from the end: the place taken, or kNoPlace.
    uint8_t takeOneForGang();
    // Whether the start may deliver another tile.
    bool isThereHaveCardToDeliver() const;
    // At least two places hold a tile (the indicator counts).
    bool hasTwoTilesLeft() const;
    // The end still holds a tile a kong can take.
    bool canReplace() const;

    uint8_t tileAt(uint8_t place) const { return place < kPlaces ? m_tiles[place] : CgMjTile::kNone; }
    bool present(uint8_t place) const { return place < kPlaces && m_present[place]; }
    uint8_t startPos() const { return m_start; }
    uint8_t endPos() const { return m_end; }
    uint8_t wildPos() const { return m_wild; }
    uint8_t wildcard() const { return m_wildcard; }
    uint8_t throw3() const { return m_throw3; }
    // Tiles taken from the start (the deal included) and from the end, as a
    // snapshot tells them: the reader counts the indicator among the end's
    // tiles once more than 2 x throw3 - 1 are reported.
    uint32_t takenFromStart() const { return m_takenFromStart; }
    uint32_t takenFromEnd() const
    {
        return m_replacements + (m_throw3 > 0 && m_replacements + 1 >= 2u * m_throw3 ? 1 : 0);
    }
    uint32_t replacements() const { return m_replacements; }

    static uint8_t advance(uint8_t pos, int n);

private:
    void increaseStart();

    std::array<uint8_t, kPlaces> m_tiles;
    std::array<bool, kPlaces> m_present;
    std::array<uint8_t, kDealt> m_dealt;
    uint32_t m_dealerSide = kNoSide;
    uint8_t m_throw1 = 0, m_throw2 = 0, m_throw3 = 0;
    uint8_t m_wildcard = CgMjTile::kNone;
    int m_step = -1;
    uint8_t m_start = 0, m_end = kNoPlace, m_wild = kNoPlace;
    uint32_t m_takenFromStart = 0;
    uint32_t m_replacements = 0;
};

}

#pragma once
// The wall on the table: 136 places in four sides of 17 stacks of two. It
// knows no tile values (the server deals); it mirrors which places still hold
// a tile as the wall is broken after the dice, dealt from, drawn from at its
// start and from its end for kong replacements, and where the wildcard
// indicator lies. Pure state; the 3D table draws a face-down tile on every
// present place.

#include <array>
#include <cstdint>

class CuMJCardsOnTable {
public:
    static constexpr int kPlaces = 136;
    static constexpr int kNoPlace = -1;
    static constexpr uint32_t kNoSide = 4;
    // The face-down mesh's depth: an upper tile's lift, the indicator's drop.
    static constexpr float kTileDepth = 1.456f;

    // Where a place's tile lies: position, its turn about the vertical axis,
    // and for the wildcard indicator its face turned up.
    struct Placement {
        float x = 0, y = 0, z = 0;
        float rotationY = 0;
        bool faceUp = false;
    };

    CuMJCardsOnTable();

    void reset();
    // The dealer's position relative to the player: 0 own, 1 right, 2 opposite, 3 left.
    void setDealerSide(uint32_t side) { m_dealerSide = side; }
    void setDice(uint8_t throw1, uint8_t throw2);
    void setWildcard(uint8_t code, uint8_t throw3);
    // Breaks the wall and takes the deal; nothing until the dealer, the three
    // dice sums (2-12) and a wildcard tile are known.
    void format();
    void takeOne();
    void takeCards(int n);
    void takeOneForGang();
    void takeForGang(int n);
    bool isThereHaveCardToDeliver() const;
    bool hasTwoTilesLeft() const;

    bool present(int place) const { return place >= 0 && place < kPlaces && m_present[place]; }
    int presentCount() const;
    uint8_t wildcard() const { return m_wildcard; }
    int wildPos() const { return m_wildPos; }
    int startPos() const { return m_startPos; }
    int endPos() const { return m_endPos; }
    uint8_t throwSum(int i) const { return i == 1 ? m_throw1 : i == 2 ? m_throw2 : i == 3 ? m_throw3 : 0; }
    // The indicator has dropped onto the table: the tile under it is gone.
    bool wildcardDropped() const { return m_wildDropped; }
    Placement placement(int place) const;

    static int advance(int pos, int n) { return ((pos + n) % kPlaces + kPlaces) % kPlaces; }

private:
    void increasePStart();
    void take(int place) { m_present[place] = 0; }

    std::array<uint8_t, kPlaces> m_present{};
    uint32_t m_dealerSide = kNoSide;
    uint8_t m_throw1 = 0, m_throw2 = 0, m_throw3 = 0;
    uint8_t m_wildcard = 255;
    int m_step = -1;
    int m_wildPos = kNoPlace, m_startPos = 0, m_endPos = kNoPlace;
    bool m_wildDropped = false;
};

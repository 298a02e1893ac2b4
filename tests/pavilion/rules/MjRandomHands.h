#pragma once
// Random hands for the property test and the benchmark: complete hands built
// from four sets and a pair (at most four tiles of a kind), with some tiles
// turned into wildcard tiles, and an independent completeness check that
// counts tiles instead of searching shapes.

#include "pavilion/rules/CgMjTile.h"

#include <algorithm>
#include <array>
#include <random>
#include <vector>

namespace pavilion::test {

struct RandomHand {
    std::vector<uint8_t> tiles;
    uint8_t wc1 = CgMjTile::kNone;
    uint8_t wc2 = CgMjTile::kNone;
};

inline uint8_t randomTile(std::mt19937& rng)
{
    static constexpr std::array<uint8_t, 34> kTiles = {0,  1,  2,  3,  4,  5,  6,  7,  8,  10, 11, 12, 13, 14, 15, 16, 17,
                                                       18, 20, 21, 22, 23, 24, 25, 26, 27, 28, 30, 31, 32, 33, 34, 35, 36};
    return kTiles[std::uniform_int_distribution<size_t>(0, kTiles.size() - 1)(rng)];
}

inline int countOf(const std::vector<uint8_t>& tiles, uint8_t code)
{
    return int(std::count(tiles.begin(), tiles.end(), code));
}

// Four sets and a pair, then `wildcards` tiles (at most) replaced by wildcard tiles.
inline RandomHand completeHand(std::mt19937& rng, int wildcards)
{
    RandomHand h;
    do {
        h.wc1 = randomTile(rng);
        h.wc2 = randomTile(rng);
    } while (h.wc1 == h.wc2);
    for (;;) {
        h.tiles.clear();
        for (int set = 0; set < 4; ++set) {
            uint8_t t = randomTile(rng);
            bool sequence = CgMjTile::isSuit(t) && CgMjTile::number(t) <= 7 && (rng() & 1);
            for (int i = 0; i < 3; ++i)
                h.tiles.push_back(sequence ? uint8_t(t + i) : t);
        }
        uint8_t p = randomTile(rng);
        h.tiles.push_back(p);
        h.tiles.push_back(p);
        bool ok = true;
        for (uint8_t t : h.tiles)
            ok = ok && countOf(h.tiles, t) <= 4;
        if (ok)
            break;
    }
    std::shuffle(h.tiles.begin(), h.tiles.end(), rng);
    for (int n = 0; n < wildcards; ++n) {
        size_t i = std::uniform_int_distribution<size_t>(0, h.tiles.size() - 1)(rng);
        uint8_t w = (rng() & 1) ? h.wc1 : h.wc2;
        if (countOf(h.tiles, w) < 4)
            h.tiles[i] = w;
    }
    return h;
}

// Whether the tiles split into one pair and melds, every wildcard tile free to
// stand for any tile.
class ReferenceChecker {
public:
    static bool isComplete(const RandomHand& h)
    {
        if (h.tiles.size() % 3 != 2)
            return false;
        std::array<int, 37> c{};
        int jokers = 0;
        for (uint8_t t : h.tiles) {
            if (t == h.wc1 || t == h.wc2)
                ++jokers;
            else
                ++c[t];
        }
        if (jokers >= 2 && melds(c, jokers - 2))
            return true;
        for (int i = 0; i < 37; ++i) {
            if (c[i] >= 2) {
                c[i] -= 2;
                bool ok = melds(c, jokers);
                c[i] += 2;
                if (ok)
                    return true;
            }
            if (c[i] >= 1 && jokers >= 1) {
                c[i] -= 1;
                bool ok = melds(c, jokers - 1);
                c[i] += 1;
                if (ok)
                    return true;
            }
        }
        return false;
    }

private:
    static bool melds(std::array<int, 37>& c, int jokers)
    {
        int i = 0;
        while (i < 37 && c[i] == 0)
            ++i;
        if (i == 37)
            return jokers % 3 == 0;
        // Triplets of i with as many naturals as wanted.
        for (int k = std::min(c[i], 3); k >= 1; --k) {
            if (3 - k > jokers)
                continue;
            c[i] -= k;
            bool ok = melds(c, jokers - (3 - k));
            c[i] += k;
            if (ok)
                return true;
        }
        // Sequences holding i; members below i are jokers (i is the smallest left).
        if (!CgMjTile::isSuit(uint8_t(i)))
            return false;
        int number = i % 10;
        for (int start = std::max(0, number - 2); start <= std::min(number, 6); ++start) {
            int base = i - number + start;
            if (tryRun(c, jokers, base, 0, i))
                return true;
        }
        return false;
    }

    // Takes run member m (base + m) as a natural or a joker, then the next.
    static bool tryRun(std::array<int, 37>& c, int jokers, int base, int m, int lowest)
    {
        if (m == 3)
            return melds(c, jokers);
        int code = base + m;
        if (code == lowest) {
            --c[code];
            bool ok = tryRun(c, jokers, base, m + 1, lowest);
            ++c[code];
            return ok;
        }
        if (c[code] > 0) {
            --c[code];
            bool ok = tryRun(c, jokers, base, m + 1, lowest);
            ++c[code];
            if (ok)
                return true;
        }
        return jokers > 0 && tryRun(c, jokers - 1, base, m + 1, lowest);
    }
};

}

/*
 * Scores a table of tile counts, and picks a discard by taking one copy of each held non-wildcard
 * tile off in turn and keeping the removal that leaves the highest score. The peng test reads the
 * counts directly and does not use the score.
 */
#include "pavilion/rules/CgMjHandValue.h"

namespace pavilion {

namespace {
// The code is an int so that asking below code 0 gives -1 and counts as not held, instead of
// wrapping round.
uint8_t held(const CgMjHandValue::Counts& counts, int code)
{
    return code >= 0 && code < CgMjTile::kCodeLimit && CgMjTile::isSuit(static_cast<uint8_t>(code)) ? counts[code] : 0;
}
}

int CgMjHandValue::value(const Counts& counts, uint8_t wildcard1, uint8_t wildcard2)
{
    int v = 0;
    for (uint8_t code = 0; code < CgMjTile::kCodeLimit; ++code) {
        uint8_t n = counts[code];
        if (n == 0)
            continue;
        if (code == wildcard1 || code == wildcard2) {
            v += 8 * n;
            continue;
        }
        v += n >= 3 ? 9 : n == 2 ? 4 : 0;
        if (CgMjTile::isSuit(code)) {
            // Neighbours towards higher numbers, so that each link counts once.
            v += held(counts, code + 1) ? 3 : 0;
            // The limit on code % 10 keeps the link inside the suit: from code 8, two steps up is
            // code 10, where the next suit starts.
            v += held(counts, code + 2) && code % 10 <= 6 ? 1 : 0;
            // Middle tiles make more runs than terminals.
            uint8_t number = CgMjTile::number(code);
            v += number >= 3 && number <= 7 ? 1 : 0;
        }
    }
    return v;
}

uint8_t CgMjHandValue::chooseDiscard(const Counts& counts, uint8_t wildcard1, uint8_t wildcard2)
{
    uint8_t best = CgMjTile::kNone, anyWildcard = CgMjTile::kNone;
    int bestValue = 0;
    Counts trial = counts;
    for (uint8_t code = 0; code < CgMjTile::kCodeLimit; ++code) {
        if (counts[code] == 0)
            continue;
        if (code == wildcard1 || code == wildcard2) {
            anyWildcard = code;
            continue;
        }
        // One copy leaves the trial hand for the scoring and goes back after it, so each candidate
        // is measured against the same full hand.
        --trial[code];
        int v = value(trial, wildcard1, wildcard2);
        ++trial[code];
        // Ties go to the higher code: honours leave before suit tiles.
        if (best == CgMjTile::kNone || v >= bestValue) {
            best = code;
            bestValue = v;
        }
    }
    return best != CgMjTile::kNone ? best : anyWildcard;
}

bool CgMjHandValue::worthPeng(const Counts& counts, uint8_t tile)
{
    if (!CgMjTile::isValid(tile) || counts[tile] < 2)
        return false;
    if (!CgMjTile::isSuit(tile))
        return true;
    // Only direct neighbours count against the peng: with codes 3, 3 and 5 held, a peng of 3 still
    // passes.
    return held(counts, tile - 1) == 0 && held(counts, tile + 1) == 0;
}

}

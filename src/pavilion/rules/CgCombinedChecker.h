#pragma once
// A fired rule wrapped with the win flags of its rule word: 0x100 or 0x200
// (won on a kong's replacement tile, x2) and 0x400 (the dealer's win before the
// first discard, x8). The rule word 0x0507 is rule 7 with 0x100 and 0x400:
// multiplier 4 x 2 x 8 = 64, name "天胡明杠杠开龙".

#include "pavilion/rules/CgMjChecker.h"

#include <memory>

namespace pavilion {

class CgCombinedChecker : public CgMjChecker {
public:
    // inner may be null: the multiplier is then 0 and the name empty.
    CgCombinedChecker(uint16_t ruleWord, std::unique_ptr<CgMjChecker> inner);

    // True when the analysis carries exactly this word's flags and the inner rule accepts.
    bool check(const CgMjHandAnalysis& analysis) const override;
    const CgMjChecker* inner() const { return m_inner.get(); }
    // The multiplier of the word's combined checker whose inner rule has that multiplier.
    static uint16_t combinedMultiplier(uint16_t ruleWord, uint32_t innerMultiplier);

private:
    std::unique_ptr<CgMjChecker> m_inner;
};

}

#include "pavilion/rules/CgMjStraightInfo.h"

namespace pavilion {

bool CgMjStraightInfo::ensure(const CgMjHandAnalysis& analysis)
{
    if (!found)
        search(analysis);
    return found;
}

bool CgMjStraightInfo::matchRun(const CgMjHandAnalysis& analysis, uint8_t suitSlot, uint8_t run, uint8_t from)
{
    const auto& used = m_usedRuns[suitSlot];
    for (size_t i = m_decomposition.sequenceCount(); i-- > 0;) {
        if (used[0] == i || used[1] == i || used[2] == i)
            continue;
        const CgMjMeld& seq = m_decomposition.sequence(i);
        bool natural = seq.findCard(from) && seq.findCard(uint8_t(from + 1)) && seq.findCard(uint8_t(from + 2));
        if (natural || seq.countWild(analysis.wildcardCodes) == 3) {
            runIndex[run] = static_cast<uint8_t>(i);
            m_usedRuns[suitSlot][run] = static_cast<uint8_t>(i);
            return true;
        }
    }
    return false;
}

void CgMjStraightInfo::search(const CgMjHandAnalysis& analysis)
{
    if (m_decomposition.sequenceCount() < 3)
        return;
    for (auto& slot : m_usedRuns)
        slot.fill(kNone);
    static constexpr uint8_t kSuitOrder[3] = {0, 20, 10};
    for (uint8_t base : kSuitOrder) {
        uint8_t slot = base / 10;
        bool all = true;
        for (uint8_t run = 0; run < 3 && all; ++run)
            all = matchRun(analysis, slot, run, uint8_t(base + 3 * run));
        if (all) {
            suit = base;
            found = true;
            return;
        }
    }
    found = false;
}

}

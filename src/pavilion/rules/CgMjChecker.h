#pragma once
// The base of every win rule: a rule id, a multiplier and a name, and a check
// of a hand analysis. Checkers hold no state, so one rule set may be asked from
// the message thread and the UI thread alike.

#include "foundation/core/CzString.h"
#include "pavilion/rules/CgMjHandAnalysis.h"

#include <cstdint>

namespace pavilion {

class CgMjChecker {
public:
    CgMjChecker(uint16_t ruleId, uint16_t multiplier, NzFoundation::CzString name)
        : m_ruleId(ruleId), m_multiplier(multiplier), m_name(std::move(name))
    {
    }
    virtual ~CgMjChecker() = default;
    CgMjChecker(const CgMjChecker&) = delete;
    CgMjChecker& operator=(const CgMjChecker&) = delete;

    virtual bool check(const CgMjHandAnalysis& analysis) const = 0;

    // The rule id 0-18; for a combined checker the whole rule word (flags in
    // the high byte).
    uint16_t ruleId() const { return m_ruleId; }
    uint16_t multiplier() const { return m_multiplier; }
    const NzFoundation::CzString& name() const { return m_name; }

protected:
    uint16_t m_ruleId;
    uint16_t m_multiplier;
    NzFoundation::CzString m_name;
};

}

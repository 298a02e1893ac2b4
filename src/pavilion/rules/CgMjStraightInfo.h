#pragma once
// The dragon search in one decomposition: three concealed sequences 1-2-3,
// 4-5-6 and 7-8-9 of one suit. Suits are tried dots, bamboo, characters; a run
// is matched by the sequences from the last index down, and a run of three
// wild cards matches any run, but each sequence serves one run of a suit.

#include "pavilion/rules/CgMjHandAnalysis.h"

#include <array>

namespace pavilion {

class CgMjStraightInfo {
public:
    static constexpr uint8_t kNone = 255;

    explicit CgMjStraightInfo(const CgMjDecomposition& d) : m_decomposition(d) {}

    // Runs the search unless a straight was already found; true when there is one.
    bool ensure(const CgMjHandAnalysis& analysis);
    // Takes the result kept with the decomposition when there is one for the
    // analysis's wildcard codes; else searches and keeps what it found.
    void search(const CgMjHandAnalysis& analysis);
    // The search itself.
    static CgMjDecomposition::Straight find(const CgMjDecomposition& d, const CgMjWildCodes& codes);

    const CgMjDecomposition& decomposition() const { return m_decomposition; }
    // Base code of the straight's suit (0, 10 or 20), 255 before one is found.
    uint8_t suit = kNone;
    // Indexes in the decomposition's sequences of the runs from 1, 4 and 7.
    std::array<uint8_t, 3> runIndex{kNone, kNone, kNone};
    bool found = false;

private:
    const CgMjDecomposition& m_decomposition;
};

}

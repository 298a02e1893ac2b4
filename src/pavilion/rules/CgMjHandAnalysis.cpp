/*
 * Gives readers a shared empty decomposition when the index is past the end.
 */
#include "pavilion/rules/CgMjHandAnalysis.h"

namespace pavilion {

const CgMjDecomposition& CgMjHandAnalysis::decomposition(size_t i) const
{
    static const CgMjDecomposition empty;
    return i < decompositions.size() ? decompositions[i] : empty;
}

}

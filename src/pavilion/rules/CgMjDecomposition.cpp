#include "pavilion/rules/CgMjDecomposition.h"

namespace pavilion {

void CgMjDecomposition::clear()
{
    m_pairs.clear();
    m_triplets.clear();
    m_sequences.clear();
    m_straightKept = false;
}

const CgMjMeld& CgMjDecomposition::emptyMeld()
{
    static const CgMjMeld empty;
    return empty;
}

}

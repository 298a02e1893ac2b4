/*
 * Appends each packed meld to one shared array and marks its position in its kind's bit mask; even
 * a refused add drops the kept straight.
 */
#include "pavilion/rules/CgMjDecomposition.h"

namespace pavilion {

void CgMjDecomposition::clear()
{
    m_kinds = {};
    m_counts = {};
    m_size = 0;
    m_straightKept = false;
}

bool CgMjDecomposition::add(Kind kind, size_t capacity, const CgMjMeld& m)
{
    m_straightKept = false;
    if (m_size == kCapacity || m_counts[kind] == capacity)
        return false;
    m_melds[m_size] = m.pack();
    m_kinds[kind] |= uint8_t(1u << m_size);
    ++m_counts[kind];
    ++m_size;
    return true;
}

}

/*
 * Keeps a sort kind for each column beside the base list's own columns, and turns a header press
 * into a sort whose column and direction are remembered so that the next press can reverse it.
 */
#include "platform/controls/CSortListViewCtrl.h"

namespace platform::controls {

int32_t CSortListViewCtrl::insertColumn(int32_t index, const std::u16string& title, int32_t width, SortKind sort)
{
    index = ListView::insertColumn(index, title, width);
    // Pads the kinds to the column count before this insert, so that begin() + index is in range:
    // when two columns become three, m_sorts is first made two long and the insert makes it three.
    m_sorts.resize(static_cast<size_t>(columnCount()) - 1, SortKind::None);
    m_sorts.insert(m_sorts.begin() + index, sort);
    if (m_sortColumn >= index)
        ++m_sortColumn;
    return index;
}

void CSortListViewCtrl::setColumnSort(int32_t column, SortKind sort)
{
    if (column >= 0 && column < columnCount()) {
        m_sorts.resize(static_cast<size_t>(columnCount()), SortKind::None);
        m_sorts[size_t(column)] = sort;
    }
}

CSortListViewCtrl::SortKind CSortListViewCtrl::columnSort(int32_t column) const
{
    return column >= 0 && static_cast<size_t>(column) < m_sorts.size() ? m_sorts[size_t(column)] : SortKind::None;
}

void CSortListViewCtrl::sortItems(int32_t column, bool ascending)
{
    if (column < 0 || column >= columnCount())
        return;
    sortRows(column, ascending, columnSort(column) == SortKind::Number);
    m_sortColumn = column;
    m_sortAscending = ascending;
}

void CSortListViewCtrl::columnPressed(int32_t column)
{
    if (columnSort(column) != SortKind::None)
        sortItems(column, m_sortColumn == column ? !m_sortAscending : true);
}

}

#pragma once
// A report list whose columns sort: each column has a sort kind (none,
// text, or number by the text's leading number). A press on the header of
// a column with a kind sorts the rows by it, ascending the first time and
// reversed by each further press of the same column; a column without a
// kind only reports the press. The parent hears of the press after the sort.
//
// UI thread only.

#include "platform/controls/ListView.h"

#include <vector>

namespace platform::controls {

class CSortListViewCtrl : public ListView {
public:
    enum class SortKind { None, Text, Number };

    int32_t insertColumn(int32_t index, const std::u16string& title, int32_t width, SortKind sort = SortKind::None);
    void setColumnSort(int32_t column, SortKind sort);
    SortKind columnSort(int32_t column) const;
    // Sorts by a column's kind (text for None).
    void sortItems(int32_t column, bool ascending);
    int32_t sortColumn() const { return m_sortColumn; }
    bool sortAscending() const { return m_sortAscending; }

protected:
    void columnPressed(int32_t column) override;

private:
    std::vector<SortKind> m_sorts; // by column
    int32_t m_sortColumn = -1;
    bool m_sortAscending = true;
};

}

#pragma once
// A list view in report form: a header of columns over rows of cells, full
// rows selected, optional grid lines and alternating row colours. A cell
// holds a text and, in any column, a picture from the view's image list
// drawn before its text. Rows carry a value of their own (item data) and
// may have a text colour of their own. Scroll bars appear when the rows or
// the columns do not fit; the header stays on top and moves sideways with
// the rows.
//
// Notices to the parent (MsgCommand): NotifyListItemChanged when the user
// changes the selected row, NotifyListClick / NotifyListDblClick /
// NotifyListRightClick for presses on the rows (clickedRow() and
// clickedColumn() say where; -1 below the rows), NotifyListColumnClick for
// a header press (clickedColumn()). Sorting by a header press is the
// sortable list's (CSortListViewCtrl.h).
//
// UI thread only.

#include "platform/controls/Control.h"
#include "platform/controls/ControlImage.h"
#include "platform/controls/ScrollBar.h"

#include <vector>

namespace platform::controls {

class ListView : public Control {
public:
    static constexpr int32_t kRowHeight = 18;
    static constexpr int32_t kHeaderHeight = 20;
    static constexpr uint32_t kDefaultTextColor = 0;

    ListView();
    ~ListView() override;

    void setGridLines(bool on);
    // Rows alternate between these backgrounds (both kWindow by default).
    void setRowBackgrounds(uint32_t even, uint32_t odd);

    // Columns. insertColumn returns the new column's index.
    int32_t insertColumn(int32_t index, const std::u16string& title, int32_t width);
    int32_t columnCount() const { return static_cast<int32_t>(m_columns.size()); }
    int32_t columnWidth(int32_t column) const;
    void setColumnWidth(int32_t column, int32_t width);

    // Pictures that cells refer to by index.
    void setImageList(std::vector<ControlImage> images);

    // Rows. insertItem puts a row at index (clamped) with text in column 0.
    int32_t insertItem(int32_t index, const std::u16string& text, uintptr_t data = 0);
    bool deleteItem(int32_t row);
    void deleteAllItems();
    int32_t itemCount() const { return static_cast<int32_t>(m_rows.size()); }
    bool setItemText(int32_t row, int32_t column, const std::u16string& text);
    std::u16string itemText(int32_t row, int32_t column, size_t maxUnits = SIZE_MAX) const;
    // image -1: no picture.
    bool setItemImage(int32_t row, int32_t column, int32_t image);
    int32_t itemImage(int32_t row, int32_t column) const;
    bool setItemData(int32_t row, uintptr_t data);
    uintptr_t itemData(int32_t row) const;
    int32_t findItemByData(uintptr_t data) const;
    // kDefaultTextColor: the usual text colour.
    bool setItemTextColor(int32_t row, uint32_t argb);
    uint32_t itemTextColor(int32_t row) const;

    int32_t selectedRow() const { return m_selected; }
    // Selects (and scrolls to) a row, -1 none; no notice.
    void setSelectedRow(int32_t row);
    // Where the last press was (-1: none).
    int32_t clickedRow() const { return m_clickedRow; }
    int32_t clickedColumn() const { return m_clickedColumn; }
    // The row and column at a client point (-1 outside the rows or columns).
    int32_t rowAt(int32_t x, int32_t y) const;
    int32_t columnAt(int32_t x) const;
    int32_t firstVisibleRow() const { return m_vScroll.position() / kRowHeight; }
    const ScrollBar& verticalBar() const { return m_vScroll; }
    const ScrollBar& horizontalBar() const { return m_hScroll; }
    void ensureVisible(int32_t row);

    void paint(ControlCanvas& canvas) override;
    void appendShownText(std::u16string& out) const override;

protected:
    intptr_t controlMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;
    // A press on a column's header, before the parent hears of it.
    virtual void columnPressed(int32_t) {}
    // Orders the rows by a column's texts (by their leading numbers when
    // numeric), keeping equal rows in their order and the selection on its row.
    void sortRows(int32_t column, bool ascending, bool numeric);

private:
    struct Cell {
        std::u16string text;
        int32_t image = -1;
    };
    struct Row {
        std::vector<Cell> cells;
        uintptr_t data = 0;
        uint32_t textColor = kDefaultTextColor;
    };
    struct Column {
        std::u16string title;
        int32_t width = 0;
    };

    void layoutBars();
    WindowRect rowsArea() const;
    int32_t totalWidth() const;
    void selectByUser(int32_t row);
    Cell* cell(int32_t row, int32_t column);
    const Cell* cell(int32_t row, int32_t column) const;

    std::vector<Column> m_columns;
    std::vector<Row> m_rows;
    std::vector<ControlImage> m_images;
    ScrollBar m_vScroll{true};
    ScrollBar m_hScroll{false};
    ScrollBar* m_dragging = nullptr;
    int32_t m_selected = -1;
    int32_t m_clickedRow = -1, m_clickedColumn = -1;
    bool m_gridLines = false;
    uint32_t m_evenBackground = colors::kWindow, m_oddBackground = colors::kWindow;
};

}

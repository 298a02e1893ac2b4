// The report-form list view: rows and cells kept through inserts, deletes
// and sorts (the sortable list); selection by pointer and keys with its notices; scroll bars
// appearing only when the rows or columns overflow; pictures in cells.
#include "ControlTestSupport.h"

#include "platform/controls/CSortListViewCtrl.h"
#include "platform/window/WindowSystem.h"

#include <gtest/gtest.h>

using namespace platform::controls;
using namespace platform::window;

namespace {

// Gives each test an empty list of four columns, 249 pixels wide together in a 300-pixel list, so
// neither bar is needed until a test adds more rows or columns.
class ListViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_top.createTopLevel("list", {0, 0, 500, 400}, StyleHeadless));
        // 2 + header 20 + 10 rows of 18 = 202 pixels high.
        ASSERT_TRUE(m_list.create(m_top, {0, 0, 300, 202}, 40));
        m_list.insertColumn(0, u"", 20);
        m_list.insertColumn(1, u"昵称", 90, CSortListViewCtrl::SortKind::Text);
        m_list.insertColumn(2, u"筹码", 84, CSortListViewCtrl::SortKind::Number);
        // No sort kind is given here, so a press on this header must leave the row order alone.
        m_list.insertColumn(3, u"等级", 55);
    }
    // The capture belongs to the window system, not to the list; a test that stops in the middle
    // of a drag would otherwise leave it to the next one.
    void TearDown() override { Window::releaseCapture(); }

    // Appends a row whose item data is the id. Sorting and deleting change row numbers, so the
    // tests recognise a row by this id.
    void addPlayer(uintptr_t id, const std::u16string& name, const std::u16string& wealth)
    {
        const int32_t row = m_list.insertItem(m_list.itemCount(), u"", id);
        m_list.setItemText(row, 1, name);
        m_list.setItemText(row, 2, wealth);
    }
    std::vector<uintptr_t> order() const
    {
        std::vector<uintptr_t> ids;
        for (int32_t i = 0; i < m_list.itemCount(); ++i)
            ids.push_back(m_list.itemData(i));
        return ids;
    }
    // A point 4 pixels below the top of the row. It reckons from an unscrolled view, so row means
    // the place on the screen: row 2 gives y = 1 + 20 + 36 + 4 = 61. The default x of 40 falls in
    // column 1, which spans 21 to 111.
    static intptr_t rowPoint(int32_t row, int32_t x = 40)
    {
        return packPoint(x, 1 + ListView::kHeaderHeight + row * ListView::kRowHeight + 4);
    }

    // Declared before the list, so that the list is destroyed first and its parent after it.
    RecordingParent m_top;
    CSortListViewCtrl m_list;
};

TEST_F(ListViewTest, HeaderPressesSortByTheColumnKindAndReverse)
{
    addPlayer(7, u"carol", u"1,200");
    addPlayer(8, u"alice", u"90");
    addPlayer(9, u"bob", u"-5");
    m_list.setSelectedRow(1); // alice
    // Column 2 starts at 1 + 20 + 90 = 111, so this x of 121 is 10 pixels into its header.
    const intptr_t wealthHeader = packPoint(1 + 20 + 90 + 10, 8);
    m_list.sendMessage(MsgLButtonDown, MkLButton, wealthHeader);
    // As numbers -5, 90 and 1,200 give 9, 8, 7, with the comma passed over; compared as texts,
    // "1,200" would come before "90".
    EXPECT_EQ(order(), (std::vector<uintptr_t>{9, 8, 7})); // numbers, not texts
    EXPECT_EQ(m_list.clickedColumn(), 2);
    EXPECT_EQ(m_top.count(NotifyListColumnClick), 1u);
    m_list.sendMessage(MsgLButtonDown, MkLButton, wealthHeader);
    EXPECT_EQ(order(), (std::vector<uintptr_t>{7, 8, 9}));
    m_list.sendMessage(MsgLButtonDown, MkLButton, packPoint(1 + 20 + 10, 8));
    // A different column starts ascending again, although the last sort was descending: alice,
    // bob, carol.
    EXPECT_EQ(order(), (std::vector<uintptr_t>{8, 9, 7}));
    EXPECT_TRUE(m_list.sortAscending());
    // The selection stays on its row, wherever it went.
    EXPECT_EQ(m_list.itemData(m_list.selectedRow()), 8u);
    // A column without a sort kind only reports.
    m_list.sendMessage(MsgLButtonDown, MkLButton, packPoint(1 + 20 + 90 + 84 + 10, 8));
    EXPECT_EQ(order(), (std::vector<uintptr_t>{8, 9, 7}));
    // Each of the four header presses sent its notice, the one on the unsortable column included.
    EXPECT_EQ(m_top.count(NotifyListColumnClick), 4u);
}

TEST_F(ListViewTest, PressesAndKeysSelectRowsAndTellTheParent)
{
    for (uintptr_t id = 1; id <= 5; ++id)
        addPlayer(id, u"p" + std::u16string(1, char16_t(u'0' + id)), u"0");
    m_list.sendMessage(MsgLButtonDown, MkLButton, rowPoint(2));
    EXPECT_EQ(m_list.selectedRow(), 2);
    EXPECT_EQ(m_list.clickedRow(), 2);
    EXPECT_EQ(m_list.clickedColumn(), 1);
    EXPECT_EQ(m_top.count(NotifyListItemChanged), 1u);
    EXPECT_EQ(m_top.count(NotifyListClick), 1u);
    // Again on the same row: a click, but no change.
    m_list.sendMessage(MsgLButtonDown, MkLButton, rowPoint(2));
    EXPECT_EQ(m_top.count(NotifyListItemChanged), 1u);
    // A right press selects its row as well; the checks below rely on row 4 being selected. Its x
    // of 150 lies in column 2.
    m_list.sendMessage(MsgRButtonDown, 0, rowPoint(4, 150));
    EXPECT_EQ(m_list.clickedRow(), 4);
    EXPECT_EQ(m_list.clickedColumn(), 2);
    EXPECT_EQ(m_top.count(NotifyListRightClick), 1u);
    // Below the last row: row -1, the selection stays.
    m_list.sendMessage(MsgLButtonDown, MkLButton, rowPoint(8));
    EXPECT_EQ(m_list.clickedRow(), -1);
    EXPECT_EQ(m_list.selectedRow(), 4);
    m_list.sendMessage(MsgKeyDown, KeyDown, 0);
    EXPECT_EQ(m_list.selectedRow(), 4); // the last row stays
    m_list.sendMessage(MsgKeyDown, KeyHome, 0);
    EXPECT_EQ(m_list.selectedRow(), 0);
    m_list.deleteItem(0);
    // Deleting the selected row clears the selection instead of passing it to a neighbour.
    EXPECT_EQ(m_list.selectedRow(), -1);
    m_list.setSelectedRow(3);
    m_list.deleteItem(1);
    // Ids 2, 3, 4 and 5 were left and row 3 held id 5. Removing row 1 moves that row up to 2, and
    // the selection moves with it.
    EXPECT_EQ(m_list.selectedRow(), 2);
    EXPECT_EQ(m_list.itemData(2), 5u);
    EXPECT_EQ(m_list.findItemByData(5), 2);
}

TEST_F(ListViewTest, ScrollBarsShowOnlyWhenNeeded)
{
    // Ten rows fill the view exactly, the largest number that needs no bar.
    for (uintptr_t id = 0; id < 10; ++id)
        addPlayer(id, u"x", u"0");
    RecordingCanvas fits;
    m_list.paint(fits);
    EXPECT_FALSE(m_list.verticalBar().isNeeded());
    EXPECT_FALSE(m_list.horizontalBar().isNeeded());

    for (uintptr_t id = 10; id < 40; ++id)
        addPlayer(id, u"row" + std::u16string(1, char16_t(u'A' + id - 10)), u"0");
    m_list.setSelectedRow(39);
    EXPECT_TRUE(m_list.verticalBar().isNeeded());
    // Selecting row 39 scrolled it into view at the bottom: the tenth place on the screen now
    // holds it, so the first visible row is 30.
    EXPECT_EQ(m_list.rowAt(40, 1 + ListView::kHeaderHeight + 9 * ListView::kRowHeight + 4), 39);
    RecordingCanvas end;
    m_list.paint(end);
    EXPECT_NE(end.text(u"row" + std::u16string(1, char16_t(u'A' + 29))), nullptr); // row 39
    EXPECT_EQ(end.text(u"rowA"), nullptr);
    // The bar's upper arrow goes back one row; the wheel to the top.
    const int32_t first = m_list.firstVisibleRow();
    const WindowRect bar = m_list.verticalBar().bar();
    m_list.sendMessage(MsgLButtonDown, MkLButton, packPoint(bar.left + 4, bar.top + 4));
    EXPECT_EQ(m_list.firstVisibleRow(), first - 1);
    // The wheel's turn travels in the high word of wParam. Twenty notches up are enough to get
    // from row 29 to row 0, where the view stops.
    m_list.sendMessage(MsgMouseWheel, uintptr_t(uint16_t(kWheelDelta * 20)) << 16, rowPoint(1));
    EXPECT_EQ(m_list.firstVisibleRow(), 0);
    // Dragging the thumb to the bottom shows the last rows again.
    const WindowRect thumb = m_list.verticalBar().thumbRect();
    m_list.sendMessage(MsgLButtonDown, MkLButton, packPoint(thumb.left + 4, thumb.top + 2));
    EXPECT_EQ(WindowSystem::capture(), &m_list);
    // The pointer goes far below the 202-pixel list. The capture keeps the drag alive out there,
    // and the position stops at its maximum.
    m_list.sendMessage(MsgMouseMove, MkLButton, packPoint(thumb.left + 4, 400));
    m_list.sendMessage(MsgLButtonUp, 0, packPoint(thumb.left + 4, 400));
    EXPECT_EQ(m_list.verticalBar().position(), m_list.verticalBar().maxPosition());
    EXPECT_EQ(WindowSystem::capture(), nullptr);

    // Columns wider than the view: the sideways bar, and the header moves with it.
    m_list.insertColumn(4, u"位置", 200);
    RecordingCanvas wide;
    m_list.paint(wide);
    EXPECT_TRUE(m_list.horizontalBar().isNeeded());
    ASSERT_NE(wide.text(u"昵称"), nullptr);
    const int32_t before = wide.text(u"昵称")->rect.left;
    const WindowRect hbar = m_list.horizontalBar().bar();
    // Presses the arrow at the bar's right end; one press moves the columns 20 pixels to the left.
    m_list.sendMessage(MsgLButtonDown, MkLButton, packPoint(hbar.right - 4, hbar.top + 4));
    RecordingCanvas moved;
    m_list.paint(moved);
    EXPECT_EQ(moved.text(u"昵称")->rect.left, before - 20);
}

TEST_F(ListViewTest, CellsDrawTheirPictureBeforeTheirTextAndRowsTheirColour)
{
    // A single picture of one colour, so 0 is the only valid index and a drawn picture can be
    // recognised by its colour.
    m_list.setImageList({ControlImage(16, 16, std::vector<uint32_t>(256, 0xFF123456))});
    addPlayer(1, u"own", u"5");
    addPlayer(2, u"friend", u"6");
    m_list.setItemImage(0, 0, 0);
    m_list.setItemImage(1, 0, 3); // no such picture: text only
    m_list.setItemTextColor(0, 0xFF0000FF);
    m_list.setGridLines(true);
    m_list.setRowBackgrounds(0xFFFFFFFF, 0xFFEEEEEE);
    RecordingCanvas canvas;
    m_list.paint(canvas);
    size_t images = 0;
    for (const auto& op : canvas.ops)
        if (op.kind == "image") {
            ++images;
            EXPECT_EQ(op.color, 0xFF123456u);
            // The 16-pixel picture is centred in the 18-pixel row, which leaves one pixel above
            // it.
            EXPECT_EQ(op.rect.top, 1 + ListView::kHeaderHeight + 1);
            EXPECT_EQ(op.rect.height(), 16);
        }
    EXPECT_EQ(images, 1u);
    EXPECT_EQ(canvas.text(u"own")->color, 0xFF0000FFu);
    EXPECT_EQ(canvas.text(u"friend")->color, colors::kText);
    bool oddRow = false;
    // The second background colour belongs to the odd rows, here row 1; one fill in that colour is
    // enough.
    for (const auto& op : canvas.ops)
        oddRow = oddRow || (op.kind == "fill" && op.color == 0xFFEEEEEE);
    EXPECT_TRUE(oddRow);
    EXPECT_EQ(m_list.itemImage(0, 0), 0);
    EXPECT_EQ(m_list.itemText(0, 1, 2), u"ow");
    // There are only two rows, so writing to row 5 is refused with false.
    EXPECT_FALSE(m_list.setItemText(5, 1, u"none"));
}

}

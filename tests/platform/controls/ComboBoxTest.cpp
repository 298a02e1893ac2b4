// Combo boxes on a headless window: the sorted list, typing in the edit
// kind, the drop-down list opened, picked from and dismissed by pointer and
// keys, and the list kind's keyboard selection.
#include "ControlTestSupport.h"

#include "platform/controls/ComboBox.h"
#include "platform/controls/ComboDropList.h"
#include "platform/window/WindowSystem.h"

#include <gtest/gtest.h>

using namespace platform::controls;
using namespace platform::window;

namespace {

class ComboBoxTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_top.createTopLevel("combo", {0, 0, 400, 300}, StyleHeadless));
        // The last argument asks for a sorted list. The rectangle makes the combo 150 wide and 20
        // high, with its bottom edge at 40, where the list is expected to open.
        ASSERT_TRUE(m_combo.create(m_top, {20, 20, 170, 40}, 301, ComboBox::Kind::DropDown, true));
    }
    // An open list holds the capture, which would otherwise outlast a test that ends early.
    void TearDown() override { Window::releaseCapture(); }

    // A press (and release) on row of the open list.
    void pressRow(int32_t row)
    {
        ComboDropList* list = m_combo.dropList();
        ASSERT_NE(list, nullptr);
        // Rows start below a one pixel border and count from the first visible one. In an
        // unscrolled list, row 2 is pressed at two row heights plus 6. The row must be in view, or
        // the point misses it. Only the button-down is sent, since the press itself picks.
        const int32_t y = 1 + (row - list->firstVisibleRow()) * list->rowHeight() + 5;
        list->sendMessage(MsgLButtonDown, MkLButton, packPoint(10, y));
    }
    // Sends one MsgChar for each UTF-16 unit straight to the edit box, so it works only for the
    // kind that has one.
    void type(const std::u16string& text)
    {
        for (char16_t c : text)
            m_combo.editBox()->sendMessage(MsgChar, c, 0);
    }
    // The codes in the order they arrived, so that tests can check the sequence as well as the
    // set.
    std::vector<uint32_t> codes() const
    {
        std::vector<uint32_t> out;
        for (const Notice& n : m_top.notices)
            out.push_back(n.code);
        return out;
    }

    RecordingParent m_top;
    ComboBox m_combo;
};

TEST_F(ComboBoxTest, SortedStringsIgnoreCaseAndSelectionFollowsThem)
{
    // Strings that differ only in case keep the order they were added in: "alice" comes in before
    // "Alice" and stays ahead of it.
    for (const char16_t* name : {u"carl", u"Bob", u"alice", u"bob2", u"Alice"})
        m_combo.addString(name);
    const std::vector<std::u16string> expected{u"alice", u"Alice", u"Bob", u"bob2", u"carl"};
    ASSERT_EQ(m_combo.count(), 5);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(m_combo.itemText(i), expected[size_t(i)]) << i;
    EXPECT_EQ(m_combo.findStringExact(u"BOB"), 2);
    // The search starts after the given index: from 0 it passes "alice" and finds "Alice" at 1. A
    // mere prefix such as "bo" does not match.
    EXPECT_EQ(m_combo.findStringExact(u"ALICE", 0), 1);
    EXPECT_EQ(m_combo.findStringExact(u"bo"), -1);

    // The selection must stay on "bob2" while its index moves: 3 at first, 2 once row 0 is
    // deleted, and 3 again when "aaron" sorts in at the front. Deleting the string itself leaves
    // no selection, -1.
    ASSERT_TRUE(m_combo.setCurrentSelection(3));
    EXPECT_EQ(m_combo.getText(99), u"bob2");
    EXPECT_EQ(m_combo.editBox()->text(), u"bob2");
    m_combo.deleteString(0); // before the selection: it moves up with its string
    EXPECT_EQ(m_combo.currentSelection(), 2);
    m_combo.addString(u"aaron");
    EXPECT_EQ(m_combo.currentSelection(), 3);
    EXPECT_EQ(m_combo.itemText(m_combo.currentSelection()), u"bob2");
    m_combo.deleteString(3);
    EXPECT_EQ(m_combo.currentSelection(), -1);
    EXPECT_FALSE(m_combo.deleteString(9));
    // Calls report nothing.
    EXPECT_TRUE(m_top.notices.empty());

    ComboBox unsorted;
    ASSERT_TRUE(unsorted.create(m_top, {0, 0, 100, 20}, 5, ComboBox::Kind::DropDownList, false));
    unsorted.addString(u"b");
    unsorted.addString(u"a");
    EXPECT_EQ(unsorted.itemText(0), u"b");
}

TEST_F(ComboBoxTest, TypingReportsEditUpdateAndChangeButSetTextDoesNot)
{
    m_combo.addString(u"abc");
    m_combo.setCurrentSelection(0);
    m_top.notices.clear();
    m_combo.editBox()->setFocus();
    // Taking the focus may itself be reported, so the notices are cleared again to leave only
    // those that typing causes.
    m_top.notices.clear();
    type(u"x");
    EXPECT_EQ(m_combo.getText(99), u"abcx");
    // The text was edited by hand, so it no longer stands for the selected string and the
    // selection is dropped.
    EXPECT_EQ(m_combo.currentSelection(), -1);
    EXPECT_EQ(codes(), (std::vector<uint32_t>{NotifyComboEditUpdate, NotifyComboEditChange}));
    // The notices carry the combo's own id, although the typing went to the edit box inside it.
    for (const Notice& n : m_top.notices)
        EXPECT_EQ(n.id, 301u);
    m_top.notices.clear();
    m_combo.setText(u"zz");
    EXPECT_EQ(m_combo.editBox()->text(), u"zz");
    EXPECT_TRUE(m_top.notices.empty());
}

TEST_F(ComboBoxTest, TheListOpensPicksAndCloses)
{
    for (const char16_t* name : {u"ab", u"abc", u"abd"})
        m_combo.addString(name);
    // The arrow opens the list below the combo, over everything else.
    m_combo.sendMessage(MsgLButtonDown, MkLButton, packPoint(145, 10));
    ASSERT_TRUE(m_combo.isDroppedDown());
    ComboDropList* list = m_combo.dropList();
    EXPECT_EQ(WindowSystem::capture(), list);
    EXPECT_EQ(list->windowRect().top, 40);
    EXPECT_EQ(list->windowRect().left, 20);
    // Three rows, plus one pixel of border above and below.
    EXPECT_EQ(list->windowRect().height(), 3 * list->rowHeight() + 2);
    // The last child lies on top, so the list covers its siblings.
    EXPECT_EQ(m_top.children().back(), list);
    EXPECT_EQ(codes(), (std::vector<uint32_t>{NotifyComboSetFocus, NotifyComboDropDown}));

    // The pointer makes rows hot; a press on a row picks it.
    list->sendMessage(MsgMouseMove, 0, packPoint(10, 1 + list->rowHeight() + 3));
    EXPECT_EQ(list->hotRow(), 1);
    m_top.notices.clear();
    pressRow(2);
    EXPECT_FALSE(m_combo.isDroppedDown());
    EXPECT_EQ(WindowSystem::capture(), nullptr);
    EXPECT_EQ(m_combo.getText(99), u"abd");
    EXPECT_EQ(m_combo.currentSelection(), 2);
    // The list reports closing before the new selection, so a parent handling the selection change
    // finds the list already closed.
    EXPECT_EQ(codes(), (std::vector<uint32_t>{NotifyComboCloseUp, NotifyComboSelChange}));

    // A press outside the list closes it and changes nothing.
    m_combo.showDropDown(true);
    m_top.notices.clear();
    // The point is outside the list, which gets it because it holds the capture. The pointer from
    // the first opening is used again, so the test relies on the combo keeping the same list
    // window between openings.
    list->sendMessage(MsgLButtonDown, MkLButton, packPoint(300, -30));
    EXPECT_FALSE(m_combo.isDroppedDown());
    EXPECT_EQ(m_combo.getText(99), u"abd");
    EXPECT_EQ(codes(), (std::vector<uint32_t>{NotifyComboCloseUp}));

    // Someone else taking the pointer closes it as well.
    m_combo.showDropDown(true);
    m_top.setCapture();
    EXPECT_FALSE(m_combo.isDroppedDown());
}

TEST_F(ComboBoxTest, KeysMoveThroughTheOpenListAndReturnGoesToTheDialogWhenClosed)
{
    for (const char16_t* name : {u"one", u"three", u"two"})
        m_combo.addString(name);
    // The edit box keeps the focus while the list is open, so the keys are sent to it and reach
    // the list through the combo.
    EditBox& edit = *m_combo.editBox();
    edit.setFocus();
    // F4, three past F1, opens the list.
    edit.sendMessage(MsgKeyDown, KeyF1 + 3, 0);
    ASSERT_TRUE(m_combo.isDroppedDown());
    // With nothing selected, the first Down makes row 0 hot and the second row 1, "three" in
    // sorted order.
    edit.sendMessage(MsgKeyDown, KeyDown, 0);
    edit.sendMessage(MsgKeyDown, KeyDown, 0);
    EXPECT_EQ(m_combo.dropList()->hotRow(), 1);
    EXPECT_EQ(m_combo.getText(99), u""); // moving in the open list picks nothing yet
    edit.sendMessage(MsgKeyDown, KeyReturn, 0);
    EXPECT_FALSE(m_combo.isDroppedDown());
    EXPECT_EQ(m_combo.getText(99), u"three");
    // The open list used up Return itself. Had it gone on to the parent, a dialog could have taken
    // it as its default button.
    EXPECT_TRUE(m_top.keys.empty());

    m_combo.showDropDown(true);
    // Up moves the hot row off "three", so Escape has a change to throw away.
    edit.sendMessage(MsgKeyDown, KeyUp, 0);
    edit.sendMessage(MsgKeyDown, KeyEscape, 0);
    EXPECT_FALSE(m_combo.isDroppedDown());
    EXPECT_EQ(m_combo.getText(99), u"three");

    // Closed: Down picks the next string at once; Return is the dialog's.
    m_top.notices.clear();
    edit.sendMessage(MsgKeyDown, KeyDown, 0);
    EXPECT_EQ(m_combo.getText(99), u"two");
    EXPECT_EQ(codes(), (std::vector<uint32_t>{NotifyComboSelChange}));
    edit.sendMessage(MsgKeyDown, KeyReturn, 0);
    // Only Return was handed up. The Down before it was used by the combo.
    EXPECT_EQ(m_top.keys, (std::vector<uintptr_t>{KeyReturn}));
}

TEST_F(ComboBoxTest, ALongListScrollsToTheHotRow)
{
    // "nameA" to "nameT", already in sorted order, so index 15 is "nameP".
    for (int i = 0; i < 20; ++i)
        m_combo.addString(u"name" + std::u16string(1, char16_t(u'A' + i)));
    m_combo.setCurrentSelection(15);
    m_combo.showDropDown(true);
    ComboDropList* list = m_combo.dropList();
    EXPECT_EQ(list->windowRect().height(), int32_t(ComboBox::kMaxVisibleItems) * list->rowHeight() + 2);
    EXPECT_EQ(list->hotRow(), 15);
    // Together these two bounds say that row 15 is in view: the first visible row is at most 15
    // and less than a full page above it.
    EXPECT_GT(list->firstVisibleRow(), 15 - int32_t(ComboBox::kMaxVisibleItems));
    EXPECT_LE(list->firstVisibleRow(), 15);
    RecordingCanvas canvas;
    list->paint(canvas);
    EXPECT_NE(canvas.text(u"nameP"), nullptr);
    EXPECT_EQ(canvas.text(u"nameA"), nullptr);
    // The wheel goes back to the top.
    list->sendMessage(MsgMouseWheel, uintptr_t(uint16_t(kWheelDelta * 10)) << 16, packPoint(10, 10));
    EXPECT_EQ(list->firstVisibleRow(), 0);
    pressRow(0);
    EXPECT_EQ(m_combo.getText(99), u"nameA");
}

TEST_F(ComboBoxTest, TheListKindSelectsWithKeysAndPaintsItsText)
{
    ComboBox areas;
    ASSERT_TRUE(areas.create(m_top, {20, 100, 170, 120}, 1000, ComboBox::Kind::DropDownList, false));
    EXPECT_EQ(areas.editBox(), nullptr);
    areas.addString(u"Orvane社区");
    areas.addString(u"远帆网");
    areas.setCurrentSelection(0);
    areas.setFocus();
    m_top.notices.clear();
    // There is no edit box in this kind, so the combo takes the keys itself.
    areas.sendMessage(MsgKeyDown, KeyDown, 0);
    EXPECT_EQ(areas.currentSelection(), 1);
    areas.sendMessage(MsgKeyDown, KeyDown, 0); // the last one stays
    EXPECT_EQ(areas.currentSelection(), 1);
    // Two Downs but one notice: the second met the end of the list and changed nothing, so nothing
    // was reported.
    ASSERT_EQ(m_top.notices.size(), 1u);
    EXPECT_EQ(m_top.notices[0], (Notice{1000, NotifyComboSelChange}));
    RecordingCanvas canvas;
    areas.paint(canvas);
    ASSERT_NE(canvas.text(u"远帆网"), nullptr);
    EXPECT_EQ(canvas.text(u"远帆网")->color, colors::kWindow); // highlighted while focused
    // A click anywhere on it opens the list; disabling closes it.
    areas.sendMessage(MsgLButtonDown, MkLButton, packPoint(10, 10));
    EXPECT_TRUE(areas.isDroppedDown());
    areas.setEnabled(false);
    EXPECT_FALSE(areas.isDroppedDown());
    areas.destroy();
}

}

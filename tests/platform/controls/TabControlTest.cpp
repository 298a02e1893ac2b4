// Tabs: presses and arrow keys change the current tab with a notice, calls
// change it quietly, and tab rectangles follow the labels' widths.
#include "ControlTestSupport.h"

#include "platform/controls/TabControl.h"

#include <gtest/gtest.h>

using namespace platform::controls;
using namespace platform::window;

TEST(TabControlTest, PressesAndKeysSwitchTabs)
{
    RecordingParent top;
    ASSERT_TRUE(top.createTopLevel("tabs", {0, 0, 400, 300}, StyleHeadless));
    TabControl tabs;
    ASSERT_TRUE(tabs.create(top, {0, 2, 210, 300}, 50));
    tabs.insertTab(0, u"玩家列表");
    tabs.insertTab(1, u"好友列表");
    EXPECT_EQ(tabs.currentTab(), 0);
    RecordingCanvas canvas;
    tabs.paint(canvas); // measures the labels: 4 ideographs of 14 plus padding
    EXPECT_EQ(tabs.tabRect(0).width(), 56 + 20);
    EXPECT_EQ(tabs.tabRect(1).left, tabs.tabRect(0).right);
    ASSERT_NE(canvas.text(u"好友列表"), nullptr);
    // The labels' characters reach the native layer's glyph list.
    std::u16string shown;
    tabs.appendShownText(shown);
    EXPECT_EQ(shown, u"玩家列表好友列表");

    const WindowRect second = tabs.tabRect(1);
    tabs.sendMessage(MsgLButtonDown, MkLButton, packPoint(second.left + 5, 10));
    EXPECT_EQ(tabs.currentTab(), 1);
    EXPECT_EQ(top.count(NotifyTabSelChange), 1u);
    tabs.sendMessage(MsgLButtonDown, MkLButton, packPoint(second.left + 5, 10)); // already current
    tabs.sendMessage(MsgLButtonDown, MkLButton, packPoint(300, 10));             // no tab there
    EXPECT_EQ(top.count(NotifyTabSelChange), 1u);
    tabs.sendMessage(MsgKeyDown, KeyLeft, 0);
    EXPECT_EQ(tabs.currentTab(), 0);
    tabs.sendMessage(MsgKeyDown, KeyLeft, 0);
    EXPECT_EQ(tabs.currentTab(), 0);
    EXPECT_EQ(top.count(NotifyTabSelChange), 2u);
    EXPECT_TRUE(tabs.setCurrentTab(1));
    EXPECT_FALSE(tabs.setCurrentTab(2));
    EXPECT_EQ(top.count(NotifyTabSelChange), 2u);
    EXPECT_EQ(tabs.pageRect().top, TabControl::kStripHeight + 1);

    tabs.deleteTab(1);
    EXPECT_EQ(tabs.currentTab(), 0);
    tabs.setTabWidth(100);
    EXPECT_EQ(tabs.tabRect(0).width(), 100);
}

// The tool tip's state table with synthetic mouse messages on a headless
// window: it shows below the cursor only while active and given a text,
// hides on a press, on deactivation and after its hiding delay, and lets go
// of the control it served when it goes first.
#include "platform/controls/StaticText.h"
#include "platform/controls/ToolTip.h"
#include "platform/window/WindowSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

using namespace platform::controls;
using namespace platform::window;

namespace {

// Fixture with a label at (50, 40) in a headless top-level window and a tool tip attached to that
// label. The tests send mouse messages to the label, never to the tip, so they also cover the
// relay from one to the other.
class ToolTipTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The order matters: the label needs its parent and the tip needs the label. A failed
        // ASSERT here keeps the test body from running on half-built windows.
        ASSERT_TRUE(m_top.createTopLevel("tip", {0, 0, 400, 300}, StyleHeadless));
        ASSERT_TRUE(m_label.create(m_top, {50, 40, 250, 80}, 7));
        ASSERT_TRUE(m_tip.create(m_label));
    }
    // Runs while the label and tip objects still exist, since members are destroyed only after
    // TearDown.
    void TearDown() override { m_top.destroy(); }

    Window m_top;
    StaticText m_label;
    ToolTip m_tip;
};

TEST_F(ToolTipTest, ShowsBelowTheCursorOnlyWhileActiveWithAText)
{
    EXPECT_EQ(m_label.toolTip(), &m_tip);
    EXPECT_FALSE(m_tip.isActive());
    enum Do { Move, Press, Activate, Deactivate, Text };
    // The rows are one sequence, not independent cases: activation, text and visibility carry
    // over, so moving or removing a row changes what later ones should expect. The text is read
    // only by Text steps, the point only by Move and Press.
    struct Row {
        const char* what;
        Do step;
        int32_t x, y;
        std::u16string text;
        bool shown;
    } rows[] = {
        {"inactive: a move shows nothing", Move, 10, 10, u"", false},
        {"active without a text", Activate, 0, 0, u"", false},
        {"a move without a text", Move, 10, 10, u"", false},
        {"a text, not shown before a move", Text, 0, 0, u"[老王] 斗地主1区", false},
        {"a move shows it", Move, 20, 12, u"", true},
        {"a press hides it", Press, 20, 12, u"", false},
        {"the next move shows it again", Move, 30, 15, u"", true},
        {"deactivated", Deactivate, 0, 0, u"", false},
        {"a move while inactive", Move, 30, 15, u"", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        switch (row.step) {
        case Move: m_label.sendMessage(MsgMouseMove, 0, packPoint(row.x, row.y)); break;
        case Press: m_label.sendMessage(MsgLButtonDown, MkLButton, packPoint(row.x, row.y)); break;
        case Activate: m_tip.activate(true); break;
        case Deactivate: m_tip.activate(false); break;
        case Text: m_tip.setTipText(row.text); break;
        }
        EXPECT_EQ(m_tip.isVisible(), row.shown);
        if (row.shown) {
            // In the top-level window, under the cursor's point of the label.
            const WindowRect at = m_tip.windowRect();
            // Label coordinates plus the label's origin: the move to (20, 12) puts the tip's left
            // at 70 and its top at 52 plus the gap.
            EXPECT_EQ(at.left, 50 + row.x);
            EXPECT_EQ(at.top, 40 + row.y + ToolTip::kCursorGap);
            EXPECT_LE(at.width(), m_tip.maxWidth());
        }
    }
}

TEST_F(ToolTipTest, HidesAfterItsDelayAndNeverPassesTheMaximumWidth)
{
    m_tip.setMaxWidth(60);
    m_tip.setAutoPop(50);
    m_tip.setTipText(u"一个很长很长很长的提示文字");
    m_tip.activate(true);
    m_label.sendMessage(MsgMouseMove, 0, packPoint(5, 5));
    ASSERT_TRUE(m_tip.isVisible());
    // The text is long enough to reach the limit, so the width is exactly 60.
    EXPECT_EQ(m_tip.windowRect().width(), 60);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Messages must be dispatched while waiting, as nothing else here pumps the queue. The five
    // seconds only bound a failing run; the loop ends as soon as the tip hides.
    while (m_tip.isVisible() && std::chrono::steady_clock::now() < end) {
        Message m;
        while (WindowSystem::peekMessage(m, true))
            WindowSystem::dispatchMessage(m);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_FALSE(m_tip.isVisible()) << "hidden by its delay";
    // The delay ends the showing, not the activation.
    EXPECT_TRUE(m_tip.isActive()) << "and shown again by the next move";
}

TEST(ToolTipLife, ATipThatGoesFirstLetsGoOfItsControl)
{
    Window top;
    ASSERT_TRUE(top.createTopLevel("tip", {0, 0, 200, 100}, StyleHeadless));
    StaticText label;
    ASSERT_TRUE(label.create(top, {0, 0, 100, 30}, 1));
    {
        // Owned by the inner scope, so the tip is destroyed while the label lives on.
        auto tip = std::make_unique<ToolTip>();
        ASSERT_TRUE(tip->create(label));
        tip->activate(true);
    }
    EXPECT_EQ(label.toolTip(), nullptr);
    label.sendMessage(MsgMouseMove, 0, packPoint(5, 5)); // nothing is relayed to a tip that is gone
    top.destroy();
}

}

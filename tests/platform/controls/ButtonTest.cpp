// The push button's state table driven with synthetic window messages on a
// headless window, and what it paints in each state.
#include "ControlTestSupport.h"

#include "platform/controls/PushButton.h"
#include "platform/window/WindowSystem.h"

#include <gtest/gtest.h>

using namespace platform::controls;
using namespace platform::window;

namespace {

// The default point (10, 10) lies inside the 50 by 25 button, so a row gives coordinates only when
// the pointer leaves it. wParam is last, which is why key events must spell out two zeros before
// the key.
struct Event {
    uint32_t msg;
    int32_t x = 10, y = 10;
    uintptr_t wParam = 0;
};

struct Row {
    const char* name;
    bool enabled;
    std::vector<Event> events;
    size_t clicks;
    PushButton::State finalState;
    // Kept apart from finalState because a held button with the pointer dragged off it is still
    // Down but no longer drawn pressed.
    bool pressedDrawn;
};

class ButtonTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_top.createTopLevel("buttons", {0, 0, 200, 100}, StyleHeadless));
        ASSERT_TRUE(m_button.create(m_top, {10, 10, 60, 35}, 10));
        m_button.setText(u"发送");
    }
    RecordingParent m_top;
    PushButton m_button;
};

TEST_F(ButtonTest, StateTable)
{
    // Points are relative to the button: x = 80 is past its right edge at 50, x = -5 is left of
    // it, and (5, 5) is back inside.
    const Row rows[] = {
        {"press and release inside", true, {{MsgLButtonDown}, {MsgLButtonUp}}, 1, PushButton::State::Up, false},
        {"released outside", true, {{MsgLButtonDown}, {MsgMouseMove, 80, 10}, {MsgLButtonUp, 80, 10}}, 0,
         PushButton::State::Up, false},
        {"dragged out and back", true, {{MsgLButtonDown}, {MsgMouseMove, 80, 10}, {MsgMouseMove, 5, 5}, {MsgLButtonUp, 5, 5}},
         1, PushButton::State::Up, false},
        {"held inside", true, {{MsgLButtonDown}}, 0, PushButton::State::Down, true},
        {"held, dragged out", true, {{MsgLButtonDown}, {MsgMouseMove, -5, 10}}, 0, PushButton::State::Down, false},
        {"up without down", true, {{MsgLButtonUp}}, 0, PushButton::State::Up, false},
        {"space key", true, {{MsgKeyDown, 0, 0, KeySpace}, {MsgKeyUp, 0, 0, KeySpace}}, 1, PushButton::State::Up, false},
        {"click message", true, {{MsgButtonClick}}, 1, PushButton::State::Up, false},
        {"disabled press", false, {{MsgLButtonDown}, {MsgLButtonUp}}, 0, PushButton::State::Up, false},
        {"disabled click message", false, {{MsgButtonClick}}, 0, PushButton::State::Up, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new button for each row keeps a held state from leaking into the next one. Its id 7
        // differs from the fixture button's 10, so the id check below shows who sent the notice.
        PushButton button;
        ASSERT_TRUE(button.create(m_top, {10, 10, 60, 35}, 7));
        button.setEnabled(row.enabled);
        m_top.notices.clear();
        for (const Event& e : row.events)
            button.sendMessage(e.msg, e.wParam, packPoint(e.x, e.y));
        EXPECT_EQ(m_top.count(NotifyButtonClicked), row.clicks);
        for (const Notice& n : m_top.notices)
            EXPECT_EQ(n.id, 7u);
        EXPECT_EQ(button.state(), row.finalState);
        EXPECT_EQ(button.isPressed(), row.pressedDrawn);
        // Capture goes with the state and not with the look: "held, dragged out" is drawn raised
        // but must keep the pointer, or a release outside would not reach the button.
        EXPECT_EQ(WindowSystem::capture() == &button, row.finalState == PushButton::State::Down);
        button.destroy();
    }
}

TEST_F(ButtonTest, CaptureTakenElsewhereEndsThePress)
{
    m_button.sendMessage(MsgLButtonDown, 0, packPoint(5, 5));
    // The parent takes the pointer in the middle of a press. The button must go Up at once, and
    // the release that follows must not count as a click.
    m_top.setCapture();
    EXPECT_EQ(m_button.state(), PushButton::State::Up);
    m_button.sendMessage(MsgLButtonUp, 0, packPoint(5, 5));
    EXPECT_TRUE(m_top.notices.empty());
    // The parent still holds the capture here, and capture belongs to the window system, so it
    // would outlast this test.
    Window::releaseCapture();
}

TEST_F(ButtonTest, DisablingWhileHeldReleasesCapture)
{
    m_button.sendMessage(MsgLButtonDown, 0, packPoint(5, 5));
    ASSERT_EQ(WindowSystem::capture(), &m_button);
    m_button.setEnabled(false);
    EXPECT_EQ(WindowSystem::capture(), nullptr);
    m_button.sendMessage(MsgLButtonUp, 0, packPoint(5, 5));
    EXPECT_TRUE(m_top.notices.empty());
}

TEST_F(ButtonTest, PaintFollowsState)
{
    // Each state gets its own canvas, because a canvas only appends and first() would keep finding
    // the earlier paint.
    RecordingCanvas up;
    m_button.paint(up);
    ASSERT_NE(up.first("fill"), nullptr);
    EXPECT_EQ(up.first("fill")->color, colors::kFace);
    ASSERT_NE(up.first("text"), nullptr);
    EXPECT_EQ(up.first("text")->text, u"发送");
    // Two characters of 14 pixels make 28. Centred in a width of 50 they leave 22, so the text
    // starts at 11.
    EXPECT_EQ(up.first("text")->rect.left, (50 - 28) / 2);

    m_button.sendMessage(MsgLButtonDown, 0, packPoint(5, 5));
    RecordingCanvas down;
    m_button.paint(down);
    EXPECT_EQ(down.first("fill")->color, colors::kFacePressed);
    // The pressed label moves one pixel to the right, from 11 to 12.
    EXPECT_EQ(down.first("text")->rect.left, (50 - 28) / 2 + 1);
    m_button.sendMessage(MsgLButtonUp, 0, packPoint(5, 5));

    m_button.setImage(ControlImage(4, 4, std::vector<uint32_t>(16, 0xFFFF0000)));
    RecordingCanvas bitmap;
    m_button.paint(bitmap);
    EXPECT_EQ(bitmap.first("text"), nullptr);
    ASSERT_NE(bitmap.first("image"), nullptr);
    EXPECT_EQ(bitmap.first("image")->rect.width(), 4);

    m_button.setEnabled(false);
    // An empty image brings the label back, so the disabled text colour can be seen.
    m_button.setImage({});
    RecordingCanvas disabled;
    m_button.paint(disabled);
    EXPECT_EQ(disabled.first("text")->color, colors::kTextDisabled);
}

TEST_F(ButtonTest, ImageNeedsMatchingPixels)
{
    // Two by two needs four pixels. With three the image comes out empty.
    EXPECT_TRUE(ControlImage(2, 2, std::vector<uint32_t>(3)).empty());
    EXPECT_TRUE(ControlImage::fromEncoded("nope", 4).empty());
    ControlImage a(1, 1, {0xFF000000}), b(1, 1, {0xFF000000});
    // Both images have the same size and pixel, yet their serials differ: a serial tells instances
    // apart, not contents.
    EXPECT_NE(a.serial(), b.serial());
}

}

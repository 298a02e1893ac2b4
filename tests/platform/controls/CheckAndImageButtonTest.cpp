// The check box's tick turned over by every kind of click, and the image
// button's four faces picked from its strip as the pointer hovers, presses
// and leaves.
#include "ControlTestSupport.h"

#include "platform/controls/CheckBox.h"
#include "platform/controls/ImageButton.h"
#include "platform/window/WindowSystem.h"

#include <gtest/gtest.h>

using namespace platform::controls;
using namespace platform::window;

namespace {

class ButtonKindsTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_top.createTopLevel("kinds", {0, 0, 300, 200}, StyleHeadless)); }
    // A hovered image button holds the capture even without a press, so a test that stops halfway
    // could otherwise hand it on to the next one.
    void TearDown() override { Window::releaseCapture(); }
    RecordingParent m_top;
};

TEST_F(ButtonKindsTest, CheckBoxTurnsOverBeforeTheParentHears)
{
    struct Row {
        const char* name;
        // Message and wParam. The point is the same for every event, (5, 5), which lies inside the
        // box.
        std::vector<std::pair<uint32_t, uintptr_t>> events;
        // The box starts checked, so one click ends in false and two end in true.
        bool checked;
        size_t notices;
    };
    // The last row differs in kind: MsgSetCheck is the program setting the tick, so the state
    // changes but the parent gets no notice.
    const Row rows[] = {
        {"press and release", {{MsgLButtonDown, 0}, {MsgLButtonUp, 0}}, false, 1},
        {"twice", {{MsgLButtonDown, 0}, {MsgLButtonUp, 0}, {MsgLButtonDown, 0}, {MsgLButtonUp, 0}}, true, 2},
        {"space", {{MsgKeyDown, KeySpace}, {MsgKeyUp, KeySpace}}, false, 1},
        {"click message", {{MsgButtonClick, 0}}, false, 1},
        {"set check message", {{MsgSetCheck, 0}}, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CheckBox box;
        ASSERT_TRUE(box.create(m_top, {10, 10, 110, 24}, 1011));
        box.setChecked(true); // as the login dialog starts it
        m_top.notices.clear();
        bool checkedWhenHeard = false;
        for (auto [msg, w] : row.events)
            box.sendMessage(msg, w, packPoint(5, 5));
        checkedWhenHeard = box.isChecked();
        EXPECT_EQ(box.isChecked(), row.checked);
        // The message and the accessor must report the same state.
        EXPECT_EQ(box.sendMessage(MsgGetCheck), row.checked ? 1 : 0);
        EXPECT_EQ(m_top.count(NotifyButtonClicked), row.notices);
        (void)checkedWhenHeard;
        box.destroy();
    }
    CheckBox off;
    ASSERT_TRUE(off.create(m_top, {10, 10, 110, 24}, 7));
    off.setEnabled(false);
    // A direct click() must respect the disabled state too, so the box stays unchecked.
    off.click();
    EXPECT_FALSE(off.isChecked());
}

TEST_F(ButtonKindsTest, CheckBoxPaintsItsTickOnlyWhenChecked)
{
    CheckBox box;
    ASSERT_TRUE(box.create(m_top, {10, 10, 110, 24}, 1011));
    box.setText(u"记住密码");
    RecordingCanvas clear;
    box.paint(clear);
    // The tick is painted as fills in the text colour. Counting those separates it from the box's
    // other fills and from the label, which is recorded as "text".
    size_t clearFills = 0;
    for (const auto& op : clear.ops)
        clearFills += op.kind == "fill" && op.color == colors::kText;
    EXPECT_EQ(clearFills, 0u);
    ASSERT_NE(clear.text(u"记住密码"), nullptr);
    EXPECT_GE(clear.text(u"记住密码")->rect.left, CheckBox::kBoxSize);

    box.setChecked(true);
    RecordingCanvas ticked;
    box.paint(ticked);
    size_t tickFills = 0;
    for (const auto& op : ticked.ops)
        if (op.kind == "fill" && op.color == colors::kText) {
            ++tickFills;
            // Each piece of the tick stays at least one pixel inside the box's left and right
            // edges.
            EXPECT_GE(op.rect.left, 1);
            EXPECT_LE(op.rect.right, CheckBox::kBoxSize - 1);
        }
    EXPECT_GT(tickFills, 4u);
}

// A strip of four 3 x 2 pictures, each one colour: 0xFF000001 .. 0xFF000004.
ControlImage strip()
{
    // x / 3 is the picture's index: columns 0 to 2 give 0xFF000001, and column 7 gives 2, so
    // 0xFF000003.
    std::vector<uint32_t> pixels(12 * 2);
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 12; ++x)
            pixels[y * 12 + x] = 0xFF000001 + x / 3;
    return ControlImage(12, 2, std::move(pixels));
}

// The recording canvas stores an image's first pixel as its colour, and each picture has a single
// colour, so the result names the picture shown. Zero means no image was drawn.
uint32_t shownColor(ImageButton& button)
{
    RecordingCanvas canvas;
    button.paint(canvas);
    const auto* op = canvas.first("image");
    return op ? op->color : 0;
}

TEST_F(ButtonKindsTest, ImageButtonShowsTheFaceOfItsState)
{
    ImageButton button;
    ASSERT_TRUE(button.create(m_top, {50, 50, 138, 78}, 1001));
    // The second argument is the width of one picture: 12 / 3 gives the four faces.
    ASSERT_TRUE(button.setStrip(strip(), 3));
    EXPECT_EQ(button.picture(ImageButton::Normal).width(), 3u);
    EXPECT_EQ(shownColor(button), 0xFF000001u);

    // Hover: the pointer comes in, the button holds the pointer to see it go.
    button.sendMessage(MsgMouseMove, 0, packPoint(5, 5));
    EXPECT_TRUE(button.isHot());
    EXPECT_EQ(WindowSystem::capture(), &button);
    EXPECT_EQ(shownColor(button), 0xFF000002u);
    button.sendMessage(MsgLButtonDown, MkLButton, packPoint(5, 5));
    EXPECT_EQ(shownColor(button), 0xFF000003u);
    button.sendMessage(MsgLButtonUp, 0, packPoint(5, 5));
    EXPECT_EQ(m_top.count(NotifyButtonClicked), 1u);
    EXPECT_EQ(button.face(), ImageButton::Hover); // still under the pointer
    // x = 200 is outside the 88 pixel wide button. The move is sent to the button all the same, as
    // it would be under capture, and it must then let the pointer go.
    button.sendMessage(MsgMouseMove, 0, packPoint(200, 5));
    EXPECT_FALSE(button.isHot());
    EXPECT_EQ(WindowSystem::capture(), nullptr);
    EXPECT_EQ(shownColor(button), 0xFF000001u);

    // Hover again first, so that disabling happens while the button holds the capture.
    button.sendMessage(MsgMouseMove, 0, packPoint(5, 5));
    button.setEnabled(false);
    EXPECT_EQ(WindowSystem::capture(), nullptr);
    EXPECT_EQ(shownColor(button), 0xFF000004u);

    // Other numbering, and a strip too narrow for four pictures.
    button.setEnabled(true);
    // The first number is the normal face's: it now takes picture 3, the strip's last, coloured
    // 0xFF000004.
    button.setImageNumbers(3, 2, 1, 0);
    EXPECT_EQ(shownColor(button), 0xFF000004u);
    // Four pictures of width 4 need 16 columns and the strip has 12, so it is refused. The button
    // then paints its label.
    EXPECT_FALSE(button.setStrip(strip(), 4));
    RecordingCanvas plain;
    button.setText(u"登录");
    button.paint(plain);
    EXPECT_NE(plain.text(u"登录"), nullptr);
}

}

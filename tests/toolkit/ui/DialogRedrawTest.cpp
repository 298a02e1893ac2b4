// A dialog's view draws only when something in it changed or a colour fades:
// each setter invalidates the view when, and only when, it changes a value.

#include "DialogFixture.h"

#include "platform/window/WindowSystem.h"

#include <functional>

using namespace platform::window;

namespace {

// Adds a label at (10, 10)-(110, 30) and a button at (10, 40)-(110, 70), then waits for their
// first fade to end. A test therefore starts with nothing pending, and an invalid view can be put
// down to its own change.
class DialogRedrawTest : public DialogFixture {
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        ASSERT_EQ(dialog.AddStatic(1, u"label", 10, 10, 100, 20, false, &label), S_OK);
        ASSERT_EQ(dialog.AddButton(2, u"button", 10, 40, 100, 30, 'B', false, &button), S_OK);
        settle();
    }
    // Draws until every fade has ended, then forgets what was pending.
    void settle()
    {
        // At most 100 steps of 0.1 s, ten seconds in all. A fade that has not ended by then fails
        // the assertion below instead of looping for ever.
        for (int i = 0; i < 100 && dialog.IsAnimating(); ++i)
            dialog.OnRender(0.1f);
        ASSERT_FALSE(dialog.IsAnimating());
        view.render(); // clears a frame asked for
        // A frame asked for and an invalid area are separate marks on the view; both have to go.
        view.validate();
    }
    CuStatic* label = nullptr;
    CuButton* button = nullptr;
};

TEST_F(DialogRedrawTest, SettersInvalidateOnlyWhenTheValueChanges)
{
    const std::u16string longText(300, u'x');
    // The rows run in order and build on each other: "the same colour" repeats the colour set just
    // before it. After the cut, 300 and 304 characters both shorten to the same text, so the
    // second call changes nothing. A text set while the label is hidden draws nothing until the
    // label is shown.
    struct Row {
        const char* name;
        std::function<void()> change;
        bool invalidates;
    } rows[] = {
        {"the same text", [&] { label->SetText(u"label"); }, false},
        {"a new text", [&] { label->SetText(u"other"); }, true},
        {"a text cut to its limit", [&] { label->SetText(longText); }, true},
        {"the same text after the cut", [&] { label->SetText(longText + u"more"); }, false},
        {"a new colour", [&] { label->SetTextColor(0xFF00FF00); }, true},
        {"the same colour", [&] { label->SetTextColor(0xFF00FF00); }, false},
        {"the same font", [&] { label->SetTextFont(0); }, false},
        {"a new format", [&] { label->SetTextFormat(DT_LEFT); }, true},
        {"visible again", [&] { label->SetVisible(true); }, false},
        {"hidden", [&] { label->SetVisible(false); }, true},
        {"a new text while hidden", [&] { label->SetText(u"unseen"); }, false},
        {"shown with its new text", [&] { label->SetVisible(true); }, true},
        {"hidden again", [&] { label->SetVisible(false); }, true},
        {"enabled again", [&] { button->SetEnabled(true); }, false},
        {"disabled", [&] { button->SetEnabled(false); }, true},
        {"the same place", [&] { label->SetLocation(10, 10); }, false},
        {"moved", [&] { label->SetLocation(12, 10); }, true},
        {"the same size", [&] { label->SetSize(100, 20); }, false},
        {"resized", [&] { label->SetSize(90, 20); }, true},
        {"dialog at the same place", [&] { dialog.SetLocation(0, 0); }, false},
        {"dialog moved", [&] { dialog.SetLocation(5, 5); }, true},
        {"dialog the same colours", [&] { dialog.SetBackgroundColors(0); }, false},
        {"dialog new colours", [&] { dialog.SetBackgroundColors(0xFF102030); }, true},
        {"dialog hidden", [&] { dialog.SetVisible(false); }, true},
        {"dialog hidden again", [&] { dialog.SetVisible(false); }, false},
        {"dialog shown", [&] { dialog.SetVisible(true); }, true},
        {"a control added", [&] { dialog.AddStatic(3, u"new", 0, 100, 50, 20); }, true},
        {"a control removed", [&] { dialog.RemoveControl(3); }, true},
        {"no control removed", [&] { dialog.RemoveControl(3); }, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Drops the mark left by the row before, so the check sees this row's change alone.
        view.validate();
        r.change();
        EXPECT_EQ(view.isInvalid(), r.invalidates);
    }
}

TEST_F(DialogRedrawTest, TheSameColourDoesNotFadeTheTextInAgain)
{
    label->SetTextColor(0xFF00FF00);
    settle();
    uint32_t drawn = label->GetElement(0)->FontColor.CurrentArgb();
    ASSERT_EQ(drawn, 0xFF00FF00u);
    label->SetTextColor(0xFF00FF00);
    // Compared with no frame drawn in between, so a setter that restarted the fade would show
    // here.
    EXPECT_EQ(label->GetElement(0)->FontColor.CurrentArgb(), drawn);
}

TEST_F(DialogRedrawTest, InputInvalidatesOnlyWhenItChangesAControl)
{
    // The dialog is still at (0, 0), so these coordinates can be sent as view coordinates
    // unchanged.
    CuRect box = button->GetBoundingBox();
    // One continuous pointer path, so the order matters: the second move over the button changes
    // nothing because the first has already made it hovered.
    struct Row {
        const char* name;
        uint32_t msg;
        int32_t x, y;
        bool invalidates;
    } rows[] = {
        {"move over empty space", MsgMouseMove, 300, 300, false},
        {"move onto the button", MsgMouseMove, box.left + 5, box.top + 5, true},
        {"move within the button", MsgMouseMove, box.left + 6, box.top + 6, false},
        {"press", MsgLButtonDown, box.left + 6, box.top + 6, true},
        {"release", MsgLButtonUp, box.left + 6, box.top + 6, true},
        {"move off the button", MsgMouseMove, 300, 300, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        view.validate();
        mouse(r.msg, r.x, r.y);
        EXPECT_EQ(view.isInvalid(), r.invalidates);
    }
    EXPECT_EQ(clicks(), 1u);
}

TEST_F(DialogRedrawTest, ATimerThatChangesNothingDrawsNothing)
{
    int ticks = 0;
    dialog.onTimer = [&](uint32_t) {
        ++ticks;
        // Ticks 1 and 2 set the text the label already has; tick 3 sets a new one, and it alone
        // may invalidate the view.
        label->SetText(ticks < 3 ? u"label" : u"three");
    };
    dialog.SetTimer(7, 100);
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        view.validate();
        // Moves the clock by exactly one interval, so each check fires the timer once.
        now += 100;
        dialog.CheckTimers();
        EXPECT_EQ(ticks, i);
        EXPECT_EQ(view.isInvalid(), i == 3);
    }
}

// A change of state starts a fade; the view is asked for one frame after
// another until the colours reach the new state's, and then for none.
TEST_F(DialogRedrawTest, AFadeAsksForFramesUntilItEnds)
{
    struct Row {
        const char* name;
        float elapsed;
        int minFrames, maxFrames;
    } rows[] = {
        {"20 frames a second", 0.05f, 5, 60},
        {"one second a frame, as the card tables draw", 1.0f, 1, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Both rows start from a fully settled disabled colour, so their fades cover the same
        // distance.
        button->SetEnabled(false);
        settle();
        button->SetEnabled(true); // fades from disabled grey to normal
        int frames = 0;
        // The limit ends the loop if the fade never stops; frames is then 100 and the upper bound
        // below fails.
        for (; frames < 100; ++frames) {
            // Has to come before OnRender. The question after it is whether this frame asked for
            // another, and an older request would hide the answer.
            view.render(); // forgets the frame asked for
            dialog.OnRender(r.elapsed);
            if (!view.needsDrawing())
                break;
        }
        // The loop breaks before counting the frame that asked for nothing, hence the + 1.
        EXPECT_GE(frames + 1, r.minFrames);
        EXPECT_LE(frames + 1, r.maxFrames);
        // The fade must end on the exact target colour, not merely near it.
        EXPECT_EQ(button->GetElement(0)->TextureColor.CurrentArgb(), button->GetElement(0)->TextureColor.States[CU_STATE_NORMAL]);
        view.render();
        dialog.OnRender(r.elapsed);
        EXPECT_FALSE(view.needsDrawing()) << "a settled dialog asks for nothing";
    }
}

}

namespace {

// Checks how much of the view is drawn again, where the tests above check whether it is drawn at
// all.
class DialogAreaTest : public DialogRedrawTest {
protected:
    // The area of the frame drawn by the next paint message of the view.
    platform::gfx::Rect paintedArea()
    {
        // Empties the device's record so that the count of presents covers this paint alone.
        device()->clearRecord();
        // Dispatched directly, so the frame has been drawn by the time the call returns.
        WindowSystem::dispatchMessage({view.id(), MsgPaint, 0, 0, 0});
        EXPECT_EQ(device()->count("present"), 1u);
        return device()->presentedArea();
    }
};

TEST_F(DialogAreaTest, ANewTextIsDrawnAgainInItsBoxOnly)
{
    using platform::gfx::Rect;
    CuStatic* other = nullptr;
    ASSERT_EQ(dialog.AddStatic(3, u"other", 300, 200, 50, 10, false, &other), S_OK);
    CuPanel* mark = nullptr;
    // Lies at (200, 100)-(240, 130) and starts with texture 5, so index 6 in the rows is a change.
    ASSERT_EQ(dialog.AddPanel(4, 200, 100, 40, 30, 5, 255, &mark), S_OK);
    settle();
    // The label's box (10, 10)-(110, 30) and two pixels round it for its shadow.
    struct Row {
        const char* name;
        std::function<void()> change;
        Rect area; // empty: the whole view
    } rows[] = {
        {"a new text", [&] { label->SetText(u"一秒"); }, {8, 8, 112, 32}},
        {"two new texts in one paint", [&] { label->SetText(u"两秒"), other->SetText(u"x"); }, {8, 8, 352, 212}},
        {"a text in a moved dialog", [&] { dialog.SetLocation(20, 30), settle(), label->SetText(u"三秒"); },
         {28, 38, 132, 62}},
        // A label and a button draw inside their boxes: whatever changes in them redraws the box only.
        {"a new text and a new colour", [&] { label->SetText(u"四秒"), label->SetTextColor(0xFF102030); },
         {28, 38, 132, 62}},
        {"a text drawn beyond its box", [&] { label->SetTextFormat(DT_LEFT | DT_NOCLIP), settle(), label->SetText(u"五"); },
         {}},
        // A blinking mark, the panel at (200, 100)-(240, 130) of the dialog at (20, 30).
        {"a mark's other texture", [&] { mark->SetTextureIndex(6); }, {220, 130, 260, 160}},
        {"a mark hidden", [&] { mark->SetVisible(false); }, {220, 130, 260, 160}},
        {"a mark shown", [&] { mark->SetVisible(true); }, {220, 130, 260, 160}},
        {"a mark hidden and given a texture", [&] { mark->SetVisible(false), mark->SetTextureIndex(5); },
         {220, 130, 260, 160}},
        {"a button shown", [&] { button->SetVisible(false), settle(), button->SetVisible(true); }, {28, 68, 132, 102}},
        {"a button whose text may leave its box",
         [&] { button->GetElement(1)->TextFormat |= DT_NOCLIP, button->SetEnabled(false); }, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Rows that call settle midway do so to forget the setup step's own redraw, such as that
        // of the moved dialog, and leave the last change alone to be measured.
        r.change();
        ASSERT_TRUE(view.isInvalid());
        EXPECT_EQ(paintedArea(), r.area);
        // Painting must also clear the invalid mark, or the next row would start with an old area.
        EXPECT_FALSE(view.isInvalid());
    }
}

}

/*
 * Feeds mouse and key messages through the dialog to a button and checks three results: whether
 * the message was handled, whether the button is down, and which clicks reached the event
 * recorder. Other tests call the button directly to check the state it draws in and the colours it
 * blends to. The last two cover static text and panels on the same dialog. Tables of rows share
 * one button, so each loop undoes what a row leaves behind.
 */
#include "DialogFixture.h"

#include <string>

using namespace platform::window;

namespace {

// One step of an input script. Mouse steps use x and y, key steps use key, and kind tells apply
// which of them to send.
struct Input {
    enum Kind { Mouse, Key } kind;
    uint32_t msg;
    int32_t x, y;      // mouse, dialog coordinates
    uintptr_t key = 0; // keys
};

Input down(int32_t x, int32_t y) { return {Input::Mouse, MsgLButtonDown, x, y}; }
Input up(int32_t x, int32_t y) { return {Input::Mouse, MsgLButtonUp, x, y}; }
Input keyDown(uintptr_t k) { return {Input::Key, MsgKeyDown, 0, 0, k}; }
Input keyUp(uintptr_t k) { return {Input::Key, MsgKeyUp, 0, 0, k}; }

}

class ButtonTest : public DialogFixture {
protected:
    void SetUp() override
    {
        // Must run first: it initialises the dialog with its resource manager and callback, which
        // the button is then added to.
        DialogFixture::SetUp();
        // A dialog away from the origin makes the tests cover the step from view to dialog
        // coordinates.
        dialog.SetLocation(100, 100);
        // The button covers (10, 10)-(110, 50) of the dialog, so (20, 20) is inside and (300, 300)
        // is outside.
        dialog.AddButton(7, u"OK", 10, 10, 100, 40, 'K', false, &button);
    }
    // Sends one step and returns whether the dialog handled it. Mouse points are shifted by the
    // dialog's position: (20, 20) goes out as (120, 120).
    bool apply(const Input& in)
    {
        if (in.kind == Input::Mouse)
            return mouse(in.msg, in.x + 100, in.y + 100);
        return send(in.msg, in.key, 0);
    }
    CuButton* button = nullptr;
};

// The transition tables above the button's input code, as event scripts.
TEST_F(ButtonTest, InputScripts)
{
    struct Row {
        const char* name;
        bool enabled, visible;
        std::vector<Input> inputs;
        // The result of the final input alone. A release outside still counts as handled if the
        // press began on the button, though it gives no click.
        bool lastHandled;
        bool pressedAfter;
        size_t clicks;
    };
    const Row rows[] = {
        {"press and release inside clicks", true, true, {down(20, 20), up(20, 20)}, true, false, 1},
        {"double click press then release clicks", true, true, {{Input::Mouse, MsgLButtonDblClk, 20, 20}, up(21, 21)}, true, false, 1},
        {"release outside gives no click", true, true, {down(20, 20), up(300, 300)}, true, false, 0},
        {"press outside is not handled", true, true, {down(300, 300)}, false, false, 0},
        {"release without press is not handled", true, true, {up(20, 20)}, false, false, 0},
        {"press holds the button down", true, true, {down(20, 20)}, true, true, 0},
        {"space without the focus is not handled", true, true, {keyDown(KeySpace), keyUp(KeySpace)}, false, false, 0},
        {"a disabled button ignores the mouse", false, true, {down(20, 20), up(20, 20)}, false, false, 0},
        {"the hot key clicks", true, true, {keyDown('K')}, true, false, 1},
        {"a hot key does not click a disabled button", false, true, {keyDown('K')}, false, false, 0},
        {"a hot key does not click a hidden button", true, false, {keyDown('K')}, false, false, 0},
        {"hot keys match key downs only", true, true, {keyUp('K')}, false, false, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        sink.events.clear();
        // The space row needs a button without the focus, whatever the rows before it did.
        CuDialog::ClearFocus();
        button->SetEnabled(r.enabled);
        button->SetVisible(r.visible);
        bool handled = false;
        for (const Input& in : r.inputs)
            handled = apply(in);
        EXPECT_EQ(handled, r.lastHandled);
        EXPECT_EQ(button->IsPressed(), r.pressedAfter);
        ASSERT_EQ(clicks(), r.clicks);
        for (const RecordedEvent& e : sink.events) {
            EXPECT_EQ(e.event, CU_EVENT_BUTTON_CLICKED);
            EXPECT_EQ(e.id, 7);
            EXPECT_EQ(e.context, &context);
        }
        // Lets go of a button that a row left down. The click this reports is cleared at the start
        // of the next row.
        if (button->IsPressed())
            apply(up(20, 20));
    }
}

TEST_F(ButtonTest, SpaceNeedsTheFocus)
{
    EXPECT_FALSE(send(MsgKeyDown, KeySpace));
    dialog.RequestFocus(button);
    EXPECT_TRUE(send(MsgKeyDown, KeySpace));
    // A repeated key-down is handled but starts no second press, so the one key-up below gives one
    // click.
    EXPECT_TRUE(send(MsgKeyDown, KeySpace)); // held: pressed once
    EXPECT_TRUE(button->IsPressed());
    EXPECT_TRUE(send(MsgKeyUp, KeySpace));
    EXPECT_EQ(clicks(), 1u);
    // A key-up of space without a key-down is handled but reports nothing.
    EXPECT_TRUE(send(MsgKeyUp, KeySpace));
    EXPECT_EQ(clicks(), 1u);
}

TEST_F(ButtonTest, ReleaseInsideAfterLeavingStillClicks)
{
    EXPECT_TRUE(apply(down(20, 20)));
    EXPECT_EQ(CuDialog::GetFocusControl(), button);
    // The move is not handled even while the button is held, but it does not cancel the press: the
    // release back inside still clicks and gives up the focus.
    EXPECT_FALSE(apply({Input::Mouse, MsgMouseMove, 300, 300}));
    EXPECT_TRUE(apply(up(30, 30)));
    EXPECT_EQ(clicks(), 1u);
    EXPECT_EQ(CuDialog::GetFocusControl(), nullptr);
}

TEST_F(ButtonTest, AHotKeyFiresWhileAnotherDialogHasFocus)
{
    CuDialog other;
    other.Init(&manager);
    CuButton* theirs = nullptr;
    other.AddButton(1, u"x", 0, 0, 10, 10, 0, false, &theirs);
    // The focus is shared by all dialogs, so this takes it away from the dialog under test.
    other.RequestFocus(theirs);
    EXPECT_TRUE(send(MsgKeyDown, 'K'));
    EXPECT_EQ(clicks(), 1u);
}

TEST_F(ButtonTest, DrawStates)
{
    struct Row {
        const char* name;
        bool visible, enabled, pressed, over, focus;
        CuControlState state;
        CuPoint offset;
    };
    // The rows fix the priority hidden, disabled, pressed, hovered, focused, normal. Several set
    // more than one flag: the pressed row is also hovered and focused, and pressed must win.
    const Row rows[] = {
        {"hidden", false, true, false, false, false, CU_STATE_HIDDEN, {0, 0}},
        {"disabled", true, false, false, true, false, CU_STATE_DISABLED, {0, 0}},
        {"pressed sinks", true, true, true, true, true, CU_STATE_PRESSED, {1, 2}},
        {"hovered lifts", true, true, false, true, true, CU_STATE_MOUSEOVER, {-1, -2}},
        {"focused", true, true, false, false, true, CU_STATE_FOCUS, {0, 0}},
        {"normal", true, true, false, false, false, CU_STATE_NORMAL, {0, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        button->SetVisible(r.visible);
        button->SetEnabled(r.enabled);
        // A press goes in as a real message, after the button has been made visible and enabled,
        // since a disabled button would ignore it.
        if (r.pressed) {
            ASSERT_TRUE(apply(down(20, 20)));
        }
        // Set after the press, because a press takes the focus itself and the row's own flags must
        // have the last word.
        r.over ? button->OnMouseEnter() : button->OnMouseLeave();
        r.focus ? button->OnFocusIn() : button->OnFocusOut();
        CuPoint offset;
        EXPECT_EQ(button->GetDrawState(&offset), r.state);
        EXPECT_EQ(offset.x, r.offset.x);
        EXPECT_EQ(offset.y, r.offset.y);
        if (r.pressed)
            apply(up(20, 20));
    }
}

TEST_F(ButtonTest, PressedColourJumpsAndHiddenFadesOut)
{
    apply(down(20, 20));
    // One millisecond is enough because the pressed colour is reached at once; the hidden colour
    // below fades and gets ten seconds.
    button->Render(0.001f);
    EXPECT_EQ(button->GetElement(0)->TextureColor.CurrentArgb(), 0xC8FFFFFFu);
    apply(up(20, 20));
    button->SetVisible(false);
    button->Render(10.0f);
    EXPECT_EQ(button->GetElement(0)->TextureColor.CurrentArgb(), 0u);
}

TEST_F(ButtonTest, StaticTextIsCut)
{
    CuStatic* label = nullptr;
    dialog.AddStatic(9, std::u16string(300, u'x'), 0, 0, 10, 10, false, &label);
    // Of the 300 characters 259 are kept.
    EXPECT_EQ(label->GetText().size(), 259u);
    label->SetText(nullptr);
    EXPECT_TRUE(label->GetText().empty());
    EXPECT_EQ(dialog.GetControl(7), button);
    // Control 7 exists but is a button, so asking for it as a static finds nothing.
    EXPECT_EQ(dialog.GetControl(7, CU_CONTROL_STATIC), nullptr);
}

TEST_F(ButtonTest, Panels)
{
    CuPanel* none = nullptr;
    CuPanel* whole = nullptr;
    // Texture index -1 means no texture: this panel must add no quad to the history.
    dialog.AddPanel(20, 0, 0, 64, 32, -1, 255, &none);
    dialog.AddPanel(21, 0, 0, 64, 32, 0, 128, &whole);
    std::vector<platform::gfx::GfxSpriteQuad> history;
    manager.GetSprite()->setHistory(&history);
    manager.GetSprite()->begin(platform::gfx::kSpriteAlphaBlend);
    none->Render(0.05f);
    EXPECT_TRUE(history.empty());
    whole->Render(0.05f);
    manager.GetSprite()->end();
    // The sprite outlives the local vector, so it must let go of the pointer before the test
    // returns.
    manager.GetSprite()->setHistory(nullptr);
    ASSERT_EQ(history.size(), 1u);
    // No rectangle: the whole texture, scaled to the panel, in the panel's alpha.
    EXPECT_EQ(whole->GetElement(0)->TextureRect, (CuRect{0, 0, 256, 255}));
    EXPECT_NEAR(history[0].corners[2].x - history[0].corners[0].x, 64.0f, 1e-3);
    // The panel's alpha of 128 is 0x80 in the top byte, over plain white.
    EXPECT_EQ(history[0].color, 0x80FFFFFFu);
}

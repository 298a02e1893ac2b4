/*
 * Drives a dialog through the fixture's resource manager, recording device and hand-set clock, and
 * checks its default elements, drawing, hit testing, focus and timers. Drawing is observed by
 * hooking a local quad list to the manager's shared sprite, so a test attaches the list, draws,
 * detaches it and then inspects the quads. Keyboard focus belongs to the CuDialog class and not to
 * one dialog, which is why the focus test needs two. Timers move only when a test advances the
 * clock and then calls CheckTimers, which reports due ids through the dialog's fired list.
 */
#include "DialogFixture.h"

#include "toolkit/CuDefaultTexture.h"

using namespace platform::window;
using platform::gfx::GfxSpriteQuad;

using DialogTest = DialogFixture;

TEST_F(DialogTest, DefaultElements)
{
    struct Row {
        const char* name;
        uint32_t type, index;
        CuRect rect;
        uint32_t texture[CU_STATE_COUNT];
        uint32_t font[CU_STATE_COUNT];
    };
    // Colours are ARGB, one per control state, so 0x96FFFFFF is white at alpha 150. The static row
    // leaves its rectangle and texture colours empty because the loop compares those for buttons
    // only.
    const Row rows[] = {
        {"static text", CU_CONTROL_STATIC, 0, {}, {},
         {0xFFFFFFFF, 0xC8C8C8C8, 0x00000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}},
        {"button fill", CU_CONTROL_BUTTON, 0, {0, 0, 136, 54},
         {0x96FFFFFF, 0xC8808080, 0x00000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xC8FFFFFF},
         {0xFFFFFFFF, 0xC8808080, 0x00000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF}},
        {"button top", CU_CONTROL_BUTTON, 1, {136, 0, 252, 54},
         {0x00FFFFFF, 0xC8808080, 0x00000000, 0x1EFFFFFF, 0xA0FFFFFF, 0x3C000000},
         {0xFFFFFFFF, 0xC8808080, 0x00000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const CuDlgElement* e = dialog.GetDefaultElement(r.type, r.index);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->FontIndex, 0u);
        EXPECT_EQ(e->TextFormat, uint32_t(DT_CENTER | DT_VCENTER));
        if (r.type == CU_CONTROL_BUTTON) {
            EXPECT_EQ(e->TextureIndex, 0);
            EXPECT_EQ(e->TextureRect, r.rect);
            for (uint32_t s = 0; s < CU_STATE_COUNT; ++s)
                EXPECT_EQ(e->TextureColor.States[s], r.texture[s]) << "state " << s;
        }
        for (uint32_t s = 0; s < CU_STATE_COUNT; ++s)
            EXPECT_EQ(e->FontColor.States[s], r.font[s]) << "state " << s;
        // The current colour is kept apart from the state table: it is still 0 here although state
        // 0 of each row's font is opaque white. A fresh element is therefore transparent until its
        // current colour is changed.
        EXPECT_EQ(e->FontColor.CurrentArgb(), 0u);
    }
    // A control type without default elements yields null, so callers must test the pointer before
    // using it.
    EXPECT_EQ(dialog.GetDefaultElement(CU_CONTROL_PANEL, 0), nullptr);
    // Font 0 is Arial 14 and texture 0 the default texture, cut as the table says.
    UIFontNode* font = manager.GetFontNode(dialog.GetFontNodeIndex(0));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->Face, u"Arial");
    EXPECT_EQ(font->Height, 14);
    UITextureNode* tex = dialog.GetTexture(0);
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->Width, kDefaultTextureWidth);
    EXPECT_EQ(tex->Height, kDefaultTextureHeight);
}

TEST_F(DialogTest, SetFontGrowsTheTableWithUnsetEntries)
{
    // The table starts with font 0 alone. Setting index 5 has to create entries 1 to 4 as well,
    // and these hold -1 to mark that no font node is behind them.
    EXPECT_EQ(dialog.SetFont(5, u"Arial", 20, 700), S_OK);
    for (uint32_t i = 1; i < 5; ++i)
        EXPECT_EQ(dialog.GetFontNodeIndex(i), -1) << i;
    EXPECT_GE(dialog.GetFontNodeIndex(5), 0);
    // This dialog was never given a manager by Init. Setting fonts and textures then fails, while
    // rendering still reports success, so S_OK from OnRender doesn't prove that anything was
    // drawn.
    CuDialog lone;
    EXPECT_EQ(lone.SetFont(0, u"Arial", 14, 400), E_FAIL);
    EXPECT_EQ(lone.SetTexture(0, u"/ui/none.dds"), E_FAIL);
    EXPECT_EQ(lone.OnRender(0.05f), S_OK);
}

TEST_F(DialogTest, DrawSpriteScalesAndPlaces)
{
    struct Row {
        const char* name;
        CuRect src, dst;
        size_t quads;
    };
    // Source rectangles are in texels and destinations are relative to the dialog. The half height
    // row maps 116 by 54 texels onto 116 by 27 pixels, and the last row is empty because left and
    // right are both 10.
    const Row rows[] = {
        {"same size", {0, 0, 136, 54}, {10, 20, 146, 74}, 1},
        {"twice as wide is stretched, not tiled", {0, 0, 136, 54}, {0, 0, 272, 54}, 1},
        {"half height", {136, 0, 252, 54}, {5, 5, 121, 32}, 1},
        {"an empty texture rectangle draws nothing", {0, 0, 0, 0}, {0, 0, 100, 40}, 0},
        {"an empty destination draws nothing", {0, 0, 136, 54}, {10, 10, 10, 40}, 0},
    };
    // A location other than the origin makes a missing offset visible: the first row's corner at
    // 10, 20 must come out at 110, 70.
    dialog.SetLocation(100, 50);
    platform::gfx::GfxSprite* sprite = manager.GetSprite();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<GfxSpriteQuad> history;
        sprite->setHistory(&history);
        CuDlgElement e;
        e.SetTexture(0, &r.src, 0xFFFFFFFF);
        // SetTexture leaves the current colour transparent, and a transparent element draws no
        // quad, so it is made opaque white by hand.
        e.TextureColor.Current = {1, 1, 1, 1};
        EXPECT_EQ(dialog.DrawSprite(&e, &r.dst), S_OK);
        // The sprite holds a pointer to a vector local to this loop pass. It is detached before
        // the ASSERT below, which can leave the function early and destroy the vector.
        sprite->setHistory(nullptr);
        ASSERT_EQ(history.size(), r.quads);
        if (!r.quads)
            continue;
        const GfxSpriteQuad& q = history[0];
        // Corners 0 and 2 are the top left and bottom right, so together they fix both position
        // and size.
        EXPECT_NEAR(q.corners[0].x, r.dst.left + 100, 1e-3);
        EXPECT_NEAR(q.corners[0].y, r.dst.top + 50, 1e-3);
        EXPECT_NEAR(q.corners[2].x, r.dst.right + 100, 1e-3);
        EXPECT_NEAR(q.corners[2].y, r.dst.bottom + 50, 1e-3);
        // The default texture is 256 wide but 255 high, so u and v have different divisors. For a
        // bottom of 54, v is 54/255 = 0.2118, whereas 54/256 = 0.2109 would miss the tolerance.
        EXPECT_NEAR(q.uv0.x, r.src.left / 256.0f, 1e-6);
        EXPECT_NEAR(q.uv1.y, r.src.bottom / 255.0f, 1e-6);
        EXPECT_EQ(q.color, 0xFFFFFFFFu);
    }
}

TEST_F(DialogTest, TransparentElementsDrawNothing)
{
    std::vector<GfxSpriteQuad> history;
    manager.GetSprite()->setHistory(&history);
    CuDlgElement e;
    CuRect src{0, 0, 136, 54}, dst{0, 0, 136, 54};
    e.SetTexture(0, &src, 0xFFFFFFFF); // current colour starts transparent
    e.SetFont(0);
    EXPECT_EQ(dialog.DrawSprite(&e, &dst), S_OK);
    EXPECT_EQ(dialog.DrawText(u"text", &e, &dst, true), S_OK);
    e.TextureIndex = 7; // no such dialog texture
    // Alpha is raised together with the bad index. A transparent element returns S_OK without
    // drawing, which would otherwise hide the failed texture lookup.
    e.TextureColor.Current.a = 1.0f;
    EXPECT_EQ(dialog.DrawSprite(&e, &dst), E_FAIL);
    manager.GetSprite()->setHistory(nullptr);
    EXPECT_TRUE(history.empty());
}

TEST_F(DialogTest, TextHasAOnePixelShadow)
{
    std::vector<GfxSpriteQuad> history;
    manager.GetSprite()->setHistory(&history);
    CuDlgElement e;
    e.SetFont(0, 0xFFFFFFFF, DT_LEFT | DT_TOP);
    // Half alpha is 127.5 on the 0 to 255 scale. The expected values below keep it as 0x7F for the
    // black shadow and 0x80 for the white text.
    e.FontColor.Current = {1, 1, 1, 0.5f};
    CuRect dst{10, 10, 200, 40};
    EXPECT_EQ(dialog.DrawText(u"I", &e, &dst, true), S_OK);
    manager.GetSprite()->setHistory(nullptr);
    // One letter gives two quads. The shadow must come first, since the text drawn after it has to
    // cover it where they overlap.
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].color, 0x7F000000u);
    EXPECT_EQ(history[1].color, 0x80FFFFFFu);
    EXPECT_NEAR(history[0].corners[0].x - history[1].corners[0].x, 1.0f, 1e-3);
    EXPECT_NEAR(history[0].corners[0].y - history[1].corners[0].y, 1.0f, 1e-3);
}

TEST_F(DialogTest, HitTesting)
{
    CuButton* under = nullptr;
    CuButton* disabled = nullptr;
    dialog.AddStatic(1, u"label", 0, 0, 100, 100);
    dialog.AddPanel(2, 0, 0, 100, 100, 0);
    dialog.AddButton(3, u"under", 10, 10, 50, 20, 0, false, &under);
    dialog.AddButton(4, u"off", 70, 10, 20, 20, 0, false, &disabled);
    disabled->SetEnabled(false);
    struct Row {
        const char* name;
        CuPoint pt;
        int32_t id; // 0: nothing
    };
    // Rectangles include their left and top edges but not the right and bottom ones. Button 3
    // starts at 10, 10 and measures 50 by 20, so it covers x 10 to 59 and y 10 to 29. Button 4
    // covers x 70 to 89, which puts 75, 15 on the disabled one.
    const Row rows[] = {
        {"a static and a panel over a button let it through", {10, 10}, 3},
        {"the right edge is outside", {60, 15}, 0},
        {"the bottom edge is outside", {20, 30}, 0},
        {"the last pixel is inside", {59, 29}, 3},
        {"a disabled button is not hit", {75, 15}, 0},
        {"statics and panels alone are never hit", {90, 90}, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CuControl* c = dialog.GetControlAtPoint(r.pt);
        EXPECT_EQ(c ? c->GetID() : 0, r.id);
    }
    // Mouse moves are made relative to the dialog.
    dialog.SetLocation(200, 100);
    // With the dialog at 200, 100 the point 215, 115 becomes 15, 15, inside the button. The result
    // is true because the hovered control changed, not merely because one was hit.
    EXPECT_TRUE(mouse(MsgMouseMove, 215, 115));
    EXPECT_EQ(dialog.GetMouseOverControl(), under);
    EXPECT_TRUE(under->IsMouseOver());
    EXPECT_FALSE(mouse(MsgMouseMove, 216, 116)); // same control: nothing changes
    // Leaving the button also counts as a change, so this returns true although no control is
    // under the mouse.
    EXPECT_TRUE(mouse(MsgMouseMove, 5, 5));
    EXPECT_EQ(dialog.GetMouseOverControl(), nullptr);
    EXPECT_FALSE(under->IsMouseOver());
}

TEST_F(DialogTest, FocusBetweenDialogs)
{
    TimerDialog other;
    other.Init(&manager);
    CuButton* mine = nullptr;
    CuButton* theirs = nullptr;
    dialog.AddButton(1, u"mine", 0, 0, 50, 20, 0, false, &mine);
    other.AddButton(2, u"theirs", 0, 0, 50, 20, 0, false, &theirs);

    other.RequestFocus(theirs);
    ASSERT_EQ(CuDialog::GetFocusControl(), theirs);
    // A click on empty space of this dialog leaves another dialog's focus alone.
    EXPECT_FALSE(mouse(MsgLButtonDown, 300, 300));
    EXPECT_EQ(CuDialog::GetFocusControl(), theirs);
    // The focus is shared by both dialogs, so giving it to this one's button must also take it
    // from the button in the other.
    dialog.RequestFocus(mine);
    EXPECT_TRUE(mine->HasFocus());
    EXPECT_FALSE(theirs->HasFocus());
    // The same click as before now clears the focus, because the control holding it belongs to
    // this dialog. It still returns false, so the result can't be used to detect the focus change.
    EXPECT_FALSE(mouse(MsgLButtonDown, 300, 300));
    EXPECT_EQ(CuDialog::GetFocusControl(), nullptr);
    EXPECT_FALSE(mine->HasFocus());
    // A disabled button cannot take the focus.
    mine->SetEnabled(false);
    dialog.RequestFocus(mine);
    EXPECT_EQ(CuDialog::GetFocusControl(), nullptr);
    // Removing a control clears the focus, whoever holds it.
    other.RequestFocus(theirs);
    dialog.RemoveControl(1);
    EXPECT_EQ(CuDialog::GetFocusControl(), nullptr);
    EXPECT_EQ(dialog.GetControl(1), nullptr);
}

TEST_F(DialogTest, FocusControlIsDrawnLast)
{
    CuButton* first = nullptr;
    dialog.AddButton(1, u"A", 0, 0, 50, 20, 0, false, &first);
    dialog.AddButton(2, u"B", 100, 0, 50, 20);
    // A was added first, so plain adding order would leave B's quads at the end. B starts at x
    // 100, which means a last quad starting left of 50 can only come from A.
    dialog.RequestFocus(first);
    std::vector<GfxSpriteQuad> history;
    manager.GetSprite()->setHistory(&history);
    dialog.OnRender(1.0f);
    manager.GetSprite()->setHistory(nullptr);
    ASSERT_FALSE(history.empty());
    EXPECT_LT(history.back().corners[0].x, 50.0f); // the last quad belongs to button A
}

TEST_F(DialogTest, RenderRestoresTheDeviceStates)
{
    using platform::gfx::RenderState;
    // The states get known values before the draw, so the reads afterwards compare with what the
    // caller had set.
    device()->setRenderState(RenderState::AlphaBlendEnable, 0);
    device()->setRenderState(RenderState::ZWriteEnable, 1);
    device()->setRenderState(RenderState::CullMode, platform::gfx::kCullNone);
    dialog.SetBackgroundColors(0x80FF0000);
    dialog.SetSize(100, 100);
    dialog.AddButton(1, u"A", 0, 0, 50, 20);
    // Clearing the record limits the count below to calls made by this one OnRender.
    device()->clearRecord();
    EXPECT_EQ(dialog.OnRender(0.05f), S_OK);
    EXPECT_EQ(device()->getRenderState(RenderState::AlphaBlendEnable), 0u);
    EXPECT_EQ(device()->getRenderState(RenderState::ZWriteEnable), 1u);
    EXPECT_EQ(device()->getRenderState(RenderState::CullMode), uint32_t(platform::gfx::kCullNone));
    EXPECT_EQ(device()->count("drawPrimitiveUP 6 4"), 1u); // the gradient
    // All four corners transparent and no background texture: no gradient.
    dialog.SetBackgroundColors(0x00FFFFFF);
    device()->clearRecord();
    dialog.OnRender(0.05f);
    EXPECT_EQ(device()->count("drawPrimitiveUP 6 4"), 0u);
}

TEST_F(DialogTest, Timers)
{
    dialog.SetTimer(1, 100);
    dialog.SetTimer(2, 300);
    struct Step {
        const char* name;
        uint32_t advance;
        std::vector<uint32_t> fired;
    };
    // From a start at T, timer 1 fires at T+100. At T+550 it is several intervals late yet fires
    // once, and timer 2 fires too. Both then count from T+550, so at T+649 timer 1 has waited 99
    // and stays quiet.
    const Step steps[] = {
        {"not yet due", 99, {}},
        {"due at its interval", 1, {1}},
        {"once per check, no catching up", 450, {1, 2}},
        {"counted again from the check", 99, {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        dialog.fired.clear();
        now += s.advance;
        dialog.CheckTimers();
        EXPECT_EQ(dialog.fired, s.fired);
    }
    // Setting an existing id re-arms it from now with the new interval.
    dialog.SetTimer(1, 50);
    dialog.fired.clear();
    now += 49;
    dialog.CheckTimers();
    EXPECT_TRUE(dialog.fired.empty());
    now += 1;
    dialog.CheckTimers();
    EXPECT_EQ(dialog.fired, std::vector<uint32_t>{1});
    // Killing stops it; killing an unknown id changes nothing.
    dialog.KillTimer(1);
    dialog.KillTimer(77);
    dialog.fired.clear();
    // After this step timer 2 is long overdue. Its lone entry shows that neither kill disturbed
    // it.
    now += 1000;
    dialog.CheckTimers();
    EXPECT_EQ(dialog.fired, std::vector<uint32_t>{2});
}

TEST_F(DialogTest, TimerTableHoldsFifty)
{
    for (uint32_t id = 100; id < 150; ++id)
        dialog.SetTimer(id, 10);
    dialog.SetTimer(999, 10); // the 51st is dropped
    now += 10;
    dialog.CheckTimers();
    // Each accepted timer fires once at exactly its interval, and the absence of 999 shows that
    // the extra one replaced no earlier entry.
    EXPECT_EQ(dialog.fired.size(), 50u);
    EXPECT_EQ(std::count(dialog.fired.begin(), dialog.fired.end(), 999u), 0);
}

TEST_F(DialogTest, TimersSurviveTheClockWrapping)
{
    // Elapsed time must be taken modulo 2^32. 0x0F minus 0xFFFFFFF0 is 0x1F, or 31, just short of
    // the interval of 32, and one tick later the difference reaches 0x20.
    now = 0xFFFFFFF0u;
    dialog.SetTimer(3, 0x20);
    now = 0x0000000Fu; // 31 ms later
    dialog.CheckTimers();
    EXPECT_TRUE(dialog.fired.empty());
    now = 0x00000010u;
    dialog.CheckTimers();
    EXPECT_EQ(dialog.fired, std::vector<uint32_t>{3});
}

TEST_F(DialogTest, ATimerKilledInItsHandlerStillGetsItsTick)
{
    // The handler runs inside CheckTimers, which still writes the tick to the slot. Killing must
    // therefore leave the slot in place and only mark it inactive, as the two reads below rely on.
    dialog.onTimer = [this](uint32_t id) { dialog.KillTimer(id); };
    dialog.SetTimer(4, 10);
    now += 20;
    dialog.CheckTimers();
    EXPECT_FALSE(dialog.GetTimerSlot(0).active);
    EXPECT_EQ(dialog.GetTimerSlot(0).lastTick, now);
}

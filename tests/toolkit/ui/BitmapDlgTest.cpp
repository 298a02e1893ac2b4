/*
 * Checks how a bitmap dialog gets its outline and how its modal run behaves, on the Null backend
 * with headless windows. Two tests call the free functions directly: one decides whether a pixel
 * matches the key colour, the other turns the remaining pixels into rectangles. The others run
 * whole dialogs, whose subclasses post themselves a message while initialising and end the run
 * when it arrives. Each test that creates a dialog sets the backend first.
 */
#include "ui/controls/CuBitmapDlg.h"

#include "platform/gfx/DeviceFactory.h"
#include "platform/window/WindowSystem.h"

#include <gtest/gtest.h>

using namespace platform::window;

namespace {

uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) { return 0xFF000000 | (r << 16) | (g << 8) | b; }

// Pixels are stored row by row, so the one at (x, y) is argb[y * w + x]; callers below index it
// that way.
CuBitmap bitmap(uint32_t w, uint32_t h, uint32_t fill)
{
    CuBitmap b;
    b.width = w, b.height = h;
    b.argb.assign(size_t(w) * h, fill);
    return b;
}

// A round-ish shape: a white frame around a red block.
class ShapedDialog : public CuBitmapDlg {
public:
    bool loadBitmaps() override
    {
        m_shape = bitmap(10, 6, rgb(255, 255, 255));
        // Red fills columns 2 to 7 of rows 1 to 4, so the white key leaves four one-row runs, the
        // first being {2, 1, 8, 2}.
        for (uint32_t y = 1; y < 5; ++y)
            for (uint32_t x = 2; x < 8; ++x)
                m_shape.argb[y * 10 + x] = rgb(200, 0, 0);
        m_background = bitmap(10, 6, rgb(0, 0, 255));
        m_keyColor = 0xFFFFFF;
        m_tolerance = 0x101010;
        return true;
    }
    bool OnInitDialog() override
    {
        ++inits;
        // Posted rather than ended here, so the result 7 comes out of a message handled by the
        // modal loop.
        postMessage(MsgUser + 1);
        return true;
    }
    int inits = 0;

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override
    {
        if (msg == MsgUser + 1) {
            EndDialog(7);
            handled = true;
            return 0;
        }
        return CuBitmapDlg::handleMessage(msg, wParam, lParam, handled);
    }
};

}

TEST(CuBitmapDlg, KeyRanges)
{
    // With the white key the tolerance is taken off each channel: 255 - 16 = 239 is cut and 238
    // stays. With the black key it is the upper bound, so 5 is cut and 6 stays. The coloured keys
    // show a fixed distance of 17 instead: 18 stays even with tolerance 0x40.
    struct Row {
        const char* name;
        uint32_t pixel, key, tolerance;
        bool cut;
    };
    const Row rows[] = {
        {"white key, grey 240 within 0x10", rgb(240, 240, 240), 0xFFFFFF, 0x101010, true},
        {"white key, red 239 within 0x10", rgb(239, 255, 255), 0xFFFFFF, 0x101010, true},
        {"white key, red 238 stays", rgb(238, 255, 255), 0xFFFFFF, 0x101010, false},
        {"black key uses the tolerance", rgb(5, 5, 5), 0x000000, 0x050505, true},
        {"black key, blue just outside", rgb(5, 5, 6), 0x000000, 0x050505, false},
        {"black key with tolerance 0 is exact", rgb(0, 0, 1), 0x000000, 0, false},
        {"green key, 17 either way", rgb(17, 238, 17), 0x00FF00, 0, true},
        {"green key, 18 off stays", rgb(18, 255, 0), 0x00FF00, 0x404040, false},
        {"lowest byte bounds blue", rgb(0, 0, 250), 0x0000FF, 0, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(cuIsKeyPixel(r.pixel, r.key, r.tolerance), r.cut);
    }
}

TEST(CuBitmapDlg, RegionsFromBitmaps)
{
    std::vector<CuRect> region;
    // A bitmap without pixels gives false, unlike one that is all key colour, which succeeds with
    // an empty region.
    EXPECT_FALSE(cuRegionFromBitmap(CuBitmap{}, 0xFFFFFF, 0, region));
    // All key colour: an empty region (the dialog becomes invisible).
    ASSERT_TRUE(cuRegionFromBitmap(bitmap(4, 3, rgb(255, 255, 255)), 0xFFFFFF, 0, region));
    EXPECT_TRUE(region.empty());
    // No key colour: every row whole.
    ASSERT_TRUE(cuRegionFromBitmap(bitmap(4, 3, rgb(1, 2, 3)), 0xFFFFFF, 0, region));
    ASSERT_EQ(region.size(), 3u);
    EXPECT_EQ(region[2], (CuRect{0, 2, 4, 3}));
    // Runs split around key pixels.
    CuBitmap b = bitmap(5, 1, rgb(9, 9, 9));
    b.argb[2] = rgb(255, 255, 255);
    ASSERT_TRUE(cuRegionFromBitmap(b, 0xFFFFFF, 0, region));
    // The key pixel at x = 2 splits the row into 0..2 and 3..5, right edges exclusive. The vector
    // still held three rectangles, so a count of two also shows that old contents are replaced.
    ASSERT_EQ(region.size(), 2u);
    EXPECT_EQ(region[0], (CuRect{0, 0, 2, 1}));
    EXPECT_EQ(region[1], (CuRect{3, 0, 5, 1}));
}

TEST(CuBitmapDlg, WithoutBitmapsTheDialogStaysRectangular)
{
    platform::gfx::setBackend(platform::gfx::Backend::Null);
    CuBitmapDlg plain;
    ASSERT_TRUE(plain.Create(nullptr, StyleHeadless));
    EXPECT_FALSE(plain.HasRegion());
    EXPECT_EQ(plain.GetTolerance(), 0x050505u);
    // A point in the body counts as caption.
    EXPECT_EQ(plain.OnNcHitTest({5, 5}), CuBitmapDlg::kHitCaption);
    plain.destroy();
}

TEST(CuBitmapDlg, ModalRunTakesTheShapeAndEnds)
{
    platform::gfx::setBackend(platform::gfx::Backend::Null);
    ShapedDialog dlg;
    EXPECT_EQ(dlg.DoModal(nullptr, StyleHeadless), 7);
    EXPECT_EQ(dlg.inits, 1);
    ASSERT_TRUE(dlg.HasRegion());
    // One rectangle per row: equal runs in neighbouring rows are not merged.
    ASSERT_EQ(dlg.Region().size(), 4u);
    EXPECT_EQ(dlg.Region()[0], (CuRect{2, 1, 8, 2}));
    EXPECT_FALSE(dlg.isAlive());
}

namespace {

// Records the input its window gets.
class InputLog : public Window {
public:
    // Destroyed here, while the log still exists for messages handled during destruction.
    ~InputLog() override { destroy(); }
    std::vector<uint32_t> got;

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t, intptr_t, bool& handled) override
    {
        if (isInputMessage(msg))
            got.push_back(msg);
        handled = false;
        return 0;
    }
};

// While it runs, input is aimed at its owner's child and at itself; it ends
// when its own key arrives.
class ProbeDialog : public CuBitmapDlg {
public:
    Window* target = nullptr;
    // Starts as true so that the test fails if the Escape handler never samples it.
    bool ownerEnabledDuringRun = true;
    bool OnInitDialog() override
    {
        // The point (5, 5) lies in the 50 by 50 child. Escape is posted last, behind the child's
        // key, so the run does not end before that key's turn.
        WindowSystem::routeMouse(*target->topLevel(), MsgLButtonDown, 5, 5);
        target->postMessage(MsgKeyDown, 'A');
        postMessage(MsgKeyDown, KeyEscape);
        return true;
    }

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override
    {
        if (msg == MsgKeyDown && wParam == KeyEscape) {
            // Sampled before EndDialog, while the run still holds the owner disabled.
            ownerEnabledDuringRun = target->receivesInput();
            EndDialog(3);
            handled = true;
            return 0;
        }
        return CuBitmapDlg::handleMessage(msg, wParam, lParam, handled);
    }
};

}

TEST(CuBitmapDlg, ModalRunDisablesItsOwner)
{
    platform::gfx::setBackend(platform::gfx::Backend::Null);
    struct Row {
        const char* name;
        bool ownerEnabledBefore;
    };
    const Row rows[] = {{"enabled owner", true}, {"owner disabled by an outer run stays so", false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Window owner;
        InputLog child;
        ASSERT_TRUE(owner.createTopLevel("owner", {0, 0, 200, 100}, StyleHeadless));
        ASSERT_TRUE(child.createChild(owner, {0, 0, 50, 50}));
        owner.setEnabled(r.ownerEnabledBefore);
        ProbeDialog dlg;
        dlg.target = &child;
        EXPECT_EQ(dlg.DoModal(&child, StyleHeadless), 3);
        EXPECT_FALSE(dlg.ownerEnabledDuringRun);
        EXPECT_TRUE(child.got.empty()) << "input to the owner is dropped while the dialog runs";
        // The earlier state comes back, not simply "enabled"; otherwise an inner run would wake an
        // owner that an outer run still blocks.
        EXPECT_EQ(owner.isEnabled(), r.ownerEnabledBefore);
        // After the run the owner takes input again (when it had before).
        child.postMessage(MsgKeyDown, 'B');
        Message m;
        while (WindowSystem::peekMessage(m, true))
            WindowSystem::dispatchMessage(m);
        // The log was empty after the run, so the count is the 'B' key alone.
        EXPECT_EQ(child.got.size(), r.ownerEnabledBefore ? 1u : 0u);
    }
}

TEST(CuBitmapDlg, CloseDestroysAModelessDialog)
{
    platform::gfx::setBackend(platform::gfx::Backend::Null);
    CuBitmapDlg plain;
    ASSERT_TRUE(plain.Create(nullptr, StyleHeadless));
    plain.sendMessage(MsgClose);
    EXPECT_FALSE(plain.isAlive());
}

/*
 * Drives a counting view over a null device that records its calls, so drawing, device loss and
 * resets are checked without a GPU. Time is the fixture's fake clock, and a tick draws when a
 * frame is both due and pending. The fixture has already created and laid out the view, so one
 * reset and one pending draw exist before a test body starts. Tests that need a clean start must
 * use up that draw first.
 */
#include "ViewFixture.h"

#include "toolkit/CuDeviceManager.h"
#include "toolkit/CuResStore.h"

#include <functional>

using namespace platform::gfx;
using namespace platform::window;

namespace {

using CuD3dViewTest = ViewFixture;

TEST_F(CuD3dViewTest, CreationRegistersTheDeviceAndTheFirstLayoutSizesIt)
{
    EXPECT_TRUE(view.isDeviceOk());
    EXPECT_EQ(view.created, 1);
    EXPECT_EQ(view.layouts, 1);
    EXPECT_NE(getDeviceLock(view.device().get()), nullptr);
    EXPECT_NE(getResStoreOfDevice(view.device().get()), nullptr);
    EXPECT_EQ(view.device().get()->presentParameters().backBufferWidth, 320u);
    EXPECT_EQ(view.device().get()->getRenderState(RenderState::Ambient), 0xFFFFFFFFu);
}

TEST_F(CuD3dViewTest, RenderClearsDrawsAndPresents)
{
    // Drops the calls made during creation and layout, so the record holds this frame alone. It is
    // not cleared again, which is why the later count of presents is 2.
    view.nullDevice()->clearRecord();
    EXPECT_TRUE(view.render());
    const std::vector<std::string> expected = {"clear 7 ff323232", "beginScene", "endScene", "present"};
    EXPECT_EQ(view.nullDevice()->record(), expected);
    EXPECT_EQ(view.scenes, 1);
    // A failed begin skips the drawing but still presents.
    view.nullDevice()->setBeginSceneFailure(kInvalidCall);
    EXPECT_TRUE(view.render());
    EXPECT_EQ(view.scenes, 1);
    EXPECT_EQ(view.nullDevice()->count("present"), 2u);
}

TEST_F(CuD3dViewTest, TickDrawsAtMostOncePerInterval)
{
    view.animating = true; // something to draw at every due tick
    // Advances add up: after the draw at 10 ms come ticks 5, 9 and 10 ms later, so a frame is due
    // at exactly 10 ms. The last row doesn't move the clock and must not draw although the view is
    // still animating.
    struct Row {
        const char* name;
        uint32_t advance;
        bool draws;
    } rows[] = {{"first tick", 10, true}, {"5 ms later", 5, false}, {"9 ms after the draw", 4, false},
                {"10 ms after the draw", 1, true}, {"at once again", 0, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        now += r.advance;
        EXPECT_EQ(view.tick(), r.draws);
    }
    EXPECT_EQ(view.scenes, 2);
}

// A view draws only when something is pending: a change (invalidate), an
// animation step (requestFrame), a running animation, or a device reset.
TEST_F(CuD3dViewTest, TickDrawsOnlyWhatIsPending)
{
    now += 10;
    view.tick(); // the first layout's draw
    // The rows share one view and depend on their order: each draw clears what was pending, so the
    // row after it shows that nothing is left over. A running animation is the exception and stays
    // pending until its flag is cleared.
    struct Row {
        const char* name;
        std::function<void()> before;
        bool draws;
    } rows[] = {
        {"idle", [] {}, false},
        {"idle again", [] {}, false},
        {"a frame asked for", [this] { view.requestFrame(); }, true},
        {"only once", [] {}, false},
        {"invalidated", [this] { view.invalidate(); }, true},
        {"validated by that draw", [] {}, false},
        {"animating", [this] { view.animating = true; }, true},
        {"still animating", [] {}, true},
        {"animation over", [this] { view.animating = false; }, false},
        {"device reset", [this] { view.onDeviceLost(); }, true},
        {"after the reset's draw", [] {}, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        r.before();
        // A whole interval passes before each tick, so a tick that draws nothing had nothing
        // pending and was not merely early.
        now += 10;
        int before = view.scenes;
        EXPECT_EQ(view.tick(), r.draws);
        EXPECT_EQ(view.scenes - before, r.draws ? 1 : 0);
    }
}

TEST_F(CuD3dViewTest, AFrameAskedForFromDrawSceneIsDrawnAtTheNextDueTick)
{
    // Asks for the next frame while drawing the current one. Steps go 3, 2, 1, 0 and the draw that
    // reaches 0 asks for nothing, so the chain ends after three draws.
    struct StepView : CountingView {
        int steps = 3;
        bool drawScene() override
        {
            CountingView::drawScene();
            if (--steps > 0)
                requestFrame();
            return true;
        }
    } stepper;
    uint32_t t = 1000;
    stepper.setClock([&t] { return t; });
    ASSERT_NE(stepper.create(top, {0, 0, 50, 50}), 0u);
    stepper.requestFrame();
    int draws = 0;
    // Ten turns leave room for more than three draws, so a request that never ran out would show
    // in the count.
    for (int i = 0; i < 10; ++i) {
        t += 10;
        draws += stepper.tick() ? 1 : 0;
        // The draw just made may have asked for another frame. That request must outlive the draw,
        // yet wait until the clock moves on.
        EXPECT_FALSE(stepper.tick()) << "twice in one interval";
    }
    EXPECT_EQ(draws, 3);
}

TEST_F(CuD3dViewTest, ALostDeviceIsResetOnceItCanBe)
{
    NullDevice* d = view.nullDevice();
    const uint32_t resetsBefore = d->resetCount(); // the first layout's
    d->loseDevice();
    now += 20;
    // This tick gets as far as present because the first layout's draw is still pending. The reset
    // counter is already 1 from that layout, so 1 means no new reset.
    view.tick(); // present reports the loss; the reset cannot happen yet
    EXPECT_EQ(view.lost, 1);
    EXPECT_EQ(view.reset, 1);
    EXPECT_TRUE(d->isLost());
    now += 20;
    // Now the loss is handled and the lost counter rises, though the device still refuses a reset.
    // The view has to keep trying on later ticks.
    view.tick();
    EXPECT_EQ(view.lost, 2);
    d->allowReset();
    now += 20;
    view.tick();
    EXPECT_FALSE(d->isLost());
    EXPECT_EQ(d->resetCount(), resetsBefore + 1);
    // The reset is the last call on record, so the tick that resets the device does not also draw.
    EXPECT_EQ(d->record().back(), "reset 320x200");
    EXPECT_EQ(d->getRenderState(RenderState::Ambient), 0xFFFFFFFFu); // render states put back after the reset
}

TEST_F(CuD3dViewTest, AMinimisedProgramDoesNotReset)
{
    NullDevice* d = view.nullDevice();
    top.showWindow(ShowState::Minimized);
    d->loseDevice();
    // With a reset allowed, the minimised window is the one thing holding it back. Both counters
    // below keep the values the first layout's reset gave them.
    d->allowReset();
    EXPECT_TRUE(view.onDeviceLost()); // reported fine, nothing tried
    EXPECT_TRUE(d->isLost());
    EXPECT_EQ(view.lost, 1);
    EXPECT_EQ(view.reset, 1);
    top.showWindow(ShowState::Normal);
    EXPECT_TRUE(view.onDeviceLost());
    EXPECT_FALSE(d->isLost());
}

TEST_F(CuD3dViewTest, AFailedResetIsReportedAsAFailure)
{
    NullDevice* d = view.nullDevice();
    d->loseDevice();
    d->allowReset();
    d->setResetFailure(kDriverInternalError);
    EXPECT_FALSE(view.onDeviceLost());
    // The same failure handling is checked one level down, by calling resetDevice directly.
    // Clearing the failure then lets the reset succeed, so failed tries do not spoil the device
    // for a later one.
    d->setResetFailure(kOutOfVideoMemory);
    EXPECT_FALSE(resetDevice(view.device()));
    d->setResetFailure(kOk);
    EXPECT_TRUE(resetDevice(view.device()));
}

TEST_F(CuD3dViewTest, ResizingResetsToTheNewSizeAndMovingDoesNot)
{
    NullDevice* d = view.nullDevice();
    view.moveWindow({0, 0, 400, 300});
    EXPECT_EQ(d->count("reset 400x300"), 1u);
    // The rectangle holds edges, not a size: 410 - 10 and 310 - 10 are again 400x300, so this is a
    // pure move.
    view.moveWindow({10, 10, 410, 310});
    EXPECT_EQ(d->resetCount(), 2u); // the first layout and the resize
}

TEST_F(CuD3dViewTest, DestroyingTheViewRemovesItsRegistryEntries)
{
    // Kept as a lookup key for after the view is gone. It must not be dereferenced once the inner
    // scope ends.
    const IGfxDevice* device;
    {
        CountingView other;
        ASSERT_NE(other.create(top, {0, 0, 50, 50}), 0u);
        device = other.device().get();
        ASSERT_NE(getDeviceLock(device), nullptr);
        ASSERT_NE(getResStoreOfDevice(device), nullptr);
    }
    EXPECT_EQ(getDeviceLock(device), nullptr);
    EXPECT_EQ(getResStoreOfDevice(device), nullptr);
    EXPECT_NE(getResStoreOfDevice(view.device().get()), nullptr); // the other view's entries stay
}

TEST_F(CuD3dViewTest, AViewWithoutADevicePaintsNothing)
{
    // The window is still created when its device is not, so create returns a handle and
    // isDeviceOk is what tells the two cases apart. Rendering and loss handling then return false,
    // and a paint message draws no scene.
    failNextCreate(kNotAvailable);
    CountingView blank;
    EXPECT_NE(blank.create(top, {0, 0, 50, 50}), 0u);
    EXPECT_FALSE(blank.isDeviceOk());
    EXPECT_EQ(blank.created, 0);
    EXPECT_FALSE(blank.render());
    EXPECT_FALSE(blank.onDeviceLost());
    blank.sendMessage(MsgPaint);
    EXPECT_EQ(blank.scenes, 0);
    blank.moveWindow({0, 0, 60, 60}); // no device: no reset
    EXPECT_EQ(blank.lost, 0);
}

TEST(CuDeviceManager, ErrorNames)
{
    EXPECT_STREQ(getD3dErrorName(kInvalidCall), "D3DERR_INVALIDCALL");
    EXPECT_STREQ(getD3dErrorName(kDriverInternalError), "D3DERR_DRIVERINTERNALERROR");
    EXPECT_STREQ(getD3dErrorName(kOutOfMemory), "E_OUTOFMEMORY");
    // An unknown code gives an empty string rather than null; EXPECT_STREQ would fail on null.
    EXPECT_STREQ(getD3dErrorName(0x12345), "");
}

}

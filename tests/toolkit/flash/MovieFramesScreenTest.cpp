// An effect movie in a transparent view over a table view that draws only
// when something changed, run by the real message loop in a real window
// (Xvfb and Mesa), as the card tables play their effects: a window shown
// before its movie drew lets the table show through, and the movie's later
// frames reach the window even when the program was busy right after loading
// it (a hand's end opening its popups) for longer than the effect lasts.

#include "FlashTestPackage.h"

#include "platform/gfx/DeviceFactory.h"
#include "platform/gfx/WindowPresent.h"
#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"
#include "toolkit/CuD3dView.h"
#include "toolkit/CuMessageLoop.h"
#include "toolkit/flash/IuFlashView.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

using NzFoundation::CzString;
using namespace platform::gfx;
using namespace platform::window;

namespace {

constexpr Color kFelt = 0xFF0E4A2A;
constexpr WindowRect kEffectRect{200, 100, 500, 400};
constexpr const char16_t* kLongBurst = u"/flex/fx/long_burst.swf"; // 1500 ms
constexpr uint32_t kShownMs = 1600; // the effect's window hides after this
constexpr uint32_t kBusyMs = 1800;  // the program busy elsewhere right after loading
constexpr uint32_t kDeadlineMs = 60000; // only a window that never hides runs this long

// Drawn once a frame when something changed, like a card table.
class TableView : public CuD3dView, public CuFrameMoveHandler {
public:
    Color getClearColor() override { return kFelt; }
    bool drawScene() override { return true; }
    PresentParameters& getPresentParameters(PresentParameters& out) override
    {
        CuD3dView::getPresentParameters(out);
        out.backBufferWidth = out.backBufferHeight = 0; // the window's size
        return out;
    }
    void onFrameMove(uint32_t) override
    {
        tick();
        if (afterFrame)
            afterFrame();
    }
    std::function<void()> afterFrame;
};

class MovieFramesScreen : public testing::Test {
protected:
    void SetUp() override
    {
        setBackend(Backend::OpenGL);
        ASSERT_TRUE(m_package.ok);
        ASSERT_TRUE(m_top.createTopLevel("table", {0, 0, 800, 600})) << "no GL 3.3 window";
        ASSERT_NE(m_table.create(m_top, {0, 0, 0, 0}), 0u);
        m_table.moveWindow(m_top.clientRect());
        ASSERT_TRUE(m_table.isDeviceOk());
        ASSERT_TRUE(m_table.render());
        keepComposedFrames(true);
        // Made hidden at the table's first layout and sized there, as the tables do.
        m_effect = createFlashTransparentView();
        ASSERT_TRUE(m_effect->create(&m_table, {0, 0, 0, 0}, nullptr));
        m_effect->getWindow()->showWindow(ShowState::Hidden);
        m_effect->resize(kEffectRect.width(), kEffectRect.height());
        m_effect->move(kEffectRect.left, kEffectRect.top);
    }
    void TearDown() override
    {
        keepComposedFrames(false);
        if (m_effect)
            m_effect->destroy();
        m_table.destroy();
        m_top.destroy();
    }

    // The composed window's pixel; 0 when nothing was presented.
    uint32_t pixel(int32_t x, int32_t y)
    {
        std::vector<uint32_t> px;
        uint32_t w = 0, h = 0;
        if (!composedFrame(m_top, px, w, h) || x >= int32_t(w) || y >= int32_t(h))
            return 0;
        return px[size_t(y) * w + x] & 0xFFFFFF;
    }

    FlashTestPackage m_package;
    Window m_top;
    TableView m_table;
    IuFlashView* m_effect = nullptr;
};

TEST_F(MovieFramesScreen, AWindowShownBeforeItsMovieDrewShowsTheTable)
{
    ASSERT_TRUE(m_effect->loadMovie(CzString(u"/flex/fx/burst.swf")));
    ASSERT_TRUE(m_effect->getWindow()->isVisible());
    // The table is first in paint order: it presents before the movie has drawn.
    ASSERT_TRUE(m_table.render());
    EXPECT_EQ(pixel(kEffectRect.left + 4, kEffectRect.top + 4), kFelt & 0xFFFFFF);
    EXPECT_EQ(pixel((kEffectRect.left + kEffectRect.right) / 2, (kEffectRect.top + kEffectRect.bottom) / 2),
              kFelt & 0xFFFFFF);
}

TEST_F(MovieFramesScreen, LaterFramesReachTheWindowAfterABusyStart)
{
    ASSERT_TRUE(m_effect->loadMovie(CzString(kLongBurst)));
    m_effect->closeAfter(kShownMs, false);
    WindowSystem::sleepMs(kBusyMs); // the program busy elsewhere; no message is handled

    // Distinct pictures of the effect in its area while its window is up (the
    // bare table before its first frame left out).
    std::set<uint32_t> pictures;
    const uint32_t start = WindowSystem::tickCount();
    uint32_t hiddenAfter = 0;
    CuMessageLoop loop;
    loop.addFrameMoveHandler(&m_table);
    m_table.afterFrame = [&] {
        const uint32_t now = WindowSystem::tickCount() - start;
        if (m_effect->getWindow()->isVisible()) {
            std::vector<uint32_t> px;
            uint32_t w = 0, h = 0;
            if (composedFrame(m_top, px, w, h)) {
                uint32_t hash = 2166136261u;
                bool bare = true;
                for (int32_t y = kEffectRect.top; y < kEffectRect.bottom; y += 2)
                    for (int32_t x = kEffectRect.left; x < kEffectRect.right; x += 2) {
                        const uint32_t p = px[size_t(y) * w + x];
                        bare = bare && (p & 0xFFFFFF) == (kFelt & 0xFFFFFF);
                        hash = (hash ^ p) * 16777619u;
                    }
                if (!bare)
                    pictures.insert(hash);
            }
        } else if (!hiddenAfter) {
            hiddenAfter = now;
        }
        if (hiddenAfter || now > kDeadlineMs)
            WindowSystem::postQuitMessage(0);
    };
    loop.Run();
    loop.removeFrameMoveHandler(&m_table);

    // The burst grows and fades over 1.5 s, so any two of its frames on
    // screen differ: a movie that stood still after the busy start shows one.
    // (How many frames a busy machine presents in that time is not asked.)
    EXPECT_GE(pictures.size(), 2u) << "only the first frame of the effect was shown";
    // Its window still goes, once it was up for the time asked.
    EXPECT_GT(hiddenAfter, 0u) << "the effect's window never hid";
    EXPECT_GE(hiddenAfter, kShownMs);
    EXPECT_EQ(pixel(kEffectRect.left + 4, kEffectRect.top + 4), kFelt & 0xFFFFFF);
}

}

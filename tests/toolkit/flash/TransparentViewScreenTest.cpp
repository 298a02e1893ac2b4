// The transparent Flash view over the 3D table scene in a real window (Xvfb
// and Mesa): where the effect draws nothing the table shows unchanged, where
// it draws its colours are laid over the table by their alpha, and an opaque
// view stacked with it covers it or is covered as the window z-order says.

#include "DemoScene.h"
#include "BasePackageCopy.h"

#include "platform/gfx/DeviceFactory.h"
#include "platform/gfx/WindowPresent.h"
#include "platform/movie/MovieHost.h"
#include "platform/storage/CompoundFile.h"
#include "platform/window/Window.h"
#include "toolkit/IuPackageMgr.h"
#include "toolkit/flash/CuMovieView.h"
#include "toolkit/flash/IuFlashView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>

using NzFoundation::CzString;
using namespace platform::gfx;
using namespace platform::window;
namespace fs = std::filesystem;

namespace {

constexpr WindowRect kEffectRect{314, 222, 714, 522};
constexpr const char* kBurstMovie = "/flex/fx/burst.swf";
// Covers the effect's centre, where its sparks start, and reaches past its edge.
constexpr WindowRect kSolidRect{484, 342, 800, 600};
constexpr Color kSolid = 0xFF2050C0;

class SolidView : public CuD3dView {
public:
    Color getClearColor() override { return kSolid; }
    bool drawScene() override { return true; }
};

bool inside(const WindowRect& r, int32_t x, int32_t y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

uint32_t channel(uint32_t argb, int shift) { return (argb >> shift) & 0xFF; }

// A premultiplied pixel laid over an opaque one.
uint32_t over(uint32_t top, uint32_t below)
{
    uint32_t a = top >> 24, out = 0;
    for (int shift : {0, 8, 16})
        out |= std::min(255u, channel(top, shift) + (channel(below, shift) * (255 - a) + 127) / 255) << shift;
    return out;
}

bool near(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int(channel(a, shift)) - int(channel(b, shift))) > tolerance)
            return false;
    return true;
}

class TransparentViewScreen : public testing::Test {
protected:
    void SetUp() override
    {
        setBackend(Backend::OpenGL);
        m_dir = fs::temp_directory_path() / ("effect_" + std::to_string(std::random_device{}()));
        ASSERT_TRUE(testsupport::copyBasePackage(m_dir.string()));
        // The plain burst effect, whose first frame puts opaque white sparks at its centre.
        platform::storage::CompoundWriter burst;
        std::string text = platform::movie::MovieHost::makeDescriptor("effect", 2000);
        burst.addStream(kBurstMovie, std::vector<uint8_t>(text.begin(), text.end()));
        ASSERT_TRUE(burst.commit((m_dir / "datafiles" / "burst.zrr").string()));
        ASSERT_TRUE(getPackageMgr()->init(CzString((m_dir / "datafiles").string().c_str()), CzString(u"zrr")));
        ASSERT_TRUE(m_top.createTopLevel("table", {0, 0, 1028, 744})) << "no GL 3.3 window";
        ASSERT_NE(m_scene.create(m_top, {0, 0, 0, 0}), 0u);
        m_scene.moveWindow(m_top.clientRect());
        ASSERT_TRUE(m_scene.isDeviceOk());
        ASSERT_STREQ(m_scene.device().get()->backendName(), "opengl");
        keepComposedFrames(true);
    }
    void TearDown() override
    {
        keepComposedFrames(false);
        if (m_effect)
            m_effect->destroy();
        m_solid.destroy();
        m_scene.destroy();
        m_top.destroy();
        fs::remove_all(m_dir);
    }

    fs::path m_dir;
    Window m_top;
    DemoScene m_scene;
    SolidView m_solid;
    IuFlashView* m_effect = nullptr;
};

TEST_F(TransparentViewScreen, TheEffectLiesOverTheTableAndFollowsTheZOrder)
{
    // The effect is made before the opaque view, so the order the devices
    // were made in never decides what lies on top.
    m_effect = createFlashTransparentView();
    ASSERT_TRUE(m_effect->create(&m_scene, {}, nullptr));
    m_effect->move(kEffectRect.left, kEffectRect.top);
    m_effect->resize(kEffectRect.width(), kEffectRect.height());
    ASSERT_TRUE(m_effect->loadMovie(CzString(kBurstMovie))); // 2000 ms
    auto* effect = dynamic_cast<CuMovieView*>(m_effect);
    ASSERT_TRUE(effect && effect->isDeviceOk());
    ASSERT_STREQ(effect->device().get()->backendName(), "opengl");
    EXPECT_TRUE(effect->device().get()->presentParameters().composeWithAlpha);
    ASSERT_NE(m_solid.create(m_scene, kSolidRect), 0u);
    ASSERT_TRUE(m_solid.isDeviceOk());

    std::vector<uint32_t> table;
    uint32_t tableW = 0, tableH = 0;
    ASSERT_TRUE(m_scene.render());
    ASSERT_EQ(m_scene.device().get()->readBackBuffer(table, tableW, tableH), kOk);
    ASSERT_EQ(tableW, 1028u);
    ASSERT_TRUE(m_solid.render());

    struct Row {
        const char* name;
        uint32_t advanceMs;      // the movie's clock moves on by this much first
        Window* raised;          // brought to the top of the scene's children
        bool effectOnTop;
        bool sparksAtCentre; // the first frame: every spark starts at the centre, opaque
    } rows[] = {
        {"the effect's first frame above the opaque view", 0, effect, true, true},
        {"the opaque view raised above the effect", 0, &m_solid, false, true},
        {"the effect raised again", 0, effect, true, true},
        {"a fading frame above the opaque view", 500, nullptr, true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        effect->advanceMovie(r.advanceMs);
        if (r.raised)
            r.raised->bringToTop();
        ASSERT_TRUE(effect->render()); // its present composes every view of the window
        std::vector<uint32_t> screen, frame;
        uint32_t w = 0, h = 0, fw = 0, fh = 0;
        ASSERT_TRUE(composedFrame(m_top, screen, w, h));
        ASSERT_EQ(w, 1028u);
        ASSERT_EQ(h, 744u);
        ASSERT_EQ(effect->device().get()->readBackBuffer(frame, fw, fh), kOk);
        ASSERT_EQ(fw, uint32_t(kEffectRect.width()));
        ASSERT_EQ(fh, uint32_t(kEffectRect.height()));

        int clear = 0, opaque = 0, partial = 0, wrong = 0;
        for (int32_t y = kEffectRect.top; y < kEffectRect.bottom; ++y)
            for (int32_t x = kEffectRect.left; x < kEffectRect.right; ++x) {
                uint32_t seen = screen[size_t(y) * w + x] & 0xFFFFFF;
                uint32_t below = inside(kSolidRect, x, y) ? kSolid : table[size_t(y) * tableW + x];
                uint32_t drawn = frame[size_t(y - kEffectRect.top) * fw + (x - kEffectRect.left)];
                uint32_t expected = inside(kSolidRect, x, y) && !r.effectOnTop ? kSolid & 0xFFFFFF : over(drawn, below);
                uint32_t alpha = drawn >> 24;
                (alpha == 0 ? clear : alpha == 255 ? opaque : partial)++;
                // Where the effect draws nothing the picture beneath is exact.
                if (!near(seen, expected, alpha == 0 ? 0 : 2) && wrong++ < 5)
                    ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << seen << " not " << expected
                                  << " (effect " << drawn << ")";
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(clear, kEffectRect.width() * kEffectRect.height() / 2);
        if (r.sparksAtCentre) {
            EXPECT_GT(opaque, 0);
            // The sparks at the effect's centre, over the opaque view: white
            // when the effect is on top, hidden when the opaque view is.
            const int32_t cx = (kEffectRect.left + kEffectRect.right) / 2;
            const int32_t cy = (kEffectRect.top + kEffectRect.bottom) / 2;
            EXPECT_EQ(frame[size_t(cy - kEffectRect.top) * fw + (cx - kEffectRect.left)], 0xFFFFFFFFu);
            EXPECT_EQ(screen[size_t(cy) * w + cx] & 0xFFFFFF, r.effectOnTop ? 0xFFFFFFu : kSolid & 0xFFFFFF);
        } else {
            EXPECT_GT(partial, 0);
        }
        // A corner of the effect shows the table's felt, not a black box.
        const int32_t fx = kEffectRect.left + 4, fy = kEffectRect.top + 4;
        EXPECT_EQ(screen[size_t(fy) * w + fx] & 0xFFFFFF, table[size_t(fy) * tableW + fx] & 0xFFFFFF);
        EXPECT_NE(table[size_t(fy) * tableW + fx] & 0xFFFFFF, 0x323232u) << "the corner must lie on the table";
    }
}

}

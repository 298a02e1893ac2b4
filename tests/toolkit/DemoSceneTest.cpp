// Draws the demo scene with the OpenGL device (under Xvfb and Mesa) and checks
// the frame's pixels: the felt's checks where the camera puts the table top,
// the wooden rim, the background around, and picking through the same pixels.

#include "DemoScene.h"
#include "BasePackageCopy.h"

#include "platform/gfx/DeviceFactory.h"
#include "platform/gfx/GfxMath.h"
#include "platform/window/Window.h"
#include "toolkit/IuPackageMgr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>

using namespace platform::gfx;
using namespace platform::window;
namespace fs = std::filesystem;

namespace {

// Compares the three low bytes one by one and ignores the top byte. The tolerance is inclusive:
// 0x7F0080 and 0x800080 differ by 1 in one channel and match at tolerance 1. The channels are ints
// so that a negative difference doesn't wrap.
bool near(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift : {0, 8, 16}) {
        int ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        if (std::abs(ca - cb) > tolerance)
            return false;
    }
    return true;
}

// Holds a real OpenGL window with the demo scene in it. Call grab before pixel, and again after
// the camera or size changes: project follows the current camera at once, while the stored pixels
// stay as they were read.
class DemoSceneTest : public testing::Test {
protected:
    // The backend is chosen and the package opened before the scene is created. The scene starts
    // with an empty rectangle and gets its real size from moveWindow.
    void SetUp() override
    {
        setBackend(Backend::OpenGL);
        m_dir = fs::temp_directory_path() / ("demo_" + std::to_string(std::random_device{}()));
        ASSERT_TRUE(testsupport::copyBasePackage(m_dir.string()));
        ASSERT_TRUE(getPackageMgr()->init(NzFoundation::CzString((m_dir / "datafiles").string().c_str()),
                                          NzFoundation::CzString(u"zrr")));
        ASSERT_TRUE(m_top.createTopLevel("scene test", {0, 0, 1028, 744})) << "no GL 3.3 window";
        ASSERT_NE(m_scene.create(m_top, {0, 0, 0, 0}), 0u);
        ASSERT_TRUE(m_scene.isDeviceOk());
        ASSERT_STREQ(m_scene.device().get()->backendName(), "opengl");
        m_scene.moveWindow(m_top.clientRect());
        ASSERT_EQ(m_scene.models().size(), 5u);
        for (const auto& m : m_scene.models())
            ASSERT_TRUE(m.model.isLoaded()) << m.name;
    }
    // The child view goes before its parent window, and the files last. GoogleTest also calls this
    // after a failed ASSERT in SetUp, so the windows may never have been created.
    void TearDown() override
    {
        m_scene.destroy();
        m_top.destroy();
        fs::remove_all(m_dir);
    }

    // A failed ASSERT here leaves this helper but not the test that called it, which goes on with
    // whatever pixels are stored.
    void grab()
    {
        ASSERT_TRUE(m_scene.render());
        ASSERT_EQ(m_scene.device().get()->readBackBuffer(m_pixels, m_width, m_height), kOk);
        ASSERT_EQ(m_width, 1028u);
        ASSERT_EQ(m_height, 744u);
    }
    // Where the camera puts a world point, in pixels.
    Vec3 project(const Vec3& p)
    {
        return vec3Project(p, m_scene.device().get()->getViewport(), m_scene.camera().projectionMatrix(),
                           m_scene.camera().viewMatrix(), Matrix{});
    }
    uint32_t pixel(const Vec3& screen)
    {
        // A negative coordinate turns into a huge unsigned value and so fails the same upper-bound
        // checks. EXPECT does not return, hence the second bounds test before indexing; outside
        // the frame the result is 0.
        auto x = static_cast<uint32_t>(std::lround(screen.x)), y = static_cast<uint32_t>(std::lround(screen.y));
        EXPECT_LT(x, m_width);
        EXPECT_LT(y, m_height);
        return x < m_width && y < m_height ? m_pixels[size_t(y) * m_width + x] & 0xFFFFFF : 0;
    }
    // The felt's colour at a point of the table top, from the texture mapping.
    static uint32_t feltAt(float x, float z)
    {
        // u grows with x, but v grows as z falls, so texel 0,0 lies at x = -kTableHalf, z =
        // +kTableHalf. Its check column and row add up to 0, which is even, so that corner is
        // light.
        float u = (x + assetgen::kTableHalf) / assetgen::kFeltTile, v = (assetgen::kTableHalf - z) / assetgen::kFeltTile;
        auto texel = [](float t) { return static_cast<uint32_t>((t - std::floor(t)) * assetgen::kFeltSize); };
        bool dark = ((texel(u) / assetgen::kFeltCheck) + (texel(v) / assetgen::kFeltCheck)) % 2;
        return (dark ? assetgen::kFeltDark : assetgen::kFeltLight) & 0xFFFFFF;
    }

    fs::path m_dir;
    Window m_top;
    DemoScene m_scene;
    std::vector<uint32_t> m_pixels;
    uint32_t m_width = 0, m_height = 0;
};

TEST_F(DemoSceneTest, TheFeltChecksAppearWhereTheCameraPutsTheTableTop)
{
    grab();
    // The centre of every check of the table top shows that check's colour.
    const float cell = assetgen::kFeltTile * assetgen::kFeltCheck / assetgen::kFeltSize;
    int light = 0, dark = 0, checked = 0;
    for (float x = -assetgen::kTableHalf + cell / 2; x < assetgen::kTableHalf; x += cell)
        for (float z = -assetgen::kTableHalf + cell / 2; z < assetgen::kTableHalf; z += cell) {
            uint32_t expected = feltAt(x, z);
            uint32_t seen = pixel(project({x, assetgen::kTableTop, z}));
            EXPECT_TRUE(near(seen, expected, 3)) << "at " << x << "," << z << ": " << std::hex << seen << " not "
                                                 << expected;
            (expected == (assetgen::kFeltDark & 0xFFFFFF) ? dark : light)++;
            ++checked;
        }
    // Eight checks each way. The count also guards against a float step that drifts and drops or
    // adds a row.
    EXPECT_EQ(checked, 64);
    EXPECT_GT(light, 0);
    EXPECT_GT(dark, 0);
}

TEST_F(DemoSceneTest, TheRimIsWoodAndTheCornersAreBackground)
{
    grab();
    // A point 3 units below the top on the table's -z edge, the side of the near chair. Wood shows
    // as red over green over blue, which the grey background, with equal channels of 0x32, can't
    // pass.
    uint32_t rim = pixel(project({0, assetgen::kTableTop - 3, -assetgen::kTableHalf}));
    uint32_t r = rim >> 16, g = (rim >> 8) & 0xFF, b = rim & 0xFF;
    EXPECT_GT(r, g);
    EXPECT_GT(g, b);
    EXPECT_GT(r, 60u);
    for (Vec3 corner : {Vec3{3, 3, 0}, Vec3{1024, 3, 0}, Vec3{3, 740, 0}})
        EXPECT_TRUE(near(pixel(corner), 0x323232, 1)) << std::hex << pixel(corner);
}

TEST_F(DemoSceneTest, PickingFindsTheModelUnderThePixel)
{
    grab();
    struct Row {
        const char* name;
        Vec3 world;
        const char* expected;
    } rows[] = {{"table top", {0, assetgen::kTableTop, 0}, "table"},
                {"near chair seat", {0, 43, -95}, "chair south"},
                {"far chair back", {0, 85, 112}, "chair north"},
                {"east chair seat", {95, 43, 0}, "chair east"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Vec3 at = project(r.world);
        int hit = m_scene.pickAt(static_cast<int32_t>(at.x), static_cast<int32_t>(at.y));
        // Must stop the test on a miss, as -1 would index outside the models. The mouse move below
        // sends the same pixel, so hovering and direct picking have to agree.
        ASSERT_GE(hit, 0);
        EXPECT_EQ(m_scene.models()[hit].name, r.expected);
        m_scene.sendMessage(MsgMouseMove, 0, packPoint(static_cast<int32_t>(at.x), static_cast<int32_t>(at.y)));
        EXPECT_EQ(m_scene.hovered(), r.expected);
    }
    EXPECT_EQ(m_scene.pickAt(3, 3), -1);
}

TEST_F(DemoSceneTest, TheWheelZoomsOutAndTheTableShrinks)
{
    grab();
    // Reads the camera at each call, so the same lambda measures the table before and after the
    // zoom.
    auto tableWidth = [this] {
        Vec3 left = project({-assetgen::kTableHalf, assetgen::kTableTop, 0});
        Vec3 right = project({assetgen::kTableHalf, assetgen::kTableTop, 0});
        return right.x - left.x;
    };
    float before = tableWidth();
    m_scene.sendMessage(MsgMouseWheel, static_cast<uintptr_t>(kWheelDelta) << 16, 0);
    // The wheel message marks the view dirty and the stored pixels still show the old zoom, so a
    // new grab is needed before reading any.
    EXPECT_TRUE(m_scene.isDirty());
    grab();
    EXPECT_LT(tableWidth(), before);
    uint32_t centre = pixel(project({7.5f, assetgen::kTableTop, 7.5f}));
    EXPECT_TRUE(near(centre, feltAt(7.5f, 7.5f), 3)) << std::hex << centre;
}

}

namespace {

// Screen-space quads (what sprites and dialogs draw) land on their pixels,
// blend with what is below, and restore cleanly through a state block.
TEST_F(DemoSceneTest, PretransformedQuadsLandOnTheirPixels)
{
    IGfxDevice* d = m_scene.device().get();
    // Black below keeps the blending sums simple: what a quad adds is what is read back.
    d->clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(d->beginScene(), kOk);
    std::unique_ptr<IGfxStateBlock> saved;
    // Taken before the four state changes, so that applying it later puts back the values they
    // replace.
    ASSERT_EQ(d->createStateBlock(StateBlockType::All, saved), kOk);
    d->setRenderState(RenderState::ZEnable, 0);
    d->setRenderState(RenderState::AlphaBlendEnable, 1);
    d->setRenderState(RenderState::SrcBlend, kBlendSrcAlpha);
    d->setRenderState(RenderState::DestBlend, kBlendInvSrcAlpha);
    auto quad = [&](float l, float t, float r, float b, Color c) {
        GfxVertex v[4] = {{{l, t, 0}, c, {0, 0}}, {{r, t, 0}, c, {1, 0}}, {{r, b, 0}, c, {1, 1}}, {{l, b, 0}, c, {0, 1}}};
        ASSERT_EQ(d->drawPrimitiveUP(PrimitiveType::TriangleFan, v, 4, true), kOk);
    };
    quad(10, 20, 110, 70, 0xFFFF0000);  // opaque red
    // Alpha 0x80 is 128/255, about 0.502. Over red that leaves 127 of red and adds 128 of blue,
    // 0x7F0080; over black it gives 0x000080. Red alone covers x 10 to 60, both quads 60 to 110,
    // blue alone 110 to 160, which is where 30, 80 and 140 sample.
    quad(60, 20, 160, 70, 0x800000FF);  // half blue over part of it
    saved->apply();
    // Blending was off when the block was taken. Left on, it would affect whatever is drawn next.
    EXPECT_EQ(d->getRenderState(RenderState::AlphaBlendEnable), 0u);
    d->endScene();
    d->present();
    std::vector<uint32_t> px;
    uint32_t w, h;
    ASSERT_EQ(d->readBackBuffer(px, w, h), kOk);
    auto at = [&](uint32_t x, uint32_t y) { return px[size_t(y) * w + x] & 0xFFFFFF; };
    EXPECT_TRUE(near(at(30, 40), 0xFF0000, 1)) << std::hex << at(30, 40);
    EXPECT_TRUE(near(at(80, 40), 0x7F0080, 2)) << std::hex << at(80, 40); // red under half blue
    EXPECT_TRUE(near(at(140, 40), 0x000080, 2)) << std::hex << at(140, 40);
    EXPECT_TRUE(near(at(30, 75), 0x000000, 0)); // below the quads
    EXPECT_TRUE(near(at(5, 40), 0x000000, 0));
}

TEST_F(DemoSceneTest, ResizingTheViewResizesTheFrameAndKeepsTheTableInPlace)
{
    m_scene.moveWindow({0, 0, 640, 480});
    m_scene.setRenderStates(); // the projection takes the new aspect
    ASSERT_TRUE(m_scene.render());
    std::vector<uint32_t> px;
    uint32_t w, h;
    ASSERT_EQ(m_scene.device().get()->readBackBuffer(px, w, h), kOk);
    EXPECT_EQ(w, 640u);
    EXPECT_EQ(h, 480u);
    // Fills the members that pixel reads by hand, because grab insists on a 1028x744 frame.
    // project needs no such step, as it asks the device for its current viewport.
    m_pixels = px, m_width = w, m_height = h;
    uint32_t centre = pixel(project({7.5f, assetgen::kTableTop, 7.5f}));
    EXPECT_TRUE(near(centre, feltAt(7.5f, 7.5f), 3)) << std::hex << centre;
}

}

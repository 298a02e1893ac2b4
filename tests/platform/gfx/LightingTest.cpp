// Per-vertex lighting of the OpenGL device (Xvfb and Mesa): a white square
// facing the camera, finely divided so that the lighting of each vertex shows,
// lit by one light at a time. Each sampled pixel is compared with the
// fixed-function lighting formula worked out here.

#include "platform/gfx/DeviceFactory.h"
#include "platform/gfx/GfxMath.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

using namespace platform::gfx;
using namespace platform::window;

namespace {

// The square spans -10..10 in x and y at z = 0, seen straight on by an
// orthographic camera over a 200 x 200 frame: 10 pixels per unit.
constexpr int kSize = 200;
constexpr float kHalf = 10.0f;
constexpr int kCells = 40;

// Brightness (0..255) the lighting formula gives at a point of the square.
int expectedBrightness(const Light& l, const Vec3& p)
{
    const Vec3 normal{0, 0, -1};
    float lit = 0;
    if (l.type == LightType::Directional) {
        lit = std::max(0.0f, -vec3Dot(normal, vec3Normalize(l.direction)));
    } else {
        Vec3 toLight = vec3Sub(l.position, p);
        float dist = vec3Length(toLight);
        if (dist > l.range)
            return 0;
        float atten = 1.0f / (l.attenuation0 + l.attenuation1 * dist + l.attenuation2 * dist * dist);
        lit = atten * std::max(0.0f, vec3Dot(normal, vec3Scale(toLight, 1.0f / dist)));
    }
    return int(std::lround(std::clamp(lit, 0.0f, 1.0f) * 255.0f));
}

Light pointLight(float a0, float a1, float a2, float range)
{
    Light l;
    l.type = LightType::Point;
    l.position = {0, 0, -2}; // two units in front of the square's centre
    l.attenuation0 = a0, l.attenuation1 = a1, l.attenuation2 = a2;
    l.range = range;
    return l;
}

class GlLightingTest : public testing::Test {
protected:
    void SetUp() override
    {
        setBackend(Backend::OpenGL);
        ASSERT_TRUE(m_top.createTopLevel("lighting", {0, 0, kSize, kSize})) << "no GL 3.3 window";
        ASSERT_TRUE(m_view.createChild(m_top, {0, 0, kSize, kSize}));
        PresentParameters params;
        params.backBufferWidth = params.backBufferHeight = 0;
        ASSERT_EQ(createDevice(m_view, params, m_device), kOk);
        ASSERT_TRUE(m_device);
        ASSERT_STREQ(m_device->backendName(), "opengl");
    }
    void TearDown() override
    {
        m_device.reset();
        m_view.destroy();
        m_top.destroy();
    }

    // Draws the square lit by the light alone; the frame's pixels, rows top to bottom.
    std::vector<uint32_t> drawLit(const Light& light)
    {
        IGfxDevice& d = *m_device;
        d.clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        EXPECT_EQ(d.beginScene(), kOk);
        d.setTransform(TransformKind::World, matrixIdentity());
        d.setTransform(TransformKind::View, matrixLookAtLH({0, 0, -10}, {0, 0, 0}, {0, 1, 0}));
        d.setTransform(TransformKind::Projection, matrixOrthoOffCenterLH(-kHalf, kHalf, -kHalf, kHalf, 1, 100));
        d.setRenderState(RenderState::Lighting, 1);
        d.setRenderState(RenderState::Ambient, 0);
        d.setRenderState(RenderState::ColorVertex, 0);
        d.setRenderState(RenderState::CullMode, kCullNone);
        Material white;
        white.diffuse = {1, 1, 1, 1};
        d.setMaterial(white);
        d.setLight(0, light);
        d.lightEnable(0, true);

        std::vector<GfxVertex> tris;
        const float step = 2 * kHalf / kCells;
        auto at = [&](int i, int j) {
            return GfxVertex{{-kHalf + i * step, -kHalf + j * step, 0}, 0xFFFFFFFF, {}};
        };
        for (int j = 0; j < kCells; ++j)
            for (int i = 0; i < kCells; ++i)
                for (auto [di, dj] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 1}})
                    tris.push_back(at(i + di, j + dj));
        EXPECT_EQ(d.drawPrimitiveUP(PrimitiveType::TriangleList, tris.data(), uint32_t(tris.size()), false), kOk);
        EXPECT_EQ(d.endScene(), kOk);

        std::vector<uint32_t> px;
        uint32_t w = 0, h = 0;
        EXPECT_EQ(d.readBackBuffer(px, w, h), kOk);
        EXPECT_EQ(w, uint32_t(kSize));
        EXPECT_EQ(h, uint32_t(kSize));
        return px;
    }
    // The green channel at a point of the square (white light on white: r = g = b).
    static int brightnessAt(const std::vector<uint32_t>& px, float x, float y)
    {
        int col = int(std::lround((x + kHalf) * kSize / (2 * kHalf)));
        int row = int(std::lround((kHalf - y) * kSize / (2 * kHalf)));
        col = std::clamp(col, 0, kSize - 1), row = std::clamp(row, 0, kSize - 1);
        return px.empty() ? -1 : int((px[size_t(row) * kSize + size_t(col)] >> 8) & 0xFF);
    }

    Window m_top, m_view;
    DevicePtr m_device;
};

// Distances from the centre along the x axis (on vertices of the grid).
constexpr float kSamples[] = {0, 3, 6, 9};

TEST_F(GlLightingTest, LightsFollowTheFixedFunctionFormula)
{
    Light directional;
    directional.direction = {0, 0, 2}; // straight at the square; not unit length
    const struct {
        const char* name;
        Light light;
    } rows[] = {
        {"a directional light lights evenly and has no range", directional},
        {"a point light without attenuation falls off with the angle", pointLight(1, 0, 0, 100)},
        {"linear attenuation", pointLight(0, 0.5f, 0, 100)},
        {"quadratic attenuation", pointLight(0, 0, 0.25f, 100)},
        {"all three attenuations", pointLight(0.5f, 0.25f, 0.125f, 100)},
        {"the range cuts the light off", pointLight(1, 0, 0, 5)},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<uint32_t> px = drawLit(r.light);
        for (float x : kSamples) {
            SCOPED_TRACE("at x = " + std::to_string(x));
            int expected = expectedBrightness(r.light, {x, 0, 0});
            EXPECT_NEAR(brightnessAt(px, x, 0), expected, 6);
            // The light is round about the point under it.
            EXPECT_NEAR(brightnessAt(px, 0, -x), expected, 6);
        }
    }
}

TEST_F(GlLightingTest, PointLightsAreBrighterNearAndCutOffFar)
{
    std::vector<uint32_t> plain = drawLit(pointLight(1, 0, 0, 100));
    EXPECT_GT(brightnessAt(plain, 0, 0), 240);
    EXPECT_GT(brightnessAt(plain, 0, 0), brightnessAt(plain, 3, 0) + 50);
    EXPECT_GT(brightnessAt(plain, 3, 0), brightnessAt(plain, 9, 0) + 30);
    EXPECT_GT(brightnessAt(plain, 9, 9), 0);

    // Attenuation darkens what is far more than what is near.
    std::vector<uint32_t> attenuated = drawLit(pointLight(0, 0.5f, 0, 100));
    EXPECT_GT(brightnessAt(attenuated, 0, 0), 240);
    EXPECT_LT(brightnessAt(attenuated, 9, 0), brightnessAt(plain, 9, 0) / 2);

    // Nothing beyond the range is lit at all; what is within it is.
    std::vector<uint32_t> ranged = drawLit(pointLight(1, 0, 0, 5));
    EXPECT_GT(brightnessAt(ranged, 3, 0), 100);
    EXPECT_EQ(brightnessAt(ranged, 6, 0), 0);
    EXPECT_EQ(brightnessAt(ranged, 9, 9), 0);

    // A light behind the square lights none of its front.
    Light behind = pointLight(1, 0, 0, 100);
    behind.position = {0, 0, 2};
    std::vector<uint32_t> back = drawLit(behind);
    EXPECT_EQ(brightnessAt(back, 0, 0), 0);
}

}

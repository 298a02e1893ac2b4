// What the OpenGL device spares the software rasteriser on 2D draws (Xvfb and
// Mesa): a frame drawn only in an area hands it only the triangles that touch
// the area, a texture laid one texel a pixel is sampled at the nearest
// texel and a stretched one is stretched once, with the same pictures, and
// a flush wakes a pool of at most six rasteriser workers, not one a core.

#include "platform/gfx/DeviceFactory.h"
#include "platform/window/Window.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <dirent.h>
#include <sched.h>

#include <fstream>
#include <string>
#include <vector>

using namespace platform::gfx;
using namespace platform::window;

namespace {

constexpr Color kBlue = 0xFF204060, kRed = 0xFFC02020, kGreen = 0xFF30A040;

// Two triangles of a quad, for a triangle list.
void addQuad(std::vector<GfxVertex>& out, float x0, float y0, float x1, float y1, Color c)
{
    const GfxVertex v[6] = {{{x0, y0, 0.5f}, c, {0, 0}}, {{x1, y0, 0.5f}, c, {1, 0}}, {{x0, y1, 0.5f}, c, {0, 1}},
                            {{x1, y0, 0.5f}, c, {1, 0}}, {{x1, y1, 0.5f}, c, {1, 1}}, {{x0, y1, 0.5f}, c, {0, 1}}};
    out.insert(out.end(), std::begin(v), std::end(v));
}

class SpriteDrawTest : public testing::Test {
protected:
    void SetUp() override
    {
        setBackend(Backend::OpenGL);
        ASSERT_TRUE(m_top.createTopLevel("sprite draws", {0, 0, 64, 64})) << "no GL 3.3 window";
        ASSERT_TRUE(m_view.createChild(m_top, {0, 0, 64, 64}));
        PresentParameters params;
        params.backBufferWidth = params.backBufferHeight = 0;
        ASSERT_EQ(createDevice(m_view, params, m_device), kOk);
    }
    void TearDown() override
    {
        m_device.reset();
        m_view.destroy();
        m_top.destroy();
    }
    void begin(Color clear)
    {
        m_device->clear(kClearTarget | kClearZBuffer, clear, 1.0f, 0);
        ASSERT_EQ(m_device->beginScene(), kOk);
        m_device->setRenderState(RenderState::ZEnable, 0);
        m_device->setRenderState(RenderState::AlphaBlendEnable, 0);
    }
    std::vector<uint32_t> picture()
    {
        std::vector<uint32_t> px;
        uint32_t w = 0, h = 0;
        EXPECT_EQ(m_device->readBackBuffer(px, w, h), kOk);
        EXPECT_EQ(w, 64u);
        return px;
    }

    Window m_top, m_view;
    DevicePtr m_device;
};

TEST_F(SpriteDrawTest, APartialFrameHandsOnOnlyTheTrianglesItsAreaTouches)
{
    begin(kBlue);
    m_device->endScene();
    m_device->present();

    // The left half drawn again: a quad inside it, one wholly outside, one across its edge.
    const Rect area{0, 0, 32, 64};
    m_device->setFrameArea(&area);
    begin(kBlue);
    std::vector<GfxVertex> quads;
    addQuad(quads, 4, 4, 12, 12, kRed);
    addQuad(quads, 40, 4, 48, 12, kGreen);
    addQuad(quads, 28, 40, 36, 48, kRed);
    GLuint query = 0;
    glGenQueries(1, &query);
    glBeginQuery(GL_PRIMITIVES_GENERATED, query);
    ASSERT_EQ(m_device->drawPrimitiveUP(PrimitiveType::TriangleList, quads.data(), uint32_t(quads.size()), true), kOk);
    glEndQuery(GL_PRIMITIVES_GENERATED);
    GLuint primitives = 0;
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &primitives);
    glDeleteQueries(1, &query);
    m_device->endScene();
    EXPECT_EQ(primitives, 4u) << "the quad outside the area was handed on";

    const std::vector<uint32_t> px = picture();
    ASSERT_EQ(px.size(), 64u * 64u);
    EXPECT_EQ(px[8 * 64 + 8] & 0xFFFFFF, kRed & 0xFFFFFF);
    EXPECT_EQ(px[44 * 64 + 30] & 0xFFFFFF, kRed & 0xFFFFFF); // the part of the quad across the edge
    EXPECT_EQ(px[44 * 64 + 34] & 0xFFFFFF, kBlue & 0xFFFFFF); // outside: the frame before
    EXPECT_EQ(px[8 * 64 + 44] & 0xFFFFFF, kBlue & 0xFFFFFF);
    m_device->present();
}

TEST_F(SpriteDrawTest, ATextureLaidOneTexelAPixelIsSampledAtTheNearestTexel)
{
    std::vector<uint32_t> texels(8 * 8);
    for (uint32_t i = 0; i < texels.size(); ++i)
        texels[i] = 0xFF000000u | (i * 4) << 16 | (255 - i * 3) << 8 | ((i * 37) & 0xFF);
    TexturePtr texture;
    ASSERT_EQ(m_device->createTexture(8, 8, texels.data(), texture), kOk);
    struct Row {
        const char* name;
        float x, y, size; // the quad on the screen; the texture covers it
        GLint filter;     // asked linear; what the draw samples with
    } rows[] = {
        {"one texel a pixel", 8, 16, 8, GL_NEAREST},
        {"stretched to twice its size", 8, 16, 16, GL_LINEAR},
        {"half a pixel off the pixel grid", 8.5f, 16, 8, GL_LINEAR},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        begin(kBlue);
        m_device->setTextureStageState(0, TextureStageState::ColorOp, kTopSelectArg1);
        m_device->setTextureStageState(0, TextureStageState::ColorArg1, kTaTexture);
        m_device->setSamplerState(0, SamplerState::MagFilter, kFilterLinear);
        m_device->setSamplerState(0, SamplerState::MinFilter, kFilterLinear);
        m_device->setTexture(0, texture);
        std::vector<GfxVertex> quad;
        addQuad(quad, r.x, r.y, r.x + r.size, r.y + r.size, 0xFFFFFFFF);
        ASSERT_EQ(m_device->drawPrimitiveUP(PrimitiveType::TriangleList, quad.data(), 6, true), kOk);
        GLint filter = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
        EXPECT_EQ(filter, r.filter);
        m_device->setTexture(0, nullptr);
        m_device->endScene();
        if (r.filter == GL_NEAREST) {
            const std::vector<uint32_t> px = picture();
            ASSERT_EQ(px.size(), 64u * 64u);
            for (uint32_t y = 0; y < 8; ++y)
                for (uint32_t x = 0; x < 8; ++x)
                    EXPECT_EQ(px[(16 + y) * 64 + 8 + x] & 0xFFFFFF, texels[y * 8 + x] & 0xFFFFFF) << x << "," << y;
        }
        m_device->present();
    }
}

// A whole texture stretched over whole pixels: drawn as a triangle list (a
// sprite) it is stretched once and laid from that copy, with the picture the
// stretch draws every time (a triangle strip of the same quad); an update of
// the texture shows at once.
TEST_F(SpriteDrawTest, AStretchedTextureIsStretchedOnceWithTheSamePicture)
{
    std::vector<uint32_t> texels(16 * 16);
    for (uint32_t i = 0; i < texels.size(); ++i)
        texels[i] = 0xFF000000u | ((i * 13) & 0xFF) << 16 | ((i * 7) & 0xFF) << 8 | ((255 - i) & 0xFF);
    TexturePtr texture;
    ASSERT_EQ(m_device->createTexture(16, 16, texels.data(), texture), kOk);
    // The quad (2, 3)-(52, 41): 16 x 16 texels over 50 x 38 pixels.
    auto draw = [&](bool asList) {
        begin(kBlue);
        m_device->setTextureStageState(0, TextureStageState::ColorOp, kTopSelectArg1);
        m_device->setTextureStageState(0, TextureStageState::ColorArg1, kTaTexture);
        for (SamplerState f : {SamplerState::MagFilter, SamplerState::MinFilter})
            m_device->setSamplerState(0, f, kFilterLinear);
        m_device->setSamplerState(0, SamplerState::MipFilter, kFilterNone);
        m_device->setSamplerState(0, SamplerState::AddressU, kAddressClamp);
        m_device->setSamplerState(0, SamplerState::AddressV, kAddressClamp);
        m_device->setTexture(0, texture);
        std::vector<GfxVertex> quad;
        addQuad(quad, 2, 3, 52, 41, 0xFFFFFFFF);
        if (asList) {
            EXPECT_EQ(m_device->drawPrimitiveUP(PrimitiveType::TriangleList, quad.data(), 6, true), kOk);
        } else {
            const GfxVertex strip[4] = {quad[0], quad[1], quad[2], quad[4]};
            EXPECT_EQ(m_device->drawPrimitiveUP(PrimitiveType::TriangleStrip, strip, 4, true), kOk);
        }
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        m_device->setTexture(0, nullptr);
        m_device->endScene();
        std::pair<GLint, std::vector<uint32_t>> out{bound, picture()};
        m_device->present();
        return out;
    };
    auto expectSame = [](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        ASSERT_EQ(a.size(), b.size());
        int worst = 0;
        for (size_t i = 0; i < a.size(); ++i)
            for (int shift : {0, 8, 16})
                worst = std::max(worst, std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF)));
        EXPECT_LE(worst, 1);
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "as made" : "after an update");
        const auto stretched = draw(false);
        const auto fromCopy = draw(true);
        EXPECT_NE(fromCopy.first, stretched.first) << "the list was stretched again";
        expectSame(stretched.second, fromCopy.second);
        EXPECT_NE(fromCopy.second[20 * 64 + 20] & 0xFFFFFF, kBlue & 0xFFFFFF);
        for (uint32_t& t : texels)
            t = 0xFF000000u | (~t & 0xFFFFFF);
        ASSERT_EQ(m_device->updateTexture(*texture, texels.data()), kOk);
    }
}

// A flush wakes one rasteriser worker a usable core but one, at least two
// and at most six, not one a core (unless the environment asks for a pool).
TEST_F(SpriteDrawTest, TheRasteriserKeepsAPoolOfAtMostSixWorkers)
{
    // The environment the process started with (the device sets its own choice in it).
    std::ifstream started("/proc/self/environ", std::ios::binary);
    for (std::string entry; std::getline(started, entry, '\0');)
        if (entry.rfind("LP_NUM_THREADS=", 0) == 0)
            GTEST_SKIP() << "the environment asks for a pool";
    begin(kBlue);
    m_device->endScene();
    m_device->present();
    std::vector<std::string> pool;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* e = readdir(tasks)) {
            std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
            std::string name;
            if (std::getline(comm, name) && name.rfind("llvmpipe", 0) == 0)
                pool.push_back(name);
        }
        closedir(tasks);
    }
    cpu_set_t cores;
    CPU_ZERO(&cores);
    ASSERT_EQ(sched_getaffinity(0, sizeof cores, &cores), 0);
    const int usable = CPU_COUNT(&cores);
    EXPECT_EQ(int(pool.size()), std::min({6, usable, std::max(2, usable - 1)})) << usable << " usable cores";
}

}

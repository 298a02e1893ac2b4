// Blending over an opaque draw: the OpenGL device leaves the blend out where
// every fragment's alpha is 1, and must give the same pixels as blending
// would: translucent textures or vertex colours, a texture made translucent
// later, and blend factors that add to the target still blend (Xvfb and Mesa).

#include "platform/gfx/DeviceFactory.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace platform::gfx;
using namespace platform::window;

namespace {

// Both the clear colour and the destination expectedPixel blends over, so the two cannot drift
// apart. Its three colour channels differ, so swapped channels show up.
constexpr Color kBackground = 0xFF204060;

// One channel of src over dst by the blend factors, as 8-bit blending does.
int blendChannel(int src, int dst, int alpha, bool additive)
{
    // One, one factors ignore alpha and clamp at 255. The additive row gives red 0x60 + 0x20 =
    // 0x80, where a draw that skipped the blend would leave 0x60.
    if (additive)
        return std::min(255, src + dst);
    // Adding 127 rounds to the nearest value instead of down, and alpha 255 gives back src
    // exactly. For src 192, dst 32, alpha 128: (24576 + 4064 + 127) / 255 = 112.
    return (src * alpha + dst * (255 - alpha) + 127) / 255;
}

// The colour the frame should hold after one quad over kBackground. The top byte stays 0, so the
// caller masks the pixel it prints and compares.
uint32_t expectedPixel(Color texel, uint8_t vertexAlpha, bool additive)
{
    // The same product the modulate alpha stage forms: texel 0xFF with vertex 0x80 gives 128.
    const int alpha = int(texel >> 24) * vertexAlpha / 255;
    uint32_t out = 0;
    for (int shift : {0, 8, 16})
        out |= uint32_t(blendChannel((texel >> shift) & 0xFF, (kBackground >> shift) & 0xFF, alpha, additive)) << shift;
    return out;
}

bool near(uint32_t a, uint32_t b)
{
    // Each channel may differ by 2, for rounding that differs between this arithmetic and the
    // rasteriser. Channels are compared apart so that a borrow cannot spill into the next one; the
    // top byte is not looked at.
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 2)
            return false;
    return true;
}

// Each row draws one quad of a single colour over the whole cleared target, with blending always
// enabled, and compares the centre pixel with the blend worked out on the CPU. Whether the blend
// is really left out is not observed, only that the picture is right.
TEST(OpaqueDrawTest, DrawsOverTheFrameAsBlendingWould)
{
    setBackend(Backend::OpenGL);
    Window top, view;
    ASSERT_TRUE(top.createTopLevel("opaque draws", {0, 0, 64, 64})) << "no GL 3.3 window";
    ASSERT_TRUE(view.createChild(top, {0, 0, 64, 64}));
    PresentParameters params;
    params.backBufferWidth = params.backBufferHeight = 0;
    DevicePtr device;
    ASSERT_EQ(createDevice(view, params, device), kOk);

    struct Row {
        const char* name;
        Color texel;          // at upload
        // Since 0 means no update, a row cannot test an update to fully transparent black.
        Color texelLater;     // 0: not updated
        uint8_t vertexAlpha;
        bool additive;        // one, one instead of source alpha, inverse source alpha
    } rows[] = {
        {"opaque texture and vertices", 0xFFC08020, 0, 255, false},
        {"translucent vertices", 0xFFC08020, 0, 0x80, false},
        {"translucent texture", 0x80C08020, 0, 255, false},
        {"texture updated to translucent", 0xFFC08020, 0x40C08020, 255, false},
        {"texture updated to opaque", 0x40C08020, 0xFF30C0A0, 255, false},
        {"additive blending of an opaque draw", 0xFF603010, 0, 255, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // All 16 texels of the 4 x 4 texture are alike, so filtering and texture coordinates
        // cannot change the sampled colour.
        std::vector<uint32_t> texels(16, r.texel);
        TexturePtr texture;
        ASSERT_EQ(device->createTexture(4, 4, texels.data(), texture), kOk);
        Color texel = r.texel;
        if (r.texelLater) {
            texels.assign(16, r.texelLater);
            // The opacity has to follow the new texels, not those at creation. Updated to alpha
            // 0x40, red should be (192 * 64 + 32 * 191 + 127) / 255 = 72; treated as still opaque
            // it would be 192.
            ASSERT_EQ(device->updateTexture(*texture, texels.data()), kOk);
            texel = r.texelLater;
        }
        device->clear(kClearTarget | kClearZBuffer, kBackground, 1.0f, 0);
        ASSERT_EQ(device->beginScene(), kOk);
        device->setRenderState(RenderState::ZEnable, 0);
        device->setRenderState(RenderState::AlphaBlendEnable, 1);
        device->setRenderState(RenderState::SrcBlend, r.additive ? kBlendOne : kBlendSrcAlpha);
        device->setRenderState(RenderState::DestBlend, r.additive ? kBlendOne : kBlendInvSrcAlpha);
        // Colour and alpha are both texture times vertex. The vertex colour is white, so only its
        // alpha has an effect.
        device->setTextureStageState(0, TextureStageState::ColorOp, kTopModulate);
        device->setTextureStageState(0, TextureStageState::ColorArg1, kTaTexture);
        device->setTextureStageState(0, TextureStageState::ColorArg2, kTaDiffuse);
        device->setTextureStageState(0, TextureStageState::AlphaOp, kTopModulate);
        device->setTextureStageState(0, TextureStageState::AlphaArg1, kTaTexture);
        device->setTextureStageState(0, TextureStageState::AlphaArg2, kTaDiffuse);
        device->setTexture(0, texture);
        const Color diffuse = (uint32_t(r.vertexAlpha) << 24) | 0xFFFFFF;
        GfxVertex quad[4] = {{{0, 0, 0.5f}, diffuse, {0, 0}},
                             {{64, 0, 0.5f}, diffuse, {1, 0}},
                             {{0, 64, 0.5f}, diffuse, {0, 1}},
                             {{64, 64, 0.5f}, diffuse, {1, 1}}};
        ASSERT_EQ(device->drawPrimitiveUP(PrimitiveType::TriangleStrip, quad, 4, true), kOk);
        device->setTexture(0, nullptr);
        device->endScene();
        std::vector<uint32_t> px;
        uint32_t w = 0, h = 0;
        ASSERT_EQ(device->readBackBuffer(px, w, h), kOk);
        ASSERT_EQ(w, 64u);
        const uint32_t expected = expectedPixel(texel, r.vertexAlpha, r.additive);
        EXPECT_TRUE(near(px[32 * w + 32] & 0xFFFFFF, expected)) << std::hex << px[32 * w + 32] << " " << expected;
    }
    device.reset();
    view.destroy();
    top.destroy();
}


// Vertices drawn straight from memory: each draw shows its own, however many
// draws a frame holds and however large one is.
TEST(OpaqueDrawTest, EveryDrawFromMemoryShowsItsOwnVertices)
{
    setBackend(Backend::OpenGL);
    Window top, view;
    ASSERT_TRUE(top.createTopLevel("draws from memory", {0, 0, 64, 64})) << "no GL 3.3 window";
    ASSERT_TRUE(view.createChild(top, {0, 0, 64, 64}));
    PresentParameters params;
    params.backBufferWidth = params.backBufferHeight = 0;
    DevicePtr device;
    ASSERT_EQ(createDevice(view, params, device), kOk);
    std::vector<uint32_t> white(16, 0xFFFFFFFF);
    TexturePtr texture;
    ASSERT_EQ(device->createTexture(4, 4, white.data(), texture), kOk);
    // The colour of the n-th quad drawn; column n % 64 keeps the last one's.
    auto colourOf = [](uint32_t n) { return 0xFF000000u | ((n * 37u) & 0xFF) << 16 | ((n * 11u) & 0xFF) << 8 | (n & 0xFF); };
    // A quad one pixel wide and the full height of the target, as two triangles, so each column of
    // the picture belongs to one quad.
    auto quad = [](uint32_t column, Color c, GfxVertex* out) {
        const float x0 = float(column), x1 = float(column + 1);
        const GfxVertex v[6] = {{{x0, 0, 0.5f}, c, {0, 0}}, {{x1, 0, 0.5f}, c, {1, 0}}, {{x0, 64, 0.5f}, c, {0, 1}},
                                {{x1, 0, 0.5f}, c, {1, 0}}, {{x1, 64, 0.5f}, c, {1, 1}}, {{x0, 64, 0.5f}, c, {0, 1}}};
        std::copy(std::begin(v), std::end(v), out);
    };
    struct Row {
        const char* name;
        uint32_t draws;        // one quad each
        uint32_t quadsInOne;   // then one draw of this many quads (0: none)
    } rows[] = {
        {"a few draws", 64, 0},
        {"more draws than a frame's vertices usually fill", 20000, 0},
        {"one draw of many quads after others", 100, 8000},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Kept in step with the draws below: a later quad in the same column replaces the earlier
        // entry, as it does on screen with blending and depth off.
        std::vector<uint32_t> expected(64, kBackground);
        device->clear(kClearTarget | kClearZBuffer, kBackground, 1.0f, 0);
        ASSERT_EQ(device->beginScene(), kOk);
        device->setRenderState(RenderState::ZEnable, 0);
        device->setRenderState(RenderState::AlphaBlendEnable, 0);
        device->setTextureStageState(0, TextureStageState::ColorOp, kTopModulate);
        device->setTextureStageState(0, TextureStageState::ColorArg1, kTaTexture);
        device->setTextureStageState(0, TextureStageState::ColorArg2, kTaDiffuse);
        device->setTexture(0, texture);
        GfxVertex v[6];
        for (uint32_t n = 0; n < r.draws; ++n) {
            // The same array is refilled for every draw, so a draw that read it only later would
            // show another quad's column and colour. After 20000 draws, column 31 must show draw
            // 19999 and column 32 draw 19936.
            quad(n % 64, colourOf(n), v);
            expected[n % 64] = colourOf(n);
            ASSERT_EQ(device->drawPrimitiveUP(PrimitiveType::TriangleList, v, 6, true), kOk);
        }
        if (r.quadsInOne) {
            std::vector<GfxVertex> many(size_t(r.quadsInOne) * 6);
            for (uint32_t q = 0; q < r.quadsInOne; ++q) {
                // Numbering goes on from the single draws, so the first quad here is n = 100 in
                // column 36 and the last is n = 8099 in column 35. Every column is overdrawn, and
                // triangles of one draw land in order, so the last still wins.
                const uint32_t n = r.draws + q;
                quad(n % 64, colourOf(n), &many[size_t(q) * 6]);
                expected[n % 64] = colourOf(n);
            }
            ASSERT_EQ(device->drawPrimitiveUP(PrimitiveType::TriangleList, many.data(), uint32_t(many.size()), true),
                      kOk);
        }
        device->setTexture(0, nullptr);
        device->endScene();
        std::vector<uint32_t> px;
        uint32_t w = 0, h = 0;
        ASSERT_EQ(device->readBackBuffer(px, w, h), kOk);
        ASSERT_EQ(w, 64u);
        // One pixel row is enough, as each quad spans the full height. Draws 64 apart differ by 64
        // in blue, far beyond what near allows, so a column left one round behind is caught.
        for (uint32_t x = 0; x < 64; ++x)
            EXPECT_TRUE(near(px[32 * w + x] & 0xFFFFFF, expected[x] & 0xFFFFFF))
                << "column " << x << ": " << std::hex << px[32 * w + x] << " " << expected[x];
    }
    // Torn down in reverse of creation: the device was made on the view, and the view is a child
    // of the top window.
    device.reset();
    view.destroy();
    top.destroy();
}

}

// Blending over an opaque draw: the OpenGL device leaves the blend out where
// every fragment's alpha is 1, and must give the same pixels as blending
// would: translucent textures or vertex colours, a texture made translucent
// later, and blend factors that add to the target still blend (Xvfb and Mesa).

#include "platform/gfx/DeviceFactory.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace platform::gfx;
using namespace platform::window;

namespace {

constexpr Color kBackground = 0xFF204060;

// One channel of src over dst by the blend factors, as 8-bit blending does.
int blendChannel(int src, int dst, int alpha, bool additive)
{
    if (additive)
        return std::min(255, src + dst);
    return (src * alpha + dst * (255 - alpha) + 127) / 255;
}

uint32_t expectedPixel(Color texel, uint8_t vertexAlpha, bool additive)
{
    const int alpha = int(texel >> 24) * vertexAlpha / 255;
    uint32_t out = 0;
    for (int shift : {0, 8, 16})
        out |= uint32_t(blendChannel((texel >> shift) & 0xFF, (kBackground >> shift) & 0xFF, alpha, additive)) << shift;
    return out;
}

bool near(uint32_t a, uint32_t b)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 2)
            return false;
    return true;
}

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
        std::vector<uint32_t> texels(16, r.texel);
        TexturePtr texture;
        ASSERT_EQ(device->createTexture(4, 4, texels.data(), texture), kOk);
        Color texel = r.texel;
        if (r.texelLater) {
            texels.assign(16, r.texelLater);
            ASSERT_EQ(device->updateTexture(*texture, texels.data()), kOk);
            texel = r.texelLater;
        }
        device->clear(kClearTarget | kClearZBuffer, kBackground, 1.0f, 0);
        ASSERT_EQ(device->beginScene(), kOk);
        device->setRenderState(RenderState::ZEnable, 0);
        device->setRenderState(RenderState::AlphaBlendEnable, 1);
        device->setRenderState(RenderState::SrcBlend, r.additive ? kBlendOne : kBlendSrcAlpha);
        device->setRenderState(RenderState::DestBlend, r.additive ? kBlendOne : kBlendInvSrcAlpha);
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

}

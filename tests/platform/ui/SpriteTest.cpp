/*
 * Draws quads through GfxSprite on a NullDevice and checks the result without a screen. The quad
 * history gives the computed corners and texture coordinates, while the device's own record gives
 * the draw calls and states. Drawing belongs between begin and end, and end without a begin is an
 * error.
 */
#include "platform/ui/GfxSprite.h"

#include "platform/gfx/GfxMath.h"
#include "platform/gfx/NullDevice.h"

#include <gtest/gtest.h>

using namespace platform::gfx;

TEST(GfxSprite, QuadsFollowTheTransform)
{
    NullDevice device(PresentParameters{});
    TexturePtr texture;
    uint32_t px[4 * 2] = {};
    ASSERT_EQ(device.createTexture(4, 2, px, texture), kOk);
    GfxSprite sprite(&device);
    std::vector<GfxSpriteQuad> history;
    sprite.setHistory(&history);
    ASSERT_EQ(sprite.begin(kSpriteAlphaBlend), kOk);
    Rect src{1, 0, 3, 2};
    Vec3 pos{10, 20, 0}, centre{1, 1, 0};
    // The transform applies to the position as well as the size: the 2x2 source at (10, 20),
    // scaled by 2 and 3, runs from (20, 60) to (24, 66).
    sprite.setTransform(matrixScaling(2, 3, 1));
    sprite.draw(texture, &src, nullptr, &pos, 0xFFFFFFFF);
    // Changing the transform must not move the quad already queued, although both leave in the
    // same draw call.
    sprite.setTransform(Matrix{});
    sprite.draw(texture, nullptr, &centre, &pos, 0x80FFFFFF);
    ASSERT_EQ(sprite.end(), kOk);
    ASSERT_EQ(history.size(), 2u);
    EXPECT_FLOAT_EQ(history[0].corners[0].x, 20);
    EXPECT_FLOAT_EQ(history[0].corners[0].y, 60);
    EXPECT_FLOAT_EQ(history[0].corners[2].x, 24);
    EXPECT_FLOAT_EQ(history[0].corners[2].y, 66);
    // The source spans columns 1 to 3 of a texture 4 wide, hence 1/4 and 3/4.
    EXPECT_FLOAT_EQ(history[0].uv0.x, 0.25f);
    EXPECT_FLOAT_EQ(history[0].uv1.x, 0.75f);
    // The centre is subtracted from the position: x is 10 - 1 = 9, and the bottom is 20 - 1 + 2 =
    // 21 for the whole texture, 2 high.
    EXPECT_FLOAT_EQ(history[1].corners[0].x, 9);
    EXPECT_FLOAT_EQ(history[1].corners[2].y, 21);
    // Both quads of the one texture go out in one draw call.
    EXPECT_EQ(device.count("drawPrimitiveUP 4 12"), 1u);
}

TEST(GfxSprite, EndPutsTheStatesBack)
{
    NullDevice device(PresentParameters{});
    // Blending and depth start out opposite to what begin sets, so both the change and the
    // restoring show.
    device.setRenderState(RenderState::AlphaBlendEnable, 0);
    device.setRenderState(RenderState::ZEnable, 1);
    device.setTextureStageState(0, TextureStageState::ColorOp, kTopSelectArg1);
    GfxSprite sprite(&device);
    sprite.begin(kSpriteAlphaBlend);
    EXPECT_EQ(device.getRenderState(RenderState::AlphaBlendEnable), 1u);
    EXPECT_EQ(device.getRenderState(RenderState::ZEnable), 0u);
    sprite.draw(nullptr, nullptr, nullptr, nullptr, 0xFFFFFFFF);
    sprite.end();
    EXPECT_EQ(device.getRenderState(RenderState::AlphaBlendEnable), 0u);
    EXPECT_EQ(device.getRenderState(RenderState::ZEnable), 1u);
    EXPECT_EQ(device.getTextureStageState(0, TextureStageState::ColorOp), uint32_t(kTopSelectArg1));
    // Without saving, the sprite's states stay.
    sprite.begin(kSpriteAlphaBlend | kSpriteDoNotSaveState);
    sprite.end();
    EXPECT_EQ(device.getRenderState(RenderState::AlphaBlendEnable), 1u);
    EXPECT_EQ(sprite.end(), kInvalidCall);
}

#include "platform/gfx/NullDevice.h"

#include "platform/gfx/ImageDecoder.h"

#include <gtest/gtest.h>

using namespace platform::gfx;

namespace {

NullDevice makeDevice()
{
    PresentParameters p;
    p.backBufferWidth = 0;
    return NullDevice(p, [](uint32_t& w, uint32_t& h) { w = 320, h = 200; });
}

TEST(NullDevice, RecordsAFrameAndTakesTheWindowSize)
{
    NullDevice d = makeDevice();
    EXPECT_EQ(d.presentParameters().backBufferWidth, 320u);
    EXPECT_EQ(d.getViewport().height, 200u);
    MeshPtr box = GfxMesh::createBox(1, 1, 1);
    d.clear(7, 0xFF323232, 1.0f, 0);
    ASSERT_EQ(d.beginScene(), kOk);
    EXPECT_EQ(d.beginScene(), kInvalidCall); // no nesting
    d.drawSubset(*box, 0);
    GfxVertex quad[4];
    d.drawPrimitiveUP(PrimitiveType::TriangleFan, quad, 4, true);
    d.endScene();
    d.present();
    const std::vector<std::string> expected = {"clear 7 ff323232", "beginScene", "drawSubset 0",
                                               "drawPrimitiveUP 6 4", "endScene", "present"};
    EXPECT_EQ(d.record(), expected);
}

TEST(NullDevice, LossAndResetSequence)
{
    NullDevice d = makeDevice();
    d.setRenderState(RenderState::Ambient, 0xFFFFFFFF);
    d.loseDevice();
    EXPECT_EQ(d.present(), kDeviceLost);
    EXPECT_EQ(d.testCooperativeLevel(), kDeviceLost);
    PresentParameters p = d.presentParameters();
    EXPECT_EQ(d.reset(p), kDeviceLost);
    d.allowReset();
    EXPECT_EQ(d.testCooperativeLevel(), kDeviceNotReset);
    p.backBufferWidth = p.backBufferHeight = 0;
    EXPECT_EQ(d.reset(p), kOk);
    EXPECT_EQ(d.testCooperativeLevel(), kOk);
    EXPECT_EQ(d.present(), kOk);
    EXPECT_EQ(d.getRenderState(RenderState::Ambient), 0u); // a reset drops the states
    EXPECT_EQ(d.resetCount(), 1u);
}

TEST(NullDevice, KeepsWhetherItIsComposedWithAlpha)
{
    PresentParameters p;
    p.composeWithAlpha = true;
    NullDevice d(p);
    EXPECT_TRUE(d.presentParameters().composeWithAlpha);
    PresentParameters again = d.presentParameters();
    ASSERT_EQ(d.reset(again), kOk);
    EXPECT_TRUE(d.presentParameters().composeWithAlpha);
    again.composeWithAlpha = false;
    ASSERT_EQ(d.reset(again), kOk);
    EXPECT_FALSE(d.presentParameters().composeWithAlpha);
}

TEST(NullDevice, FailedResetIsAFailure)
{
    NullDevice d = makeDevice();
    d.setResetFailure(kDriverInternalError);
    PresentParameters p = d.presentParameters();
    EXPECT_EQ(d.reset(p), kDriverInternalError);
    EXPECT_FALSE(succeeded(d.reset(p)));
}

TEST(NullDevice, StateBlocksRestoreStatesAndReportFailure)
{
    NullDevice d = makeDevice();
    std::unique_ptr<IGfxStateBlock> block;
    ASSERT_EQ(d.createStateBlock(StateBlockType::All, block), kOk);
    ASSERT_TRUE(block);
    d.setRenderState(RenderState::AlphaBlendEnable, 1);
    d.setTransform(TransformKind::World, Matrix{{{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 1}}});
    block->apply();
    EXPECT_EQ(d.getRenderState(RenderState::AlphaBlendEnable), 0u);
    EXPECT_FLOAT_EQ(d.getTransform(TransformKind::World).m[0][0], 1.0f);

    d.setStateBlockFailure(kOutOfVideoMemory);
    EXPECT_EQ(d.createStateBlock(StateBlockType::All, block), kOutOfVideoMemory);
    EXPECT_FALSE(block);
}

TEST(NullDevice, TexturesReportTheirImage)
{
    NullDevice d = makeDevice();
    const uint32_t px[8] = {};
    std::vector<uint8_t> dds = encodeDds(4, 2, px);
    TexturePtr tex;
    ImageInfo info;
    ASSERT_EQ(d.createTextureFromMemory(dds.data(), dds.size(), tex, &info), kOk);
    EXPECT_EQ(tex->width(), 4u);
    EXPECT_EQ(info.height, 2u);
    EXPECT_EQ(info.fileFormat, ImageFileFormat::Dds);
    EXPECT_EQ(d.createTextureFromMemory(dds.data(), 20, tex, &info), kInvalidData);
    EXPECT_FALSE(tex);
}

}

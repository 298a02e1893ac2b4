/*
 * Drives a device that logs calls and keeps state, to check the contract that callers of a
 * graphics device rely on. The tests cover three areas: the log and size of a frame, the order of
 * loss, permission and reset, and state blocks that snapshot values and put them back. For the
 * blocks, a table of probes changes one state at a time and says which block types must restore
 * it. Devices are built afresh for each test or probe, so no state carries over.
 */
#include "platform/gfx/NullDevice.h"

#include "platform/gfx/GfxMath.h"
#include "platform/gfx/ImageDecoder.h"

#include <gtest/gtest.h>

#include <functional>

using namespace platform::gfx;

namespace {

NullDevice makeDevice()
{
    PresentParameters p;
    // A width of 0 makes the device ask the callback for its size. The callback's 320 and 200
    // differ, so swapped dimensions would show.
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
    // The refused second beginScene leaves no entry. A drawPrimitiveUP entry holds the number of
    // the primitive type and then the vertex count, and the clear colour is written in
    // hexadecimal.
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
    // Reset is refused while the device is still lost. Only after allowReset does the device
    // report kDeviceNotReset, the state in which a reset can succeed.
    EXPECT_EQ(d.reset(p), kDeviceLost);
    d.allowReset();
    EXPECT_EQ(d.testCooperativeLevel(), kDeviceNotReset);
    // The copied parameters already hold the old size; zeros ask for the window's size again.
    p.backBufferWidth = p.backBufferHeight = 0;
    EXPECT_EQ(d.reset(p), kOk);
    EXPECT_EQ(d.testCooperativeLevel(), kOk);
    EXPECT_EQ(d.present(), kOk);
    EXPECT_EQ(d.getRenderState(RenderState::Ambient), 0u); // a reset drops the states
    // Only the successful reset counts, not the one refused while the device was lost.
    EXPECT_EQ(d.resetCount(), 1u);
}

TEST(NullDevice, KeepsWhetherItIsComposedWithAlpha)
{
    PresentParameters p;
    p.composeWithAlpha = true;
    NullDevice d(p);
    EXPECT_TRUE(d.presentParameters().composeWithAlpha);
    PresentParameters again = d.presentParameters();
    // A reset is also allowed on a device that was never lost. This one passes the device's own
    // parameters back, so the flag has to survive the round trip before it is switched off below.
    ASSERT_EQ(d.reset(again), kOk);
    EXPECT_TRUE(d.presentParameters().composeWithAlpha);
    again.composeWithAlpha = false;
    ASSERT_EQ(d.reset(again), kOk);
    EXPECT_FALSE(d.presentParameters().composeWithAlpha);
}

TEST(NullDevice, FailedResetIsAFailure)
{
    NullDevice d = makeDevice();
    // The failure stays in force until changed: both resets below must fail, not just the first.
    d.setResetFailure(kDriverInternalError);
    PresentParameters p = d.presentParameters();
    EXPECT_EQ(d.reset(p), kDriverInternalError);
    EXPECT_FALSE(succeeded(d.reset(p)));
}

TEST(NullDevice, StateBlocksRestoreStatesAndReportFailure)
{
    NullDevice d = makeDevice();
    std::unique_ptr<IGfxStateBlock> block;
    // The block takes its values when it is created, so the changes made after this line are the
    // ones that apply has to undo.
    ASSERT_EQ(d.createStateBlock(StateBlockType::All, block), kOk);
    ASSERT_TRUE(block);
    d.setRenderState(RenderState::AlphaBlendEnable, 1);
    d.setTransform(TransformKind::World, Matrix{{{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 1}}});
    block->apply();
    EXPECT_EQ(d.getRenderState(RenderState::AlphaBlendEnable), 0u);
    EXPECT_FLOAT_EQ(d.getTransform(TransformKind::World).m[0][0], 1.0f);

    d.setStateBlockFailure(kOutOfVideoMemory);
    EXPECT_EQ(d.createStateBlock(StateBlockType::All, block), kOutOfVideoMemory);
    // The pointer still held the earlier block before this call, so a failed creation has to clear
    // it.
    EXPECT_FALSE(block);
}

// One state changed after a block was made: which block types put it back.
struct StateProbe {
    const char* name;
    std::function<void(NullDevice&)> change;
    // Must be false on a fresh device and true after the change; otherwise a probe could pass
    // without testing anything. The test asserts both.
    std::function<bool(const NullDevice&)> isChanged;
    // The expected result for each block type: true where applying the block undoes the change.
    bool byAll, byPixel, byVertex;
};

std::vector<StateProbe> stateProbes()
{
    // Returns the change and its check as a pair built from the same state and value, so the two
    // cannot drift apart. The lambdas capture by copy because they are used long after this call
    // has returned.
    auto renderState = [](RenderState rs, uint32_t value) {
        return std::make_pair([=](NullDevice& d) { d.setRenderState(rs, value); },
                              [=](const NullDevice& d) { return d.getRenderState(rs) == value; });
    };
    std::vector<StateProbe> probes;
    auto add = [&](const char* name, auto pair, bool all, bool pixel, bool vertex) {
        probes.push_back({name, pair.first, pair.second, all, pixel, vertex});
    };
    // Each value has to differ from the device's default, or the change could not be detected. The
    // three flags stand for the all, pixel and vertex blocks, in that order.
    add("alpha blending", renderState(RenderState::AlphaBlendEnable, 1), true, true, false);
    add("depth function", renderState(RenderState::ZFunc, kCmpAlways), true, true, false);
    add("alpha test reference", renderState(RenderState::AlphaRef, 0x80), true, true, false);
    add("cull mode", renderState(RenderState::CullMode, kCullNone), true, false, true);
    add("lighting", renderState(RenderState::Lighting, 0), true, false, true);
    add("ambient", renderState(RenderState::Ambient, 0xFF102030), true, false, true);
    add("fog", renderState(RenderState::FogEnable, 1), true, false, true);
    add("colour operation of stage 1",
        std::make_pair([](NullDevice& d) { d.setTextureStageState(1, TextureStageState::ColorOp, kTopSelectArg1); },
                       [](const NullDevice& d) {
                           return d.getTextureStageState(1, TextureStageState::ColorOp) == kTopSelectArg1;
                       }),
        true, true, false);
    // The only probe that both the pixel and the vertex block restore.
    add("texture coordinate index of stage 0",
        std::make_pair([](NullDevice& d) { d.setTextureStageState(0, TextureStageState::TexCoordIndex, 1); },
                       [](const NullDevice& d) { return d.getTextureStageState(0, TextureStageState::TexCoordIndex) == 1; }),
        true, true, true);
    add("minifying filter of sampler 2",
        std::make_pair([](NullDevice& d) { d.setSamplerState(2, SamplerState::MinFilter, kFilterLinear); },
                       [](const NullDevice& d) { return d.getSamplerState(2, SamplerState::MinFilter) == kFilterLinear; }),
        true, true, false);
    add("a light turned on",
        std::make_pair([](NullDevice& d) { d.lightEnable(1, true); },
                       [](const NullDevice& d) { return d.state().lightOn[1]; }),
        true, false, true);
    add("a light's range",
        std::make_pair(
            [](NullDevice& d) {
                Light l;
                l.type = LightType::Point;
                l.range = 7;
                d.setLight(0, l);
            },
            [](const NullDevice& d) { return d.state().lights[0].range == 7; }),
        true, false, true);
    // From here on the probes belong to neither the pixel nor the vertex block; only a block of
    // type All brings them back.
    add("texture of stage 0",
        std::make_pair(
            [](NullDevice& d) {
                const uint32_t px[1] = {0xFFFFFFFF};
                TexturePtr tex;
                d.createTexture(1, 1, px, tex);
                d.setTexture(0, tex);
            },
            [](const NullDevice& d) { return d.getTexture(0) != nullptr; }),
        true, false, false);
    add("world transform",
        std::make_pair([](NullDevice& d) { d.setTransform(TransformKind::World, matrixScaling(2, 2, 2)); },
                       [](const NullDevice& d) { return d.getTransform(TransformKind::World).m[0][0] == 2; }),
        true, false, false);
    add("viewport",
        std::make_pair([](NullDevice& d) { d.setViewport({5, 5, 10, 10, 0, 1}); },
                       [](const NullDevice& d) { return d.getViewport().x == 5; }),
        true, false, false);
    add("material",
        std::make_pair(
            [](NullDevice& d) {
                Material m;
                m.power = 8;
                d.setMaterial(m);
            },
            [](const NullDevice& d) { return d.getMaterial().power == 8; }),
        true, false, false);
    return probes;
}

TEST(NullDevice, EachStateBlockTypeRestoresItsOwnStates)
{
    const struct {
        const char* name;
        StateBlockType type;
        // Points at the flag of StateProbe that holds the expectation for this block type, so one
        // loop serves all three types.
        bool StateProbe::*restores;
    } types[] = {
        {"all", StateBlockType::All, &StateProbe::byAll},
        {"pixel", StateBlockType::PixelState, &StateProbe::byPixel},
        {"vertex", StateBlockType::VertexState, &StateProbe::byVertex},
    };
    for (const auto& t : types)
        for (const StateProbe& p : stateProbes()) {
            SCOPED_TRACE(std::string(t.name) + " block, " + p.name);
            // A new device for each pair of block type and probe keeps an earlier change from
            // hiding or faking a result.
            NullDevice d = makeDevice();
            std::unique_ptr<IGfxStateBlock> block;
            ASSERT_EQ(d.createStateBlock(t.type, block), kOk);
            ASSERT_FALSE(p.isChanged(d));
            p.change(d);
            ASSERT_TRUE(p.isChanged(d));
            ASSERT_EQ(block->apply(), kOk);
            // The change must survive exactly when the block does not cover the state. For the
            // cull mode and a pixel block, byPixel is false, so the probe must still read as
            // changed.
            EXPECT_EQ(p.isChanged(d), !(p.*t.restores));
        }
}

TEST(NullDevice, StateBlockCaptureTakesTheCurrentValues)
{
    NullDevice d = makeDevice();
    std::unique_ptr<IGfxStateBlock> block;
    ASSERT_EQ(d.createStateBlock(StateBlockType::PixelState, block), kOk);
    d.setRenderState(RenderState::SrcBlend, kBlendSrcAlpha);
    d.setRenderState(RenderState::Lighting, 0);
    // Capture replaces the values taken at creation: the source blend is now kBlendSrcAlpha, and
    // that is what apply must bring back over the later kBlendDestColor. Lighting is 0 at this
    // moment and 1 when the block is applied, so a block that wrongly held it would turn it back
    // to 0.
    ASSERT_EQ(block->capture(), kOk);
    d.setRenderState(RenderState::SrcBlend, kBlendDestColor);
    d.setRenderState(RenderState::Lighting, 1);
    block->apply();
    EXPECT_EQ(d.getRenderState(RenderState::SrcBlend), kBlendSrcAlpha);
    EXPECT_EQ(d.getRenderState(RenderState::Lighting), 1u); // not a pixel state: left as it is
}

TEST(NullDevice, StateBlockOfAnUnknownTypeIsRefused)
{
    NullDevice d = makeDevice();
    std::unique_ptr<IGfxStateBlock> block;
    // The casts produce values that the device has to reject with an error, leaving the pointer
    // null instead of handing out an empty block.
    EXPECT_EQ(d.createStateBlock(static_cast<StateBlockType>(0), block), kInvalidCall);
    EXPECT_FALSE(block);
    EXPECT_EQ(d.createStateBlock(static_cast<StateBlockType>(4), block), kInvalidCall);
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
    // 20 bytes end inside the 128-byte header. The texture pointer still holds the image loaded
    // above, and the failed call must clear it.
    EXPECT_EQ(d.createTextureFromMemory(dds.data(), 20, tex, &info), kInvalidData);
    EXPECT_FALSE(tex);
}

}

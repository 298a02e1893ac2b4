// Composition of the OpenGL devices of one window (Xvfb and Mesa): frames in
// the window tree's z-order, a frame made with composeWithAlpha laid over what
// lies beneath by its coverage, and the GL states left as they were found.

#include "platform/gfx/DeviceFactory.h"
#include "platform/gfx/GlxSubBuffer.h"
#include "platform/gfx/WindowPresent.h"
#include "platform/window/Window.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>

using namespace platform::gfx;
using namespace platform::window;

namespace {

constexpr Color kBlue = 0xFF204060, kGreen = 0xFF30A040;
constexpr Color kHalfRed = 0x80FF0000; // drawn with source-alpha blending

// A pixel a case of a table checks, and the colour it must show.
struct PixelCase {
    const char* name;
    int32_t x, y;
    uint32_t expected;
};

bool near(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift : {0, 8, 16, 24})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

// The half-transparent red square laid over an opaque colour.
uint32_t overHalfRed(Color below)
{
    uint32_t out = 0x80 << 16;
    for (int shift : {0, 8, 16})
        out += (((below >> shift) & 0xFF) * 127 / 255) << shift;
    return out;
}

// The GL states composition touches.
struct GlStates {
    GLint program = 0, vao = 0, activeTexture = 0, texture0 = 0;
    GLint srcRgb = 0, dstRgb = 0, srcAlpha = 0, dstAlpha = 0, equationRgb = 0, equationAlpha = 0;
    GLint polygonMode[2] = {};
    GLboolean blend = 0, depthTest = 0, cullFace = 0, stencilTest = 0;

    static GlStates read()
    {
        GlStates s;
        glGetIntegerv(GL_CURRENT_PROGRAM, &s.program);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &s.vao);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &s.activeTexture);
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.texture0);
        glActiveTexture(static_cast<GLenum>(s.activeTexture));
        glGetIntegerv(GL_BLEND_SRC_RGB, &s.srcRgb);
        glGetIntegerv(GL_BLEND_DST_RGB, &s.dstRgb);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &s.srcAlpha);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &s.dstAlpha);
        glGetIntegerv(GL_BLEND_EQUATION_RGB, &s.equationRgb);
        glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &s.equationAlpha);
        glGetIntegerv(GL_POLYGON_MODE, s.polygonMode);
        s.blend = glIsEnabled(GL_BLEND);
        s.depthTest = glIsEnabled(GL_DEPTH_TEST);
        s.cullFace = glIsEnabled(GL_CULL_FACE);
        s.stencilTest = glIsEnabled(GL_STENCIL_TEST);
        return s;
    }
    std::array<GLint, 15> values() const
    {
        return {program, vao, activeTexture, texture0, srcRgb, dstRgb, srcAlpha, dstAlpha, equationRgb,
                equationAlpha, polygonMode[0], blend, depthTest, cullFace, stencilTest};
    }
};

class ComposeTest : public testing::Test {
protected:
    void SetUp() override
    {
        setBackend(Backend::OpenGL);
        ASSERT_TRUE(m_top.createTopLevel("compose", {0, 0, 320, 240})) << "no GL 3.3 window";
        keepComposedFrames(true);
    }
    void TearDown() override
    {
        keepComposedFrames(false);
        m_devices.clear();
        m_top.destroy();
    }

    DevicePtr makeDevice(Window& window, bool withAlpha)
    {
        PresentParameters params;
        params.backBufferWidth = params.backBufferHeight = 0;
        params.composeWithAlpha = withAlpha;
        DevicePtr device;
        EXPECT_EQ(createDevice(window, params, device), kOk);
        EXPECT_EQ(params.composeWithAlpha, withAlpha);
        if (device)
            m_devices.push_back(device);
        return device;
    }
    // A frame: clear, and for the alpha device a half-transparent red square
    // at (10, 10)-(50, 50) of its own pixels.
    static void drawFrame(IGfxDevice& device, Color clearColour, bool square)
    {
        device.clear(kClearTarget | kClearZBuffer, clearColour, 1.0f, 0);
        ASSERT_EQ(device.beginScene(), kOk);
        if (square) {
            device.setRenderState(RenderState::AlphaBlendEnable, 1);
            device.setRenderState(RenderState::SrcBlend, kBlendSrcAlpha);
            device.setRenderState(RenderState::DestBlend, kBlendInvSrcAlpha);
            GfxVertex quad[4];
            const float corners[4][2] = {{10, 10}, {50, 10}, {10, 50}, {50, 50}};
            for (int i = 0; i < 4; ++i)
                quad[i] = {{corners[i][0], corners[i][1], 0.5f}, kHalfRed, {}};
            ASSERT_EQ(device.drawPrimitiveUP(PrimitiveType::TriangleStrip, quad, 4, true), kOk);
        }
        device.endScene();
    }
    uint32_t composedAt(int32_t x, int32_t y)
    {
        std::vector<uint32_t> px;
        uint32_t w = 0, h = 0;
        EXPECT_TRUE(composedFrame(m_top, px, w, h));
        return px.empty() ? 0 : px[size_t(y) * w + size_t(x)] & 0xFFFFFF;
    }

    Window m_top;
    std::vector<DevicePtr> m_devices;
};

TEST_F(ComposeTest, AnAlphaFrameLiesOverTheWindowsBeneathInZOrder)
{
    // Two siblings over the whole window; the effect is a child of the upper
    // one. The effect's device is made first and the lower sibling's last.
    Window upper, lower, effect;
    ASSERT_TRUE(lower.createChild(m_top, {0, 0, 320, 240}));
    ASSERT_TRUE(upper.createChild(m_top, {100, 0, 320, 240}));
    ASSERT_TRUE(effect.createChild(upper, {-60, 40, 60, 160})); // 120 x 120, left half over the lower view
    DevicePtr effectDevice = makeDevice(effect, true);
    DevicePtr upperDevice = makeDevice(upper, false);
    DevicePtr lowerDevice = makeDevice(lower, false);
    ASSERT_TRUE(effectDevice && upperDevice && lowerDevice);
    EXPECT_TRUE(effectDevice->presentParameters().composeWithAlpha);
    EXPECT_FALSE(lowerDevice->presentParameters().composeWithAlpha);
    drawFrame(*lowerDevice, kBlue, false);
    drawFrame(*upperDevice, kGreen, false);
    drawFrame(*effectDevice, 0x00000000, true);

    // The alpha channel holds the square's coverage, its colour premultiplied.
    std::vector<uint32_t> frame;
    uint32_t fw = 0, fh = 0;
    ASSERT_EQ(effectDevice->readBackBuffer(frame, fw, fh), kOk);
    ASSERT_EQ(fw, 120u);
    EXPECT_TRUE(near(frame[30 * fw + 30], 0x80800000, 1)) << std::hex << frame[30 * fw + 30];
    EXPECT_EQ(frame[5 * fw + 5], 0u);

    struct Row {
        const char* name;
        bool hideUpper;
        int32_t x, y;
        uint32_t expected;
    } rows[] = {
        {"the effect's clear part over the lower view", false, 45, 45, kBlue & 0xFFFFFF},
        {"the effect's clear part over its parent", false, 150, 45, kGreen & 0xFFFFFF},
        {"the square over the lower view", false, 75, 75, overHalfRed(kBlue)},
        {"the parent alone", false, 200, 100, kGreen & 0xFFFFFF},
        {"a hidden parent hides the effect", true, 75, 75, kBlue & 0xFFFFFF},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        upper.showWindow(r.hideUpper ? ShowState::Hidden : ShowState::Normal);
        ASSERT_EQ(effectDevice->present(), kOk);
        EXPECT_TRUE(near(composedAt(r.x, r.y), r.expected, 2)) << std::hex << composedAt(r.x, r.y);
    }

    // Raising the lower view puts it over the upper one and the effect.
    upper.showWindow(ShowState::Normal);
    lower.bringToTop();
    ASSERT_EQ(effectDevice->present(), kOk);
    EXPECT_EQ(composedAt(75, 75), kBlue & 0xFFFFFF);
    EXPECT_EQ(composedAt(200, 100), kBlue & 0xFFFFFF);
    effect.destroy();
    upper.destroy();
    lower.destroy();
}

TEST_F(ComposeTest, ComposingWithAlphaLeavesTheGlStatesAsFound)
{
    Window below, effect;
    ASSERT_TRUE(below.createChild(m_top, {0, 0, 320, 240}));
    ASSERT_TRUE(effect.createChild(m_top, {20, 20, 140, 140}));
    DevicePtr belowDevice = makeDevice(below, false);
    DevicePtr effectDevice = makeDevice(effect, true);
    ASSERT_TRUE(belowDevice && effectDevice);
    drawFrame(*belowDevice, kBlue, false);
    drawFrame(*effectDevice, 0x00000000, true);

    // Unusual states that would spoil the composition if it relied on them.
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glActiveTexture(GL_TEXTURE2);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_DST_COLOR, GL_ZERO, GL_ONE, GL_ONE);
    glBlendEquation(GL_FUNC_REVERSE_SUBTRACT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glUseProgram(0);
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    GlStates before = GlStates::read();

    ASSERT_EQ(effectDevice->present(), kOk);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(GlStates::read().values(), before.values());
    EXPECT_TRUE(near(composedAt(50, 50), overHalfRed(kBlue), 2)) << std::hex << composedAt(50, 50);

    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glBlendEquation(GL_FUNC_ADD);
    glDisable(GL_CULL_FACE);
    glDeleteTextures(1, &texture);
    effect.destroy();
    below.destroy();
}


// A view with a redraw hook that is the opaque bottom layer of its window is
// drawn straight into the window, with the layers above composed over it. Its
// own buffer gets the frame only when something needs it there: a present
// of another layer, or a read-back; then the hook draws the same frame again,
// once. A view drawn straight whose frame is still open when another layer
// presents is composed from what it drew so far. The hook covers only the
// frame drawn after it was set.
TEST_F(ComposeTest, AViewDrawnStraightIsDrawnAgainOnlyWhenItsFrameIsNeeded)
{
    Window view, effect;
    ASSERT_TRUE(view.createChild(m_top, m_top.clientRect()));
    ASSERT_TRUE(effect.createChild(m_top, {20, 20, 140, 140}));
    effect.showWindow(ShowState::Hidden);
    DevicePtr viewDevice = makeDevice(view, false);
    DevicePtr effectDevice = makeDevice(effect, true);
    ASSERT_TRUE(viewDevice && effectDevice);
    Color shown = kGreen;
    int redraws = 0;
    auto hook = [&] {
        ++redraws;
        drawFrame(*viewDevice, shown, false);
    };
    auto viewPixel = [&](int32_t x, int32_t y) {
        std::vector<uint32_t> px;
        uint32_t w = 0, h = 0;
        EXPECT_EQ(viewDevice->readBackBuffer(px, w, h), kOk);
        return px.empty() ? 0 : px[size_t(y) * w + size_t(x)] & 0xFFFFFF;
    };
    auto showFrame = [&](Color colour) {
        shown = colour;
        viewDevice->setRedrawHook(hook);
        drawFrame(*viewDevice, colour, false);
        ASSERT_EQ(viewDevice->present(), kOk);
    };

    // Alone: on screen without a redraw; a read-back draws it once more.
    showFrame(kGreen);
    EXPECT_EQ(composedAt(200, 200), kGreen & 0xFFFFFF);
    EXPECT_EQ(redraws, 0);
    EXPECT_EQ(viewPixel(200, 200), kGreen & 0xFFFFFF);
    EXPECT_EQ(viewPixel(10, 10), kGreen & 0xFFFFFF);
    EXPECT_EQ(redraws, 1);
    showFrame(kBlue);
    EXPECT_EQ(composedAt(200, 200), kBlue & 0xFFFFFF);
    EXPECT_EQ(redraws, 1);

    // The effect appears and presents twice; the view is drawn again once.
    effect.showWindow(ShowState::Normal);
    for (int i = 0; i < 2; ++i) {
        drawFrame(*effectDevice, 0x00000000, true);
        ASSERT_EQ(effectDevice->present(), kOk);
        EXPECT_TRUE(near(composedAt(50, 50), overHalfRed(kBlue), 2)) << std::hex << composedAt(50, 50);
        EXPECT_EQ(composedAt(200, 200), kBlue & 0xFFFFFF);
        EXPECT_EQ(composedAt(25, 25), kBlue & 0xFFFFFF);
    }
    EXPECT_EQ(redraws, 2);

    // The view draws straight again, under the effect, with no redraw.
    showFrame(kGreen);
    EXPECT_TRUE(near(composedAt(50, 50), overHalfRed(kGreen), 2)) << std::hex << composedAt(50, 50);
    EXPECT_EQ(composedAt(200, 200), kGreen & 0xFFFFFF);
    EXPECT_EQ(redraws, 2);

    // The effect presents while the view's frame is open: what the view drew
    // shows, and its present then finishes that frame.
    shown = kBlue;
    viewDevice->setRedrawHook(hook);
    drawFrame(*viewDevice, kBlue, false);
    ASSERT_EQ(effectDevice->present(), kOk);
    EXPECT_TRUE(near(composedAt(50, 50), overHalfRed(kBlue), 2)) << std::hex << composedAt(50, 50);
    EXPECT_EQ(composedAt(200, 200), kBlue & 0xFFFFFF);
    ASSERT_EQ(viewDevice->present(), kOk);
    EXPECT_EQ(composedAt(200, 200), kBlue & 0xFFFFFF);
    EXPECT_EQ(viewPixel(200, 200), kBlue & 0xFFFFFF);
    EXPECT_EQ(redraws, 2);

    // Once smaller than the window it is composed from its own buffer.
    effect.showWindow(ShowState::Hidden);
    view.moveWindow({0, 0, 200, 200});
    PresentParameters params;
    params.backBufferWidth = params.backBufferHeight = 0;
    ASSERT_EQ(viewDevice->reset(params), kOk);
    showFrame(kGreen);
    EXPECT_EQ(composedAt(100, 100), kGreen & 0xFFFFFF);
    EXPECT_EQ(composedAt(250, 220), kWindowBackground & 0xFFFFFF);
    EXPECT_EQ(viewPixel(100, 100), kGreen & 0xFFFFFF);
    EXPECT_EQ(redraws, 2);

    // Full size again, a frame drawn without the hook set for it is kept by
    // the device: read back as drawn, with no redraw.
    view.moveWindow(m_top.clientRect());
    params.backBufferWidth = params.backBufferHeight = 0;
    ASSERT_EQ(viewDevice->reset(params), kOk);
    showFrame(kGreen);
    drawFrame(*viewDevice, kBlue, false);
    ASSERT_EQ(viewDevice->present(), kOk);
    EXPECT_EQ(composedAt(200, 200), kBlue & 0xFFFFFF);
    EXPECT_EQ(viewPixel(200, 200), kBlue & 0xFFFFFF);
    EXPECT_EQ(redraws, 2);
    viewDevice->setRedrawHook({});
    effect.destroy();
    view.destroy();
}

// A frame drawn only in an area, straight into the window: only that
// rectangle is composed again and shown, the rest of the window keeps the
// last frame, and the alpha layer above is laid once, not twice, over it.
TEST_F(ComposeTest, APartialFrameIsComposedAndShownInItsAreaOnly)
{
    auto* sdl = static_cast<SDL_Window*>(m_top.nativeWindow());
    if (!canCopySubBuffer(sdl))
        GTEST_SKIP() << "the display shows no part of a back buffer without a swap";
    Window view, effect;
    ASSERT_TRUE(view.createChild(m_top, m_top.clientRect()));
    ASSERT_TRUE(effect.createChild(m_top, {100, 60, 220, 180})); // the square at (110, 70)-(150, 110)
    DevicePtr viewDevice = makeDevice(view, false);
    DevicePtr effectDevice = makeDevice(effect, true);
    ASSERT_TRUE(viewDevice && effectDevice);
    int redraws = 0;
    Color shown = kBlue;
    auto hook = [&] {
        ++redraws;
        drawFrame(*viewDevice, shown, false);
    };
    drawFrame(*effectDevice, 0x00000000, true);
    // The first present at the window's size swaps; the second keeps its frame.
    for (int i = 0; i < 2; ++i) {
        viewDevice->setRedrawHook(hook);
        drawFrame(*viewDevice, kBlue, false);
        ASSERT_EQ(viewDevice->present(), kOk);
    }

    // The next frame is green, drawn only in (100, 80)-(200, 160).
    shown = kGreen;
    const Rect area{100, 80, 200, 160};
    viewDevice->setRedrawHook(hook);
    viewDevice->setFrameArea(&area);
    drawFrame(*viewDevice, kGreen, false);
    ASSERT_EQ(viewDevice->present(), kOk);
    const PixelCase rows[] = {
        {"outside the area", 50, 50, kBlue & 0xFFFFFF},
        {"the square outside the area", 120, 75, overHalfRed(kBlue)},
        {"the square inside the area", 120, 95, overHalfRed(kGreen)},
        {"inside the area", 180, 120, kGreen & 0xFFFFFF},
        {"below the area", 180, 200, kBlue & 0xFFFFFF},
    };
    for (const PixelCase& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_TRUE(near(composedAt(r.x, r.y), r.expected, 2)) << std::hex << composedAt(r.x, r.y);
    }
    EXPECT_EQ(redraws, 0);

    // A read-back still has the whole green frame, drawn again through the hook.
    std::vector<uint32_t> px;
    uint32_t w = 0, h = 0;
    ASSERT_EQ(viewDevice->readBackBuffer(px, w, h), kOk);
    EXPECT_EQ(px[50 * w + 50] & 0xFFFFFF, kGreen & 0xFFFFFF);
    EXPECT_EQ(redraws, 1);
    viewDevice->setRedrawHook({});
    effect.destroy();
    view.destroy();
}

}

namespace {

// A layer over a view drawn straight presents alone: only its rectangle is
// composed again, from the copy of the view's frame under the layers, with no
// redraw of the view; the window then shows exactly what a full composition
// of the same frames shows.
class LonePresentTest : public ComposeTest {
protected:
    std::vector<uint32_t> shown()
    {
        std::vector<uint32_t> px;
        uint32_t w = 0, h = 0;
        EXPECT_TRUE(composedFrame(m_top, px, w, h));
        return px;
    }
    // The window as a full composition of the frames shows it.
    std::vector<uint32_t> composedWhole()
    {
        EXPECT_EQ(presentWindow(m_top), kOk);
        return shown();
    }
    // Pixels that differ between two pictures of the window, within area.
    static size_t differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b,
                            const Rect& area = {0, 0, 320, 240})
    {
        if (a.size() != b.size())
            return std::max(a.size(), b.size());
        size_t n = 0;
        for (int32_t y = area.top; y < area.bottom; ++y)
            for (int32_t x = area.left; x < area.right; ++x) {
                const size_t i = size_t(y) * 320 + size_t(x);
                n += (a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF);
            }
        return n;
    }

    // The view over the whole window, below an effect composed with alpha
    // (its frame: the half-transparent square) at effectRect and an opaque
    // green panel, both shown.
    void makeLayers(const WindowRect& effectRect)
    {
        ASSERT_TRUE(view.createChild(m_top, m_top.clientRect()));
        ASSERT_TRUE(effect.createChild(m_top, effectRect));
        ASSERT_TRUE(panel.createChild(m_top, {250, 10, 310, 150}));
        viewDevice = makeDevice(view, false);
        effectDevice = makeDevice(effect, true);
        panelDevice = makeDevice(panel, false);
        ASSERT_TRUE(viewDevice && effectDevice && panelDevice);
        drawFrame(*effectDevice, 0x00000000, true);
        drawFrame(*panelDevice, kGreen, false);
        ASSERT_EQ(panelDevice->present(), kOk);
    }
    void TearDown() override
    {
        if (viewDevice)
            viewDevice->setRedrawHook({});
        panel.destroy();
        effect.destroy();
        view.destroy();
        viewDevice = effectDevice = panelDevice = nullptr;
        ComposeTest::TearDown();
    }

    Window view, effect, panel;
    DevicePtr viewDevice, effectDevice, panelDevice;
};

// A view drawn straight draws and shows no strip of its area that an opaque
// layer above covers (a blinking marker reaching under a panel): the window
// keeps that layer there. A layer composed with alpha shows what lies under
// it, so its part stays in.
TEST_F(LonePresentTest, APartialFrameLeavesOutStripsUnderOpaqueLayers)
{
    auto* sdl = static_cast<SDL_Window*>(m_top.nativeWindow());
    if (!canCopySubBuffer(sdl))
        GTEST_SKIP() << "the display shows no part of a back buffer without a swap";
    makeLayers({100, 10, 220, 160}); // its square at (110, 20)-(150, 60)
    if (HasFatalFailure())
        return;
    Color viewColour = kBlue;
    auto drawView = [&](const Rect* area) {
        viewDevice->setRedrawHook([&] { drawFrame(*viewDevice, viewColour, false); });
        viewDevice->setFrameArea(area);
        drawFrame(*viewDevice, viewColour, false);
        ASSERT_EQ(viewDevice->present(), kOk);
    };
    drawView(nullptr); // swaps: the first present at the window's size
    drawView(nullptr); // keeps its frame

    // The area reaches 10 pixels under the panel and 20 under the effect,
    // across their whole height.
    viewColour = 0xFF806040;
    const Rect area{200, 20, 260, 60};
    drawView(&area);
    const WindowRect expected{200, 20, 250, 60};
    const WindowRect presented = lastPresentedArea(m_top);
    EXPECT_TRUE(presented.left == expected.left && presented.top == expected.top && presented.right == expected.right
                && presented.bottom == expected.bottom)
        << presented.left << "," << presented.top << "," << presented.right << "," << presented.bottom;
    const PixelCase rows[] = {
        {"under the effect's clear part", 205, 50, viewColour & 0xFFFFFF},
        {"between the layers", 245, 50, viewColour & 0xFFFFFF},
        {"under the panel", 255, 50, kGreen & 0xFFFFFF},
        {"outside the area", 190, 50, kBlue & 0xFFFFFF},
    };
    for (const PixelCase& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(shown()[size_t(r.y) * 320 + size_t(r.x)] & 0xFFFFFF, r.expected)
            << std::hex << shown()[size_t(r.y) * 320 + size_t(r.x)];
    }
    // Inside the area the window shows what a full composition shows (which
    // draws the whole view again, in the new colour).
    const std::vector<uint32_t> alone = shown();
    EXPECT_EQ(differing(alone, composedWhole(), area), 0u);
}

TEST_F(LonePresentTest, ALayerPresentingAloneShowsWhatAFullCompositionShows)
{
    auto* sdl = static_cast<SDL_Window*>(m_top.nativeWindow());
    if (!canCopySubBuffer(sdl))
        GTEST_SKIP() << "the display shows no part of a back buffer without a swap";
    makeLayers({100, 40, 220, 160});
    if (HasFatalFailure())
        return;
    Color viewColour = kBlue, barColour = 0xFFC08020;
    int redraws = 0;
    // The view's picture: its colour with a bar of another in the upper part
    // of the effect's rectangle, so that rows copied upside down would show.
    auto drawPicture = [&] {
        drawFrame(*viewDevice, viewColour, false);
        ASSERT_EQ(viewDevice->beginScene(), kOk);
        viewDevice->setRenderState(RenderState::AlphaBlendEnable, 0);
        GfxVertex quad[4];
        const float corners[4][2] = {{110, 44}, {170, 44}, {110, 70}, {170, 70}};
        for (int i = 0; i < 4; ++i)
            quad[i] = {{corners[i][0], corners[i][1], 0.5f}, barColour, {}};
        ASSERT_EQ(viewDevice->drawPrimitiveUP(PrimitiveType::TriangleStrip, quad, 4, true), kOk);
        viewDevice->endScene();
    };
    auto drawView = [&](const Rect* area) {
        viewDevice->setRedrawHook([&] {
            ++redraws;
            drawPicture();
        });
        viewDevice->setFrameArea(area);
        drawPicture();
        ASSERT_EQ(viewDevice->present(), kOk);
    };
    drawView(nullptr); // swaps: the first present at the window's size
    drawView(nullptr); // keeps its frame

    // Each step starts with the view drawn straight (its own buffer stale).
    struct Step {
        const char* name;
        std::function<void()> change; // then the effect presents alone
        bool viewRedrawn;             // the view's frame is drawn again for it
    } steps[] = {
        {"the effect's frame changes", [&] { drawFrame(*effectDevice, 0x00000000, true); }, false},
        {"the effect clears to nothing", [&] { drawFrame(*effectDevice, 0x00000000, false); }, false},
        {"the view drew the area of a new bar",
         [&] {
             barColour = 0xFF7030C0;
             const Rect area{100, 30, 180, 80};
             drawView(&area);
             drawFrame(*effectDevice, 0x00000000, true);
         },
         false},
        {"the effect moved", [&] { effect.moveWindow({20, 30, 140, 150}); }, true},
        {"the panel was hidden",
         [&] {
             panel.showWindow(ShowState::Hidden);
             drawFrame(*effectDevice, 0x00000000, true);
         },
         true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        viewColour = viewColour == kBlue ? kGreen : kBlue;
        drawView(nullptr);
        step.change();
        const int before = redraws;
        ASSERT_EQ(effectDevice->present(), kOk);
        EXPECT_EQ(redraws - before, step.viewRedrawn ? 1 : 0);
        const std::vector<uint32_t> alone = shown();
        EXPECT_EQ(differing(alone, composedWhole()), 0u);
    }
}

}

// A tree of dialogs drawn over its kept layer (Xvfb and Mesa): once the
// layer holds the draws that stayed, a frame from it shows exactly what a
// whole redraw shows, and a change of a draw inside the layer (a panel under
// others, the dialog's background) shows at once, in a whole frame and in a
// frame drawn only in the changed area. The layer is right whichever target
// it was made for and is drawn into: the window (a frame drawn straight) or
// the view's own buffer.

#include "platform/gfx/DeviceFactory.h"
#include "platform/gfx/WindowPresent.h"
#include "platform/window/Window.h"
#include "toolkit/CuD3dView.h"
#include "ui/controls/CuDialog.h"
#include "ui/controls/CuDlgResourceManager.h"
#include "ui/controls/CuKeptLayer.h"
#include "ui/controls/CuPanel.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

using namespace platform::gfx;
using namespace platform::window;

namespace {

constexpr uint32_t kSize = 96;
constexpr uint32_t kBackground = 0xFF204060, kRed = 0xFFC02020, kGreen = 0xFF30A040, kYellow = 0xFFE0D020,
                   kHalfWhite = 0x80FFFFFF;

// A view that draws its dialog over a kept layer, or whole without one.
class LayerView : public CuD3dView {
public:
    bool drawScene() override
    {
        if (useLayer)
            layer.Render(device().get(), {dialog}, 1.0f);
        else
            dialog->OnRender(1.0f);
        return true;
    }
    CuDialog* dialog = nullptr;
    CuKeptLayer layer;
    bool useLayer = true;
};

// A window with the view, a dialog with a background and three panels.
struct Scene {
    Scene()
    {
        setBackend(Backend::OpenGL);
        keepComposedFrames(true);
        if (!top.createTopLevel("kept layer", {0, 0, int32_t(kSize), int32_t(kSize)}))
            return;
        view.dialog = &dialog;
        if (view.create(top, top.clientRect()) == 0 || !view.isDeviceOk())
            return;
        manager.OnD3D9CreateDevice(view.device().get());
        manager.OnD3D9ResetDevice();
        dialog.Init(&manager);
        dialog.SetSize(int32_t(kSize), int32_t(kSize));
        for (auto [index, argb] : {std::pair{1u, kBackground}, {2u, kRed}, {3u, kGreen}, {4u, kYellow}, {5u, kHalfWhite}})
            texture(index, argb);
        dialog.SetBackgroundTexture(1);
        // Red under a half-transparent panel, green beside it.
        dialog.AddPanel(10, 10, 10, 30, 30, 2, 255, &under);
        dialog.AddPanel(11, 50, 10, 30, 30, 3, 255, &beside);
        dialog.AddPanel(12, 20, 20, 50, 50, 5, 255, &over);
        ok = under && beside && over;
    }
    ~Scene()
    {
        manager.OnD3D9LostDevice();
        manager.OnD3D9DestroyDevice();
        view.destroy();
        top.destroy();
        keepComposedFrames(false);
    }
    void texture(uint32_t index, uint32_t argb)
    {
        std::vector<uint32_t> px(16 * 16, argb);
        TexturePtr t;
        view.device().get()->createTexture(16, 16, px.data(), t);
        CuSize size{16, 16};
        dialog.SetTexture(index, t, &size);
    }
    // Frames until the layer holds every draw that stays.
    void settle()
    {
        for (int i = 0; i < 12; ++i) {
            view.invalidate();
            view.render();
        }
    }
    std::vector<uint32_t> screen()
    {
        std::vector<uint32_t> px;
        uint32_t w = 0, h = 0;
        EXPECT_TRUE(composedFrame(top, px, w, h));
        return px;
    }
    // The picture a whole redraw without the layer shows now.
    std::vector<uint32_t> wholeRedraw()
    {
        view.useLayer = false;
        view.invalidate();
        view.render();
        view.useLayer = true;
        return screen();
    }

    bool ok = false;
    Window top;
    LayerView view;
    CuDlgResourceManager manager;
    CuDialog dialog;
    CuPanel *under = nullptr, *beside = nullptr, *over = nullptr;
};

uint32_t at(const std::vector<uint32_t>& px, int x, int y) { return px.at(size_t(y) * kSize + size_t(x)); }

TEST(KeptLayerTest, AFrameFromTheLayerShowsWhatAWholeRedrawShows)
{
    Scene scene;
    ASSERT_TRUE(scene.ok) << "no GL 3.3 window";
    scene.settle();
    ASSERT_EQ(scene.view.layer.KeptCount(), 4u) << "the background and the three panels";
    scene.view.invalidate();
    scene.view.render();
    const std::vector<uint32_t> fromLayer = scene.screen();
    EXPECT_EQ(fromLayer, scene.wholeRedraw());
    EXPECT_EQ(at(fromLayer, 55, 15), kGreen);
    EXPECT_EQ(at(fromLayer, 5, 5), kBackground);
}

TEST(KeptLayerTest, AChangeInsideTheLayerShowsAtOnce)
{
    struct Row {
        const char* name;
        std::function<void(Scene&)> change;
        int x, y;           // a pixel the change shows at
        uint32_t expected; // its colour there
    } rows[] = {
        {"a panel under another takes a new texture", [](Scene& s) { s.under->SetTextureIndex(4); }, 12, 12, kYellow},
        {"a panel beside is hidden", [](Scene& s) { s.beside->SetVisible(false); }, 75, 15, kBackground},
        {"a panel moves", [](Scene& s) { s.beside->SetLocation(60, 60); }, 85, 85, kGreen},
        {"the dialog's background changes", [](Scene& s) { s.dialog.SetBackgroundTexture(4); }, 5, 5, kYellow},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        for (bool whole : {false, true}) {
            SCOPED_TRACE(whole ? "in a whole frame" : "in the area the change asked for");
            Scene scene;
            ASSERT_TRUE(scene.ok) << "no GL 3.3 window";
            scene.settle();
            ASSERT_EQ(scene.view.layer.KeptCount(), 4u);
            r.change(scene);
            if (whole)
                scene.view.invalidate();
            scene.view.render();
            const std::vector<uint32_t> shown = scene.screen();
            EXPECT_EQ(at(shown, r.x, r.y), r.expected);
            EXPECT_EQ(shown, scene.wholeRedraw());
        }
    }
}

TEST(KeptLayerTest, ALayerMadeForOneTargetShowsRightInTheOther)
{
    struct Row {
        const char* name;
        bool madeStraight, drawnStraight;
    } rows[] = {
        {"made in the window, drawn into the own buffer", true, false},
        {"made in the own buffer, drawn into the window", false, true},
        {"made and drawn in the own buffer", false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Scene scene;
        ASSERT_TRUE(scene.ok) << "no GL 3.3 window";
        scene.view.setDrawStraight(r.madeStraight);
        scene.settle();
        ASSERT_EQ(scene.view.layer.KeptCount(), 4u);
        scene.view.setDrawStraight(r.drawnStraight);
        for (int frame = 0; frame < 2; ++frame) {
            SCOPED_TRACE(frame == 0 ? "the first frame after the change" : "the next frame");
            scene.view.invalidate();
            scene.view.render();
            const std::vector<uint32_t> shown = scene.screen();
            EXPECT_EQ(at(shown, 15, 12), kRed) << "the top of the panel under the others";
            EXPECT_EQ(at(shown, 55, 75), kBackground);
            EXPECT_EQ(shown, scene.wholeRedraw());
        }
    }
}

TEST(KeptLayerTest, TheFrameReadBackAfterFramesFromTheLayerIsTheOneShown)
{
    // Drawn straight, the view's own buffer holds no frame: the read-back
    // draws it again there, from the layer made in the window.
    Scene scene;
    ASSERT_TRUE(scene.ok) << "no GL 3.3 window";
    scene.settle();
    ASSERT_EQ(scene.view.layer.KeptCount(), 4u);
    scene.view.invalidate();
    scene.view.render();
    const std::vector<uint32_t> shown = scene.screen();
    std::vector<uint32_t> read;
    uint32_t w = 0, h = 0;
    ASSERT_EQ(scene.view.device().get()->readBackBuffer(read, w, h), kOk);
    ASSERT_EQ(w, kSize);
    ASSERT_EQ(h, kSize);
    for (uint32_t& px : read)
        px |= 0xFF000000u;
    EXPECT_EQ(read, shown);
}

}

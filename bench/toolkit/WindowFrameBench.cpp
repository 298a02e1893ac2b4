// What a frame of a window costs on the OpenGL device, side by side in one
// window: a bare clear and swap of the window (the anchor: the view hidden,
// nothing composed), the table's frame presented without drawing (its own
// buffer copied into the window), then the demo table scene drawn and
// presented: straight into the window (its bottom layer), and drawn into its
// own buffer and composed, as a view without a redraw hook is. The *BesideBare
// benches alternate blocks of the scene's frames and of the bare clear and
// swap in one run (SideBySide.h) and report both and their ratio. Needs a
// display: run under Xvfb (xvfb-run -a window_frame_bench).

#include "DemoScene.h"
#include "SceneAssets.h"
#include "SideBySide.h"

#include "platform/gfx/DeviceFactory.h"
#include "platform/gfx/WindowPresent.h"
#include "platform/window/Window.h"
#include "toolkit/IuPackageMgr.h"

#include <benchmark/benchmark.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <cstdio>
#include <filesystem>
#include <memory>

using namespace platform::gfx;
using namespace platform::window;
namespace fs = std::filesystem;

namespace {

struct TableWindow {
    TableWindow()
    {
        setBackend(Backend::OpenGL);
        dir = fs::temp_directory_path() / ("window_frame_bench_" + std::to_string(::getpid()));
        assetgen::writeBasePackage(dir.string());
        getPackageMgr()->init(NzFoundation::CzString((dir / "datafiles").string().c_str()),
                              NzFoundation::CzString(u"zrr"));
        ok = top.createTopLevel("window frame bench", {0, 0, 1028, 744}) && scene.create(top, {0, 0, 0, 0}) &&
             scene.isDeviceOk();
        if (ok) {
            scene.moveWindow(top.clientRect());
            scene.render(); // uploads meshes and textures
        }
    }
    ~TableWindow()
    {
        scene.destroy();
        top.destroy();
        fs::remove_all(dir);
    }
    // Waits for the frames drawn so far (the read needs them finished).
    void finish()
    {
        std::vector<uint32_t> px;
        uint32_t w, h;
        scene.device().get()->readBackBuffer(px, w, h);
    }
    fs::path dir;
    bool ok = false;
    Window top;
    DemoScene scene;
};

TableWindow& table()
{
    static TableWindow t;
    return t;
}

void BM_BareClearAndSwap(benchmark::State& state)
{
    TableWindow& t = table();
    if (!t.ok) {
        state.SkipWithError("no OpenGL window (run under Xvfb)");
        return;
    }
    t.scene.showWindow(ShowState::Hidden); // nothing to compose: the window is cleared and swapped
    for (auto _ : state)
        presentWindow(t.top);
    t.finish();
    t.scene.showWindow(ShowState::Normal);
}
BENCHMARK(BM_BareClearAndSwap)->Unit(benchmark::kMillisecond)->UseRealTime();

// The compositor's share alone: the table's own buffer copied into the window and swapped, nothing drawn.
void BM_TablePresentOnly(benchmark::State& state)
{
    TableWindow& t = table();
    if (!t.ok) {
        state.SkipWithError("no OpenGL window (run under Xvfb)");
        return;
    }
    for (auto _ : state)
        presentWindow(t.top);
    t.finish();
}
BENCHMARK(BM_TablePresentOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TableScene(benchmark::State& state)
{
    TableWindow& t = table();
    if (!t.ok) {
        state.SkipWithError("no OpenGL window (run under Xvfb)");
        return;
    }
    for (auto _ : state)
        t.scene.render();
    t.finish();
}
BENCHMARK(BM_TableScene)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TableSceneComposed(benchmark::State& state)
{
    TableWindow& t = table();
    if (!t.ok) {
        state.SkipWithError("no OpenGL window (run under Xvfb)");
        return;
    }
    t.scene.setDrawStraight(false);
    for (auto _ : state)
        t.scene.render();
    t.finish();
    t.scene.setDrawStraight(true);
}
BENCHMARK(BM_TableSceneComposed)->Unit(benchmark::kMillisecond)->UseRealTime();

// The table scene (straight or composed) beside the bare clear and swap of
// the same window: the view is hidden for the anchor's blocks.
void sceneBesideBare(benchmark::State& state, bool straight)
{
    TableWindow& t = table();
    if (!t.ok) {
        state.SkipWithError("no OpenGL window (run under Xvfb)");
        return;
    }
    t.scene.setDrawStraight(straight);
    bench::SideBySide run;
    run.goalFrame = [&] { t.scene.render(); };
    run.anchorFrame = [&] { presentWindow(t.top); };
    run.finish = [] { glFinish(); }; // a read-back would draw the scene again
    run.beforeGoal = [&] {
        t.scene.showWindow(ShowState::Normal);
        t.scene.render();
    };
    run.beforeAnchor = [&] {
        t.scene.showWindow(ShowState::Hidden);
        presentWindow(t.top);
    };
    run.run(state);
    t.scene.showWindow(ShowState::Normal);
    t.scene.setDrawStraight(true);
}
void BM_TableSceneBesideBare(benchmark::State& state) { sceneBesideBare(state, true); }
void BM_TableSceneComposedBesideBare(benchmark::State& state) { sceneBesideBare(state, false); }
BENCHMARK(BM_TableSceneBesideBare)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_TableSceneComposedBesideBare)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}

// The pavilion's 3D table under Xvfb on the OpenGL device:
//   - a frame of the table with all hands dealt and the wall the deal left
//     (every one of the 136 tiles on the table), side by side with its
//     anchors, a bare clear and present of a view of the same size: a plain
//     view (whose back buffer is small and stretched) and one whose back
//     buffer is the window's size, as the table's is. cpu_all_ms is the work
//     a frame cost on every thread (the software rasteriser's included),
//     which a busy machine changes less than the time;
//   - the same table with every panel and dialog over it (--wait-dialogs
//     waits with them);
//   - both tables beside the bare clear and swap of their own window (the
//     view hidden, nothing composed): blocks of each alternated in one run,
//     reported with their ratio (SideBySide.h), so the machine's load falls
//     on both alike;
//   - with --wait, a table nobody touches, run by the frame loop at the
//     program's 20 frames a second until SIGTERM: it must not draw. Measure
//     it with idle_cost (pavilion_table_speed.sh does both).
//   xvfb-run -a -s "-screen 0 1280x1024x24" pavilion_table_bench
#include "pavilion/table/DealtTableWindow.h"
#include "pavilion/ui/CuMJDialogTable.h"

#include "SideBySide.h"
#include "platform/gfx/WindowPresent.h"
#include "toolkit/CuAppModule.h"
#include "toolkit/CuMessageLoop.h"
#include "platform/window/WindowSystem.h"

#include <benchmark/benchmark.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <type_traits>

using testsupport::DealtTableWindow;

namespace {

constexpr uint8_t kHand[14] = {0, 4, 7, 11, 13, 16, 20, 22, 26, 31, 32, 33, 34, 36};

// Waits for the frames drawn so far (the read needs them finished).
void finish(CuD3dView& view)
{
    std::vector<uint32_t> px;
    uint32_t w, h;
    view.device().get()->readBackBuffer(px, w, h);
}

// CPU time of every thread of the process (the software rasteriser's
// included), in ms: the work a frame costs, whatever else runs on the machine.
double processCpuMs()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// Frames drawn while the state runs, with the work each cost on all threads.
template <class Draw>
void timeFrames(benchmark::State& state, CuD3dView& view, Draw draw)
{
    const double cpu = processCpuMs();
    for (auto _ : state)
        draw();
    finish(view);
    state.counters["cpu_all_ms"] = benchmark::Counter((processCpuMs() - cpu) / double(state.iterations()));
}

// A view whose back buffer is the window's size, as the table's is (a plain
// view draws into a small one and stretches it).
class FullSizeView : public CuD3dView {
public:
    platform::gfx::PresentParameters& getPresentParameters(platform::gfx::PresentParameters& out) override
    {
        CuD3dView::getPresentParameters(out);
        out.backBufferWidth = out.backBufferHeight = 0;
        return out;
    }
};

template <class View>
void BM_BareClearAndPresent(benchmark::State& state)
{
    platform::window::Window frame;
    View view;
    if (!frame.createTopLevel("bare view", {0, 0, DealtTableWindow::kFrameWidth, DealtTableWindow::kViewHeight})
        || view.create(frame, {0, 0, DealtTableWindow::kViewWidth, DealtTableWindow::kViewHeight}) == 0
        || !view.isDeviceOk()) {
        state.SkipWithError("no OpenGL window (run under Xvfb)");
        return;
    }
    view.render();
    timeFrames(state, view, [&] { view.render(); });
    view.destroy();
    frame.destroy();
}
BENCHMARK(BM_BareClearAndPresent<CuD3dView>)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_BareClearAndPresent<FullSizeView>)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_DealtTableFrame(benchmark::State& state)
{
    auto table = std::make_unique<DealtTableWindow>();
    if (!table->ok()) {
        state.SkipWithError(table->error().c_str());
        return;
    }
    table->deal(kHand);
    // The first frames upload meshes and textures and have the software
    // rasteriser build its code for each state combination.
    for (int i = 0; i < 20; ++i)
        table->view().render();
    finish(table->view());
    timeFrames(state, table->view(), [&] { table->view().render(); });
    state.counters["tiles"] = table->view().tilesDrawn();
}
BENCHMARK(BM_DealtTableFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

using DialogTableWindow = testsupport::BasicDealtTableWindow<CuMJDialogTable>;

// The player's own labels, the rivals' panels, the winds and wildcards, and
// a claim offer over the dealt table: everything the table shows at once.
void dressTable(DialogTableWindow& table)
{
    CuMJDialogTable& t = table.picture();
    t.barLabels(u"tester", 9960, 3);
    t.rivalLabels(MjRival::Right, u"电脑1", 10000, 0, 1);
    t.rivalLabels(MjRival::Front, u"电脑2", 10040, 0, 2);
    t.rivalLabels(MjRival::Left, u"电脑3", 10080, 0, 3);
    t.setSeatWinds(1, 0);
    t.showWildcards(14, 15);
    t.offerPengGang();
    table.view().invalidate();
}

void BM_DealtTableWithDialogsFrame(benchmark::State& state)
{
    auto table = std::make_unique<DialogTableWindow>();
    if (!table->ok()) {
        state.SkipWithError(table->error().c_str());
        return;
    }
    table->deal(kHand);
    dressTable(*table);
    table->view().render();
    timeFrames(state, table->view(), [&] { table->view().render(); });
}
BENCHMARK(BM_DealtTableWithDialogsFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// A table's frames beside the bare clear and swap of its own window.
template <class TableWindow>
void besideBare(benchmark::State& state, TableWindow& table)
{
    CuMJGameTableView& view = table.view();
    platform::window::Window& frame = table.frame();
    for (int i = 0; i < 20; ++i) // uploads and the rasteriser's first builds
        view.render();
    bench::SideBySide run;
    run.goalFrame = [&] { view.render(); };
    run.anchorFrame = [&] { platform::gfx::presentWindow(frame); };
    run.finish = [] { glFinish(); };
    run.beforeGoal = [&] {
        view.showWindow(platform::window::ShowState::Normal);
        view.invalidate();
        view.render();
    };
    run.beforeAnchor = [&] {
        view.showWindow(platform::window::ShowState::Hidden);
        platform::gfx::presentWindow(frame);
    };
    run.run(state);
    view.showWindow(platform::window::ShowState::Normal);
}

void BM_DealtTableFrameBesideBare(benchmark::State& state)
{
    auto table = std::make_unique<DealtTableWindow>();
    if (!table->ok()) {
        state.SkipWithError(table->error().c_str());
        return;
    }
    table->deal(kHand);
    besideBare(state, *table);
}
BENCHMARK(BM_DealtTableFrameBesideBare)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_DealtTableWithDialogsFrameBesideBare(benchmark::State& state)
{
    auto table = std::make_unique<DialogTableWindow>();
    if (!table->ok()) {
        state.SkipWithError(table->error().c_str());
        return;
    }
    table->deal(kHand);
    dressTable(*table);
    besideBare(state, *table);
}
BENCHMARK(BM_DealtTableWithDialogsFrameBesideBare)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

std::atomic<bool> g_stop{false};

// The frame handler of a waiting table: what the program's frame does when
// no command came, and a count of the frames it drew.
class WaitingTable : public CuFrameMoveHandler {
public:
    explicit WaitingTable(CuMJGameTableView& view) : m_view(view) {}
    void onFrameMove(uint32_t) override
    {
        if (m_view.tick())
            ++m_drawn;
        if (g_stop)
            platform::window::WindowSystem::postQuitMessage(0);
    }
    uint32_t drawn() const { return m_drawn; }

private:
    CuMJGameTableView& m_view;
    uint32_t m_drawn = 0;
};

template <class Table>
int waitForTurn()
{
    std::signal(SIGTERM, [](int) { g_stop = true; });
    std::signal(SIGINT, [](int) { g_stop = true; });
    Table table;
    if (!table.ok()) {
        std::fprintf(stderr, "pavilion_table_bench: %s\n", table.error().c_str());
        return 1;
    }
    table.deal(kHand);
    if constexpr (std::is_same_v<Table, DialogTableWindow>) {
        dressTable(table);
    }
    CuMessageLoop loop;
    CuAppModule::instance().addMessageLoop(&loop);
    WaitingTable waiting(table.view());
    loop.setFrameRate(20);
    loop.addFrameMoveHandler(&waiting);
    const auto start = std::chrono::steady_clock::now();
    loop.Run();
    loop.removeFrameMoveHandler(&waiting);
    CuAppModule::instance().removeMessageLoop();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The deal's frame is painted at the start; a table that waits draws nothing after it.
    std::fprintf(stderr, "waiting table: %u timed draws in %.1f s, the last draw of any kind %.1f s before the end\n",
                 waiting.drawn(), seconds, table.view().msSinceLastDraw() / 1000.0);
    return 0;
}

}

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--wait") == 0)
            return waitForTurn<DealtTableWindow>();
        if (std::strcmp(argv[i], "--wait-dialogs") == 0)
            return waitForTurn<DialogTableWindow>();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

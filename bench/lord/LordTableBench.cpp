// Frame time of the landlord table under Xvfb: the table dialog with a dealt
// hand of 17 faces, two piles, the bottom cards and the option bar, drawn
// and presented by the real GL device; the table drawn into the view's own
// buffer and composed; the same view drawing an empty dialog tree (its
// background only); and a child view of the table presenting alone over it.
// Each alternates blocks of its frames and of the anchor, a bare clear and
// swap of the same window (the view hidden, nothing composed), in one run and
// reports both and their ratio (SideBySide.h). BM_CardMovesFrame: a frame
// after one card of the hand was raised or lowered. BM_BareClearAndPresent, a
// plain view of the same size presented through the toolkit, is for reference.
//   xvfb-run -a -s "-screen 0 1280x1024x24" lord_table_bench
#include "lord/client/CLordView.h"

#include "SceneAssets.h"
#include "SideBySide.h"
#include "foundation/commands/CommonCommands.h"
#include "lord/commands/LordCommands.h"
#include "platform/gfx/DeviceFactory.h"
#include "platform/gfx/WindowPresent.h"
#include "platform/window/Window.h"
#include "toolkit/CuD3dView.h"

#include <benchmark/benchmark.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

struct Table {
    platform::window::Window frame;
    std::unique_ptr<lord::CLordView> view;
    uint32_t now = 1000;

    explicit Table(bool dealt)
    {
        // As the landlord program draws (before the first window).
        platform::gfx::rasteriseOnOneThread();
        NzMessaging::registerBaseClasses();
        registerCommonCommands();
        registerLordCommands();
        CmJoinGameCmdOp::setProcessSeatForm(4);
        platform::gfx::setBackend(platform::gfx::Backend::OpenGL);
        frame.createTopLevel("lord bench", {0, 0, 1028, 744});
        view = std::make_unique<lord::CLordView>();
        view->setFrame(&frame);
        view->CreateMainDialog();
        view->create(frame, frame.clientRect());
        view->moveWindow(frame.clientRect());
        lord::CMainDialog& t = *view->table();
        t.SetClock([this] { return now; });
        if (!dealt) {
            t.RemoveAllControls();
            return;
        }
        CmJoinGameCmdOp reply;
        reply.m_seats[0] = 1, reply.m_seats[1] = 2, reply.m_seats[2] = 3;
        t.ownUserId = 1;
        t.OnJoinGameCmdOp(reply);
        CgLordStart start;
        start.seatUserIds[0] = 1, start.seatUserIds[1] = 2, start.seatUserIds[2] = 3;
        lord::CardList own, hidden;
        for (uint32_t i = 0; i < 17; ++i) {
            own.add(3 + i % 13, 1 + i / 13);
            hidden.add(lord::kHiddenCard);
        }
        start.setSeatHand(0, own);
        start.setSeatHand(1, hidden);
        start.setSeatHand(2, hidden);
        t.OnCommand(1, start);
        for (int i = 0; i < 60; ++i) {
            now += 100;
            t.CheckTimers();
        }
    }
    ~Table()
    {
        view->destroy();
        view.reset();
        frame.destroy();
    }
};

// goalFrame's frames beside the bare clear and swap of the table's own window
// (the view hidden, nothing composed): every frame bench carries that anchor.
void besideBare(benchmark::State& state, Table& table, std::function<void()> goalFrame)
{
    lord::CLordView& view = *table.view;
    bench::SideBySide run;
    run.goalFrame = std::move(goalFrame);
    run.anchorFrame = [&] { platform::gfx::presentWindow(table.frame); };
    run.finish = [] { glFinish(); };
    run.beforeGoal = [&] {
        view.showWindow(platform::window::ShowState::Normal);
        view.render();
    };
    run.beforeAnchor = [&] {
        view.showWindow(platform::window::ShowState::Hidden);
        platform::gfx::presentWindow(table.frame);
    };
    run.run(state);
}

// A table's whole frames beside the bare anchor.
void frames(benchmark::State& state, bool dealt, bool straight = true)
{
    Table table(dealt);
    if (!table.view->isDeviceOk()) {
        state.SkipWithError("no OpenGL window (run under Xvfb)");
        return;
    }
    table.view->setDrawStraight(straight);
    lord::CLordView& view = *table.view;
    besideBare(state, table, [&] { view.render(); });
}

// A frame of what a player sees change most: one card of the own hand
// raised or lowered (the card picked), beside the same anchor. The view
// draws what the change asks for: the card's old and new places.
void BM_CardMovesFrame(benchmark::State& state)
{
    Table table(true);
    if (!table.view->isDeviceOk()) {
        state.SkipWithError("no OpenGL window (run under Xvfb)");
        return;
    }
    lord::CLordView& view = *table.view;
    cardgame::CCardSurfaceGroup& hand = view.table()->cardRows().row(0);
    size_t next = 0;
    besideBare(state, table, [&] {
        if (cardgame::CCardSurface* card = hand.at(next++ % std::max<size_t>(hand.size(), 1)))
            card->isRaised() ? card->lower() : card->raise();
        view.render();
    });
}

void BM_BareClearAndPresent(benchmark::State& state)
{
    platform::gfx::rasteriseOnOneThread();
    platform::gfx::setBackend(platform::gfx::Backend::OpenGL);
    platform::window::Window frame;
    CuD3dView view;
    if (!frame.createTopLevel("bare view", {0, 0, 1028, 744}) || view.create(frame, frame.clientRect()) == 0
        || !view.isDeviceOk()) {
        state.SkipWithError("no OpenGL window (run under Xvfb)");
        return;
    }
    for (auto _ : state)
        view.render();
    view.destroy();
    frame.destroy();
}

void BM_TableFrame(benchmark::State& state) { frames(state, true); }
void BM_EmptyViewFrame(benchmark::State& state) { frames(state, false); }
void BM_TableFrameComposed(benchmark::State& state) { frames(state, true, false); }

// A view over the table (its first visible child view) drawing and presenting
// alone, after the table was drawn straight, beside a bare clear and swap of
// the window: its own frame and its rectangle composed, no table redrawn.
void BM_LayerPresentBesideBare(benchmark::State& state)
{
    Table table(true);
    CuD3dView* layer = nullptr;
    for (platform::window::Window* child : table.view->children())
        if (auto* v = dynamic_cast<CuD3dView*>(child); v && !layer && v->isVisible() && v->isDeviceOk())
            layer = v;
    if (!table.view->isDeviceOk() || !layer) {
        state.SkipWithError("no OpenGL window with a child view (run under Xvfb)");
        return;
    }
    lord::CLordView& view = *table.view;
    bench::SideBySide run;
    run.goalFrame = [&] { layer->render(); };
    run.anchorFrame = [&] { platform::gfx::presentWindow(table.frame); };
    run.finish = [] { glFinish(); };
    run.beforeGoal = [&] {
        view.showWindow(platform::window::ShowState::Normal);
        view.render();
        view.render();
    };
    run.beforeAnchor = [&] {
        view.showWindow(platform::window::ShowState::Hidden);
        platform::gfx::presentWindow(table.frame);
    };
    run.run(state);
}

BENCHMARK(BM_TableFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_CardMovesFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_TableFrameComposed)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_EmptyViewFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_LayerPresentBesideBare)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_BareClearAndPresent)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The packages the table's textures come from, in a folder of their own.
struct Packages {
    Packages()
    {
        char folder[] = "/tmp/lord-bench-XXXXXX";
        if (mkdtemp(folder) && assetgen::writeBasePackage(folder) && chdir(folder) == 0)
            path = folder;
    }
    ~Packages()
    {
        if (!path.empty())
            std::system(("rm -rf " + path).c_str());
    }
    std::string path;
} g_packages;

}

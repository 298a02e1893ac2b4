// What a frame of the lobby's 3D room costs on the OpenGL device: 96 tables
// with 300 players offered their chairs (the landlord room's tables seat
// three: 225 sit, figure and name label each) and
// the six floor pieces, every table handed to the batches (the room hands
// only those its own test finds on screen; the batches leave out what lies
// outside the camera's view either way), side by side with a bare clear and
// swap of the same window: blocks of frames of each alternated in one run
// (SideBySide.h), goal_ms beside anchor_ms and their ratio. Needs a display:
//   xvfb-run -a -s "-screen 0 1280x1024x24" room_frame_bench

#include "RoomSceneWindow.h"
#include "SideBySide.h"

#include <benchmark/benchmark.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

namespace {

using namespace roomscene;

RoomWindow& room()
{
    static RoomWindow r;
    return r;
}

void BM_BareClearAndSwap(benchmark::State& state)
{
    RoomWindow& r = room();
    if (!r.ok) {
        state.SkipWithError("no OpenGL window (run under Xvfb)");
        return;
    }
    r.scene.showWindow(ShowState::Hidden);
    for (auto _ : state)
        presentWindow(r.top);
    r.finish();
    r.scene.showWindow(ShowState::Normal);
}
BENCHMARK(BM_BareClearAndSwap)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RoomFrame(benchmark::State& state)
{
    RoomWindow& r = room();
    if (!r.ok) {
        state.SkipWithError("no OpenGL window (run under Xvfb)");
        return;
    }
    r.scene.drawAll = state.range(0) != 0;
    const bool labels = state.range(1) != 0;
    r.scene.batched = state.range(2) != 0;
    r.showLabels(labels);
    uint64_t faces = 0;
    for (auto& t : r.scene.tables)
        for (uint32_t i = 0; i < t.chairCount(); ++i)
            faces += t.label(i).getMesh() ? t.label(i).getMesh()->faceCount() : 0;
    // The software rasteriser builds its code for each state combination at
    // the first draws that use it: those frames are not the room's.
    for (int i = 0; i < 20; ++i)
        r.scene.render();
    r.finish();
    bench::SideBySide run;
    run.goalFrame = [&] { r.scene.render(); };
    run.anchorFrame = [&] { presentWindow(r.top); };
    run.finish = [] { glFinish(); }; // a read-back would draw the scene again
    run.beforeGoal = [&] {
        r.scene.showWindow(ShowState::Normal);
        r.scene.render();
    };
    run.beforeAnchor = [&] {
        r.scene.showWindow(ShowState::Hidden);
        presentWindow(r.top);
    };
    run.run(state);
    r.scene.showWindow(ShowState::Normal);
    // What one frame fills: the fragments the rasteriser shades (counted by
    // blocks of 4 x 4, those the depth test then passes over included) and
    // the pixels written, beside the window's pixels.
    GLuint queries[2] = {};
    glGenQueries(2, queries);
    glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS, queries[0]);
    glBeginQuery(GL_SAMPLES_PASSED, queries[1]);
    r.scene.render();
    glEndQuery(GL_SAMPLES_PASSED);
    glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS);
    GLuint64 fragments = 0, written = 0;
    glGetQueryObjectui64v(queries[0], GL_QUERY_RESULT, &fragments);
    glGetQueryObjectui64v(queries[1], GL_QUERY_RESULT, &written);
    glDeleteQueries(2, queries);
    const WindowRect client = r.scene.clientRect();
    state.counters["fragments"] = double(fragments);
    state.counters["pixelsWritten"] = double(written);
    state.counters["windowPixels"] = double(client.width()) * double(client.height());
    // What the last frame drew: the batches count their own; model by model,
    // every model of the tables drawn, one draw per material.
    uint64_t sceneFaces = 0, draws = 0, meshLabels = 0, meshLabelFaces = 0;
    if (r.scene.batched) {
        meshLabelFaces = r.scene.batches.labels().lastMeshFaces();
        sceneFaces = r.scene.batches.lastModelFaces();
        draws = r.scene.batches.lastModelDraws();
        meshLabels = r.scene.batches.labels().lastMeshCount();
    } else {
        auto count = [&](const CuProgModel3D& m) {
            if (!m.isVisible() || !m.progMesh())
                return;
            m.progMesh()->setNumFaces(m.faceCount());
            sceneFaces += m.progMesh()->current()->faceCount();
            draws += std::max<size_t>(1, m.materials().size());
        };
        for (auto& t : r.scene.tables) {
            count(t.table());
            for (uint32_t i = 0; i < t.chairCount(); ++i) {
                count(t.chair(i));
                count(t.figure(i));
            }
        }
        for (auto& f : r.scene.floor)
            count(f);
        for (auto& t : r.scene.tables)
            for (uint32_t i = 0; i < t.chairCount(); ++i)
                if (t.label(i).isVisible() && !t.label(i).drewFlat() && t.label(i).getMesh()) {
                    ++meshLabels;
                    meshLabelFaces += t.label(i).getMesh()->faceCount();
                }
    }
    state.counters["labelFaces"] = double(faces);
    state.counters["meshLabels"] = double(meshLabels);
    state.counters["meshLabelFaces"] = double(meshLabelFaces);
    state.counters["modelFaces"] = double(sceneFaces);
    state.counters["modelDraws"] = double(draws);
    // Seated, not offered: a table of fewer chairs takes fewer of the players.
    uint64_t seated = 0;
    for (auto& t : r.scene.tables)
        seated += t.seatedCount();
    state.counters["figures"] = double(seated);
}
// First: 1 all 96 tables, 0 half of them (about what the room's camera
// shows); second: 1 with the name labels, 0 without.
// third: 1 in batches (the room's way), 0 model by model, kind by kind
// (the way before the batches). Each beside the bare clear and swap.
BENCHMARK(BM_RoomFrame)
    ->Args({1, 1, 1})
    ->Args({1, 1, 0})
    ->Args({0, 1, 1})
    ->Args({1, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

// The batches draw the picture model by model does: the pixels that differ.
void BM_PassesDrawTheSamePicture(benchmark::State& state)
{
    RoomWindow& r = room();
    if (!r.ok) {
        state.SkipWithError("no OpenGL window (run under Xvfb)");
        return;
    }
    r.scene.drawAll = true;
    r.showLabels(true);
    std::vector<uint32_t> pictures[2];
    uint32_t w = 0, h = 0;
    for (auto _ : state)
        for (int passes = 0; passes < 2; ++passes) {
            r.scene.batched = passes != 0;
            r.scene.render();
            r.scene.device().get()->readBackBuffer(pictures[passes], w, h);
        }
    size_t differ = 0;
    for (size_t i = 0; i < pictures[0].size() && i < pictures[1].size(); ++i)
        differ += pictures[0][i] != pictures[1][i] ? 1 : 0;
    state.counters["pixelsDiffer"] = double(differ);
    state.counters["pixels"] = double(pictures[0].size());
}
BENCHMARK(BM_PassesDrawTheSamePicture)->Iterations(1)->Unit(benchmark::kMillisecond);

}

// What a frame of the lobby's 3D room costs on the OpenGL device: 96 tables
// of four chairs with 300 players seated (figure and name label each) and
// the six floor pieces, every table drawn (the room draws only those on
// screen, so this is the worst case), side by side with a bare clear and
// swap of the same window. Needs a display: run under Xvfb.

#include "LocationFiles.h"
#include "SceneAssets.h"

#include "atrium/core/CuHallUser.h"
#include "atrium/locations/CgLocationMgr.h"
#include "atrium/room/CuProgModelCache.h"
#include "atrium/room/CuRoomBatches.h"
#include "atrium/room/CuRoomLayout.h"
#include "atrium/room/CuTableSet.h"
#include "platform/gfx/DeviceFactory.h"
#include "platform/gfx/WindowPresent.h"
#include "platform/window/Window.h"
#include "toolkit/CuCamera.h"
#include "toolkit/CuD3dView.h"
#include "toolkit/CuDeviceManager.h"
#include "toolkit/IuPackageMgr.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <string>

using namespace platform::gfx;
using namespace platform::window;
namespace fs = std::filesystem;

namespace {

constexpr uint32_t kRoom = 1001;
constexpr uint32_t kPlayers = 300;
constexpr Vec3 kEye{0, 4.0f, -8.55f};

class RoomScene : public CuD3dView {
public:
    bool drawAll = true;
    bool batched = true;
    void setup(CgLocationMgr& locations, CuHallUserMgr& users)
    {
        models = std::make_unique<CuProgModelCache>(device());
        for (size_t k = 0; k < roomlayout::kTables; ++k) {
            tables[k].init(models.get(), &locations, &users, -1, 1, 1, 4);
            tables[k].setPosition(roomlayout::tablePosition(k));
            tables[k].show(locations.getChildIdAt(kRoom, k));
        }
        uint32_t user = 1;
        for (size_t k = 0; k < roomlayout::kTables && user <= kPlayers; ++k)
            for (int seat = 0; seat < 4 && user <= kPlayers; ++seat)
                tables[k].setSeatUser(user++, seat, true);
        for (size_t k = 0; k < roomlayout::kBlocks; ++k) {
            floor[k].assign(models->loadProgModel(NzFoundation::CzString("/Hall3D/RectTable/floor3D.X")));
            floor[k].setPosition(roomlayout::kBlockOffset[k].x, 0, roomlayout::kBlockOffset[k].z);
        }
        std::vector<const CuProgModel3D*> always;
        for (const CuProgModel3D& piece : floor)
            always.push_back(&piece);
        batches.buildFixed(tables.data(), tables.size(), always);
        camera.setLookAt(kEye, Vec3{0, 0, 0.7f});
        const WindowRect r = clientRect();
        camera.setProjection(0.6108653f, float(r.width()) / float(r.height()), 1.0f, 1000.0f);
    }
    void setRenderStates() override
    {
        if (IGfxDevice* d = device().get()) {
            d->setRenderState(RenderState::Lighting, 1);
            d->setRenderState(RenderState::Ambient, 0xFFB4B4B4);
            d->setRenderState(RenderState::ZEnable, 1);
            d->setRenderState(RenderState::CullMode, kCullCcw);
            // The room's own light and filtering (CuMJRoomView::setRenderStates).
            d->setSamplerState(0, SamplerState::MinFilter, kFilterLinear);
            Light light;
            light.direction = {0.3f, -1.0f, 0.5f};
            light.diffuse = {0.4f, 0.4f, 0.4f, 1};
            d->setLight(0, light);
            d->lightEnable(0, true);
        }
    }
    bool drawScene() override
    {
        setCameraTransforms(device(), camera);
        // In the room's order: nearest first.
        std::vector<int> order;
        for (size_t k = 0; k < roomlayout::kTables; ++k)
            if (drawAll || k % 16 < 8)
                order.push_back(static_cast<int>(k));
        roomlayout::sortNearestFirst(order, kEye);
        if (batched) {
            batches.render(*device().get(), tables.data(), tables.size(), order);
        } else {
            CuTableSet::renderInPasses(tables.data(), order);
            for (CuProgModel3D& piece : floor)
                piece.draw();
        }
        return true;
    }
    std::unique_ptr<CuProgModelCache> models;
    std::array<CuTableSet, roomlayout::kTables> tables;
    std::array<CuProgModel3D, roomlayout::kBlocks> floor;
    CuRoomBatches batches;
    CuCamera camera;
};

struct RoomWindow {
    RoomWindow()
    {
        setBackend(Backend::OpenGL);
        dir = fs::temp_directory_path() / ("room_frame_bench_" + std::to_string(::getpid()));
        assetgen::writeBasePackage(dir.string());
        assetgen::writeConfigFiles(dir.string(), nullptr);
        getPackageMgr()->init(NzFoundation::CzString((dir / "datafiles").string().c_str()),
                              NzFoundation::CzString(u"zrr"));
        locations.load((dir / "LocationCfg" / "locations.xml").string().c_str(), dir.string());
        for (uint32_t id = 1; id <= kPlayers; ++id) {
            CgUserData record;
            record.nickname = NzFoundation::CzString(u"玩家" + std::u16string(1, char16_t(u'0' + id % 10)));
            record.modelId = 1 + id % 2;
            record.clothesId = 1 + id % 4;
            addHallUser(users, id, record);
            dynamic_cast<CuHallUser*>(users.findUser(id))->infoReceived = 1;
        }
        ok = top.createTopLevel("room frame bench", {0, 0, 1020, 710}) && scene.create(top, {0, 0, 0, 0})
            && scene.isDeviceOk();
        if (ok) {
            scene.moveWindow(top.clientRect());
            scene.setup(locations, users);
            scene.render(); // uploads meshes and textures
        }
    }
    ~RoomWindow()
    {
        scene.destroy();
        top.destroy();
        fs::remove_all(dir);
    }
    void finish()
    {
        std::vector<uint32_t> px;
        uint32_t w, h;
        scene.device().get()->readBackBuffer(px, w, h);
    }
    fs::path dir;
    bool ok = false;
    CgLocationMgr locations;
    CuHallUserMgr users;
    Window top;
    RoomScene scene;
};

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
    for (auto& t : r.scene.tables)
        for (uint32_t i = 0; i < t.chairCount(); ++i)
            t.label(i).setVisible(labels && t.chairUser(i, nullptr));
    r.scene.batches.seatsChanged();
    uint64_t faces = 0;
    for (auto& t : r.scene.tables)
        for (uint32_t i = 0; i < t.chairCount(); ++i)
            faces += t.label(i).getMesh() ? t.label(i).getMesh()->faceCount() : 0;
    // The software rasteriser builds its code for each state combination at
    // the first draws that use it: those frames are not the room's.
    for (int i = 0; i < 20; ++i)
        r.scene.render();
    r.finish();
    for (auto _ : state)
        r.scene.render();
    r.finish();
    uint64_t sceneFaces = 0, draws = 0;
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
    if (r.scene.batched) {
        // Each material of a batch once per block drawn (all blocks here).
        draws = (r.scene.batches.fixedModels().groupCount() + r.scene.batches.figures().groupCount())
            * (roomlayout::kBlocks + 1);
    }
    uint64_t meshLabels = 0;
    for (auto& t : r.scene.tables)
        for (uint32_t i = 0; i < t.chairCount(); ++i)
            meshLabels += t.label(i).isVisible() && !t.label(i).drewFlat() ? 1 : 0;
    state.counters["labelFaces"] = double(faces);
    state.counters["meshLabels"] = double(meshLabels);
    state.counters["modelFaces"] = double(sceneFaces);
    state.counters["modelDraws"] = double(draws);
    state.counters["figures"] = kPlayers;
}
// First: 1 all 96 tables, 0 half of them (about what the room's camera
// shows); second: 1 with the name labels, 0 without.
// third: 1 in batches (the room's way), 0 model by model, kind by kind
// (the way before the batches: the anchor).
BENCHMARK(BM_RoomFrame)
    ->Args({1, 1, 1})
    ->Args({1, 1, 0})
    ->Args({0, 1, 1})
    ->Args({1, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The batches draw the picture model by model does: the pixels that differ.
void BM_PassesDrawTheSamePicture(benchmark::State& state)
{
    RoomWindow& r = room();
    if (!r.ok) {
        state.SkipWithError("no OpenGL window (run under Xvfb)");
        return;
    }
    r.scene.drawAll = true;
    for (auto& t : r.scene.tables)
        for (uint32_t i = 0; i < t.chairCount(); ++i)
            t.label(i).setVisible(t.chairUser(i, nullptr) != 0);
    r.scene.batches.seatsChanged();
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

/*
 * Writes a package and location files into a folder named after the process id, fills the user
 * records, opens the window, and hands locations and users to the scene, which seats the players
 * and builds its batches once in setup. From then on drawScene works from that state and takes the
 * batched or the model-by-model path by public switches that a caller may flip between frames.
 * Everything past the constructor needs ok to be true, because the device and the seats exist only
 * then.
 */
#pragma once
// A window showing the lobby's 3D room on the OpenGL device: 96 tables of
// four chairs with players seated (figure and name label each, every name
// its own) and the six floor pieces, drawn in batches as the room does or
// model by model as before the batches. Needs a display (Xvfb). Shared by
// the room's picture test and its frame bench.

#include "LocationFiles.h"
#include "BasePackageCopy.h"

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

#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace roomscene {

using namespace platform::gfx;
using namespace platform::window;
namespace fs = std::filesystem;

inline constexpr uint32_t kRoom = 1001;
// Fewer than the 384 seats, so with four to a table the first 75 tables are full and the other 21
// stay empty.
inline constexpr uint32_t kPlayers = 300;
// Serves both as the camera position in setup and as the origin of the distance sort in drawScene;
// if the two differed, nearest first would no longer match the picture.
inline constexpr Vec3 kEye{0, 4.0f, -8.55f};

class RoomScene : public CuD3dView {
public:
    bool drawAll = true;
    bool batched = true;
    // Drawn last in each frame, when set.
    std::function<void(IGfxDevice&)> drawAfter;
    // Needs a created device and a client area with a height: the cache takes the device, and the
    // projection divides by the height.
    void setup(CgLocationMgr& locations, CuHallUserMgr& users)
    {
        models = std::make_unique<CuProgModelCache>(device());
        for (size_t k = 0; k < roomlayout::kTables; ++k) {
            tables[k].init(models.get(), &locations, &users, -1, 1, 1, 4);
            tables[k].setPosition(roomlayout::tablePosition(k));
            tables[k].show(locations.getChildIdAt(kRoom, k));
        }
        // Ids start at 1 because setSeatUser takes user 0 as a request to empty the chair. Seats
        // fill table by table: user 6 lands on table 1, seat 1.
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
        // Comes after the tables and floor pieces have their places, since the fixed mesh holds
        // vertices in room coordinates.
        batches.buildFixed(tables.data(), tables.size(), always);
        camera.setLookAt(kEye, Vec3{0, 0, 0.7f});
        const WindowRect r = clientRect();
        // The field of view is in radians, about 35 degrees.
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
        // With drawAll off, the first eight of each sixteen tables remain: 0 to 7, 16 to 23 and so
        // on, 48 of 96.
        for (size_t k = 0; k < roomlayout::kTables; ++k)
            if (drawAll || k % 16 < 8)
                order.push_back(static_cast<int>(k));
        roomlayout::sortNearestFirst(order, kEye);
        if (batched) {
            batches.render(*device().get(), tables.data(), tables.size(), order);
        } else {
            // The same order list feeds both paths, so they differ in how they draw and not in
            // what; the floor follows the tables here too.
            CuTableSet::renderInPasses(tables.data(), order);
            for (CuProgModel3D& piece : floor)
                piece.draw();
        }
        if (drawAfter)
            drawAfter(*device().get());
        return true;
    }
    // Declared before the tables, so it is destroyed after them; they were given its raw pointer.
    std::unique_ptr<CuProgModelCache> models;
    std::array<CuTableSet, roomlayout::kTables> tables;
    std::array<CuProgModel3D, roomlayout::kBlocks> floor;
    CuRoomBatches batches;
    CuCamera camera;
};

struct RoomWindow {
    RoomWindow()
    {
        // The backend has to be chosen before scene.create makes the device.
        setBackend(Backend::OpenGL);
        dir = fs::temp_directory_path() / ("room_scene_" + std::to_string(::getpid()));
        testsupport::copyBasePackage(dir.string());
        assetgen::writeConfigFiles(dir.string(), nullptr);
        getPackageMgr()->init(NzFoundation::CzString((dir / "datafiles").string().c_str()),
                              NzFoundation::CzString(u"zrr"));
        locations.load((dir / "LocationCfg" / "locations.xml").string().c_str(), dir.string());
        // These ids must cover the ones setup hands out, 1 to kPlayers. Model and clothes vary
        // with the id: player 6 gets model 1 and clothes 3.
        for (uint32_t id = 1; id <= kPlayers; ++id) {
            CgUserData record;
            const std::string number = std::to_string(id);
            record.nickname = NzFoundation::CzString(u"玩家" + std::u16string(number.begin(), number.end()));
            record.modelId = 1 + id % 2;
            record.clothesId = 1 + id % 4;
            addHallUser(users, id, record);
            // A seated user whose record has not arrived is not drawn, so without this the chairs
            // would look empty.
            dynamic_cast<CuHallUser*>(users.findUser(id))->infoReceived = 1;
        }
        // The chain stops at the first failure, so the scene is never created in a window that
        // does not exist.
        ok = top.createTopLevel("room scene", {0, 0, 1020, 710}) && scene.create(top, {0, 0, 0, 0})
            && scene.isDeviceOk();
        if (ok) {
            // The view was created with an empty rectangle; it gets its size before setup works
            // out the aspect ratio.
            scene.moveWindow(top.clientRect());
            scene.setup(locations, users);
            scene.render(); // uploads meshes and textures
        }
    }
    ~RoomWindow()
    {
        // The view goes before the window that holds it, and the folder last.
        scene.destroy();
        top.destroy();
        fs::remove_all(dir);
    }
    // Waits for the frames drawn so far (reads the picture back).
    std::vector<uint32_t> finish()
    {
        // Only the pixels are handed on; the width and height are dropped, so a caller must know
        // the size.
        std::vector<uint32_t> px;
        uint32_t w, h;
        scene.device().get()->readBackBuffer(px, w, h);
        return px;
    }
    // Shows the name labels of the seated players, or none.
    void showLabels(bool on)
    {
        // A null second argument only asks whether the chair is taken, so labels of empty chairs
        // stay hidden even when on is true.
        for (auto& t : scene.tables)
            for (uint32_t i = 0; i < t.chairCount(); ++i)
                t.label(i).setVisible(on && t.chairUser(i, nullptr));
        // The labels were changed behind the batches' back, so they have to be told.
        scene.batches.seatsChanged();
    }
    fs::path dir;
    bool ok = false;
    CgLocationMgr locations;
    CuHallUserMgr users;
    Window top;
    RoomScene scene;
};

}

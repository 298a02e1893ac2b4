// Hot paths of the 3D toolkit that run per mouse move or per load, on the
// null device: picking the table scene, reading a package entry, decoding a
// texture. (The frame time of the drawn scene is measured with
// `demo3d --measure` under Xvfb.)

#include "SceneAssets.h"
#include "platform/gfx/DeviceFactory.h"
#include "platform/gfx/ImageDecoder.h"
#include "platform/window/Window.h"
#include "toolkit/CuCamera.h"
#include "toolkit/CuD3dView.h"
#include "toolkit/CuDeviceManager.h"
#include "toolkit/CuPackageMgrImpl.h"
#include "toolkit/CuResStore.h"

#include <benchmark/benchmark.h>

#include <filesystem>

using NzFoundation::CzByteStream;
using NzFoundation::CzString;
using namespace platform::gfx;
namespace fs = std::filesystem;

namespace {

// Fixture shared by the picking and package benchmarks. The resource store is handed the address
// of packages, so a Scene has to stay where it was built; packages is declared before view and
// models and so is destroyed after them.
struct Scene {
    Scene()
    {
        // Selected before view.create(), so that the view's device comes from the null backend.
        setBackend(Backend::Null);
        dir = fs::temp_directory_path() / "toolkit_bench";
        assetgen::writeBasePackage(dir.string());
        packages.init(CzString((dir / "datafiles").string().c_str()), CzString(u"zrr"));
        top.createTopLevel("bench", {0, 0, 1028, 744}, platform::window::StyleHeadless);
        view.create(top, {0, 0, 0, 0});
        view.moveWindow(top.clientRect());
        CuResStore* store = getResStoreOfDevice(view.device().get());
        store->setPackageMgr(&packages);
        for (int i = 0; i < 5; ++i) {
            models.push_back(store->loadModel(CzString(i == 0 ? u"/models/table.x" : u"/models/chair.x")));
            // The table (i = 0) sits at the origin; chairs 1 and 3 go to x = 95, chairs 2 and 4 to
            // x = -95.
            models.back().setPosition(i == 0 ? 0.0f : 95.0f * (i % 2 ? 1 : -1), 0, 0);
        }
        camera.setLookAt(Vec3{0, 200, -190}, Vec3{0, 40, 0});
        // 0.785 radians is about 45 degrees, and the aspect ratio repeats the window's 1028 x 744.
        camera.setProjection(0.785f, 1028.0f / 744.0f, 1, 2000);
        setCameraTransforms(view.device(), camera);
    }
    ~Scene() { fs::remove_all(dir); }
    fs::path dir;
    CuPackageMgrImpl packages;
    platform::window::Window top;
    CuD3dView view;
    CuCamera camera;
    std::vector<CuModel3D> models;
};

// Built on the first call and kept until exit. Callers fetch it before their timed loop, which
// keeps package writing and model loading out of the measurement.
Scene& scene()
{
    static Scene s;
    return s;
}

void BM_PickTableScene(benchmark::State& state)
{
    Scene& s = scene();
    bool useBox = state.range(0) != 0;
    int x = 0;
    for (auto _ : state) {
        // Sweeps x from 300 to 699 along row 370 and wraps, so successive rays differ.
        CuPickRay ray = s.camera.getPickRay(s.view.device(), 300 + (x++ % 400), 370);
        float best = 1e30f;
        for (CuModel3D& m : s.models) {
            float d;
            // d is read only after a hit. Every model is tested, as a later one may be nearer; a
            // complete miss leaves 1e30.
            if (m.intersect(ray, d, useBox) && d < best)
                best = d;
        }
        benchmark::DoNotOptimize(best);
    }
}
BENCHMARK(BM_PickTableScene)->Arg(1)->Arg(0)->ArgNames({"box"});

void BM_PackageLookup(benchmark::State& state)
{
    Scene& s = scene();
    for (auto _ : state) {
        // A new stream each time keeps entries from piling up; its construction is timed too.
        CzByteStream out(4096);
        benchmark::DoNotOptimize(s.packages.getData(CzString(u"/MODELS/felt.dds"), out));
    }
}
BENCHMARK(BM_PackageLookup);

void BM_DecodeDds256(benchmark::State& state)
{
    std::vector<uint32_t> px(256 * 256, 0xFF336699);
    // Encoded once outside the loop, so only decoding into a new image is timed.
    std::vector<uint8_t> dds = encodeDds(256, 256, px.data());
    for (auto _ : state) {
        DecodedImage image;
        benchmark::DoNotOptimize(decodeImage(dds.data(), dds.size(), image));
    }
}
BENCHMARK(BM_DecodeDds256);

}

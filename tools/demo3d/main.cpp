// demo3d: a 1028 x 744 window with the card table of the base package, a
// wheel zoom and the name of the model under the mouse.
//   demo3d [--data folder] [--frames n] [--measure n] [--idle seconds] [--screenshot file.ppm]
// --measure draws n frames back to back and prints the mean frame time;
// --idle runs the loop untouched for the given seconds and prints the CPU used.

#include "platform/os/TerminationSignal.h"
#include "DemoScene.h"

#include "platform/window/WindowSystem.h"
#include "toolkit/CuAppModule.h"
#include "toolkit/CuMessageLoop.h"
#include "toolkit/IuPackageMgr.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

using namespace platform::window;

namespace {

class DemoFrame : public Window {
protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t, intptr_t, bool& handled) override
    {
        if (msg == MsgDestroy) {
            WindowSystem::postQuitMessage(0);
            handled = true;
        }
        return 0;
    }
};

// Ends the loop after a number of frames, or after a time.
class StopAfter : public CuFrameMoveHandler {
public:
    StopAfter(uint32_t frames, uint32_t ms) : m_frames(frames), m_ms(ms) {}
    void onFrameMove(uint32_t elapsed) override
    {
        ++m_seen;
        m_total += elapsed;
        if ((m_frames && m_seen >= m_frames) || (m_ms && m_total >= m_ms))
            WindowSystem::postQuitMessage(0);
    }

private:
    uint32_t m_frames, m_ms, m_seen = 0, m_total = 0;
};

bool writePpm(const std::string& path, const std::vector<uint32_t>& px, uint32_t w, uint32_t h)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    std::fprintf(f, "P6\n%u %u\n255\n", w, h);
    for (uint32_t p : px) {
        unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                static_cast<unsigned char>(p)};
        std::fwrite(rgb, 1, 3, f);
    }
    return std::fclose(f) == 0;
}

}

int main(int argc, char** argv)
{
    // Before any thread starts: SIGTERM closes the window.
    platform::os::TerminationSignal termination([] { WindowSystem::requestEndSession(); });
    std::string data = ".", screenshot;
    uint32_t frames = 0, measure = 0, idleSeconds = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i], v = argv[i + 1];
        if (a == "--data") data = v;
        else if (a == "--frames") frames = static_cast<uint32_t>(std::atoi(v.c_str()));
        else if (a == "--measure") measure = static_cast<uint32_t>(std::atoi(v.c_str()));
        else if (a == "--idle") idleSeconds = static_cast<uint32_t>(std::atoi(v.c_str()));
        else if (a == "--screenshot") screenshot = v;
    }
    if (!getPackageMgr()->init(NzFoundation::CzString((data + "/datafiles").c_str()), NzFoundation::CzString(u"zrr")))
        std::fprintf(stderr, "demo3d: no packages in %s/datafiles (run assetgen first)\n", data.c_str());

    DemoFrame frame;
    if (!frame.createTopLevel("demo3d", {0, 0, 1028, 744})) {
        std::fprintf(stderr, "demo3d: cannot open a window\n");
        return 1;
    }
    DemoScene scene;
    // Created empty and then laid out, as a frame lays out its view: the first
    // size change gives the back buffer the view's size.
    if (!scene.create(frame, {0, 0, 0, 0}) || !scene.isDeviceOk()) {
        std::fprintf(stderr, "demo3d: cannot create the 3D view\n");
        return 1;
    }
    scene.moveWindow(frame.clientRect());
    scene.setHoverListener([](const std::string& name) {
        std::printf("under the mouse: %s\n", name.empty() ? "(nothing)" : name.c_str());
        std::fflush(stdout);
    });

    if (measure) {
        scene.render(); // first frame uploads meshes and textures
        auto start = std::chrono::steady_clock::now();
        for (uint32_t i = 0; i < measure; ++i)
            scene.render();
        std::vector<uint32_t> px;
        uint32_t w, h;
        scene.device().get()->readBackBuffer(px, w, h); // waits for the last frame
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::printf("frame time: %.3f ms mean over %u frames at %ux%u (%s)\n", ms / measure, measure, w, h,
                    scene.device().get()->backendName());
    }

    CuMessageLoop loop;
    CuAppModule::instance().addMessageLoop(&loop);
    loop.setFrameRate(20);
    loop.addFrameMoveHandler(&scene);
    StopAfter stop(frames, idleSeconds * 1000);
    if (frames || idleSeconds)
        loop.addFrameMoveHandler(&stop);
    std::clock_t cpuStart = std::clock();
    auto wallStart = std::chrono::steady_clock::now();
    int code = loop.Run();
    double cpuMs = 1000.0 * double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    double wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count();
    if (idleSeconds)
        std::printf("idle: %.2f%% of one core over %.1f s (%u frames drawn)\n", 100.0 * cpuMs / wallMs, wallMs / 1000,
                    scene.framesDrawn());
    if (!screenshot.empty()) {
        std::vector<uint32_t> px;
        uint32_t w, h;
        scene.device().get()->readBackBuffer(px, w, h);
        if (!writePpm(screenshot, px, w, h))
            std::fprintf(stderr, "demo3d: cannot write %s\n", screenshot.c_str());
    }
    loop.removeFrameMoveHandler(&scene);
    CuAppModule::instance().removeMessageLoop();
    getPackageMgr()->deleteTempFiles();
    scene.destroy();
    frame.destroy();
    return code;
}

// dialogdemo: one toolkit dialog over a device view.
//   dialogdemo [--frames n] [--screenshot file.ppm]

#include "platform/os/TerminationSignal.h"
#include "DialogDemoView.h"

#include "platform/window/WindowSystem.h"
#include "toolkit/CuAppModule.h"
#include "toolkit/CuMessageLoop.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace platform::window;

namespace {

// The top-level window. Its destruction ends the message loop; for other messages handled is left
// as it came.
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

// Ends the loop after a given number of frame moves, whether or not the view drew anything in
// them. A count of 0 means no limit.
class StopAfter : public CuFrameMoveHandler {
public:
    explicit StopAfter(uint32_t frames) : m_frames(frames) {}
    void onFrameMove(uint32_t) override
    {
        // With 3 frames the third call posts the quit message. With 0 the left side is false and
        // m_seen is not even counted.
        if (m_frames && ++m_seen >= m_frames)
            WindowSystem::postQuitMessage(0);
    }

    // Counting frames asks for every frame; otherwise it never has work.
    uint32_t msUntilWork() override { return m_frames ? 0 : kIdle; }

private:
    uint32_t m_frames, m_seen = 0;
};

// Writes a binary PPM: a text header, then three bytes per pixel in the order of px, which must
// hold w * h pixels row by row. Returns false if the file cannot be opened or closed.
bool writePpm(const std::string& path, const std::vector<uint32_t>& px, uint32_t w, uint32_t h)
{
    // Binary mode matters where text mode translates line ends: a colour byte of 0x0A would
    // otherwise become two bytes.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    std::fprintf(f, "P6\n%u %u\n255\n", w, h);
    for (uint32_t p : px) {
        // The top byte, alpha, is dropped: 0xFF203040 is written as 20 30 40.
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
    std::string screenshot;
    uint32_t frames = 0;
    // Arguments are read in pairs. A last option without a value is ignored, as is a pair with an
    // unknown name. A count that is not a number becomes 0, which means no limit.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i], v = argv[i + 1];
        if (a == "--frames")
            frames = static_cast<uint32_t>(std::atoi(v.c_str()));
        else if (a == "--screenshot")
            screenshot = v;
    }
    DemoFrame frame;
    if (!frame.createTopLevel("dialogdemo", {0, 0, 640, 480})) {
        std::fprintf(stderr, "dialogdemo: cannot open a window\n");
        return 1;
    }
    DialogDemoView view;
    if (!view.create(frame, {0, 0, 0, 0}) || !view.isDeviceOk()) {
        std::fprintf(stderr, "dialogdemo: cannot create the view\n");
        return 1;
    }
    // The view was created with an empty rectangle and gets its real size here, before the loop
    // runs.
    view.moveWindow(frame.clientRect());
    view.dialog().onQuit = [] { WindowSystem::postQuitMessage(0); };

    CuMessageLoop loop;
    CuAppModule::instance().addMessageLoop(&loop);
    loop.setFrameRate(20);
    loop.addFrameMoveHandler(&view);
    StopAfter stop(frames);
    // Added even without a frame count; it then reports kIdle and so does not keep the loop awake.
    loop.addFrameMoveHandler(&stop);
    int code = loop.Run();
    // The picture comes from the view's device, so this must stay before view.destroy().
    if (!screenshot.empty()) {
        std::vector<uint32_t> px;
        uint32_t w = 0, h = 0;
        view.device().get()->readBackBuffer(px, w, h);
        if (!writePpm(screenshot, px, w, h))
            std::fprintf(stderr, "dialogdemo: cannot write %s\n", screenshot.c_str());
    }
    // The loop was given the addresses of these two local objects, so they are taken out before
    // the view is destroyed.
    loop.removeFrameMoveHandler(&view);
    loop.removeFrameMoveHandler(&stop);
    CuAppModule::instance().removeMessageLoop();
    view.destroy();
    frame.destroy();
    return code;
}

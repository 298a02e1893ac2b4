// A program that asks the rasteriser to draw on one thread (before its
// first window, as the card tables do) has no pool of workers that each
// flush would wake (Xvfb and Mesa; run without LP_NUM_THREADS set, which
// would choose the pool). A process of its own: the pool is made with the
// first GL context.

#include "platform/gfx/DeviceFactory.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <string>

using namespace platform::gfx;
using namespace platform::window;

TEST(OneThreadTest, AProgramDrawingOnOneThreadHasNoRasteriserWorkers)
{
    rasteriseOnOneThread();
    setBackend(Backend::OpenGL);
    Window top, view;
    ASSERT_TRUE(top.createTopLevel("one thread", {0, 0, 64, 64})) << "no GL 3.3 window";
    ASSERT_TRUE(view.createChild(top, {0, 0, 64, 64}));
    PresentParameters params;
    params.backBufferWidth = params.backBufferHeight = 0;
    DevicePtr device;
    ASSERT_EQ(createDevice(view, params, device), kOk);
    device->clear(kClearTarget, 0xFF204060, 1.0f, 0);
    ASSERT_EQ(device->beginScene(), kOk);
    device->endScene();
    device->present();
    int workers = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* e = readdir(tasks)) {
            std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
            std::string name;
            if (std::getline(comm, name) && name.rfind("llvmpipe", 0) == 0)
                ++workers;
        }
        closedir(tasks);
    }
    EXPECT_EQ(workers, 0);
    device.reset();
    view.destroy();
    top.destroy();
}

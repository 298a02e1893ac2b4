// Every program a player runs, and the demos, end on SIGTERM as on their own
// close, without asking, once their window is up: a session's logout or a
// system shutdown ends them.
#include "RunFolderUpdater.h"
#include "TempFolder.h"

#include "platform/os/Process.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <csignal>
#include <string>
#include <thread>

namespace {

// Whether a window of process pid exists (mapped or not) at the top or one
// level below it (a window manager puts each one into a frame of its own).
bool hasWindow(Display* display, pid_t pid, ::Window under = 0, int depth = 2)
{
    const Atom wmPid = XInternAtom(display, "_NET_WM_PID", False);
    ::Window root, parent, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, under ? under : DefaultRootWindow(display), &root, &parent, &children, &count))
        return false;
    bool found = false;
    for (unsigned int i = 0; i < count && !found; ++i) {
        Atom type;
        int format;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, children[i], wmPid, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                               &data) == Success && data && items == 1)
            found = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid;
        if (data)
            XFree(data);
        if (!found && depth > 1)
            found = hasWindow(display, pid, children[i], depth - 1);
    }
    if (children)
        XFree(children);
    return found;
}

TEST(Sigterm, EveryProgramEndsOnItAsOnItsOwnClose)
{
    testsupport::TempFolder dir{"sigterm-e2e"};
    pid_t gen = platform::os::spawn(ASSETGEN_PATH, {ASSETGEN_PATH, dir.path().string()}, {});
    ASSERT_GT(gen, 0);
    ASSERT_EQ(platform::os::waitExit(gen, 300000), 0);
    e2e::installUpdater(dir.path(), 0);
    ::setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    // A window may go while it is looked at; it is then just not the one.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });

    struct Row {
        const char* program;
        std::vector<std::string> args;
    } rows[] = {{ATRIUM_PATH, {}},
                {LORD_PATH, {"alice"}},
                {PIG_PATH, {"alice"}},
                {CREST_PATH, {"alice"}},
                {LADDER_PATH, {"alice"}},
                {DICE_PATH, {"alice"}},
                {PAVILION_PATH, {"alice"}},
                {DIALOGDEMO_PATH, {}},
                {DEMO3D_PATH, {"--data", dir.path().string()}}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.program);
        std::vector<std::string> argv = {"/bin/sh", "-c", "cd \"$1\" && shift && exec \"$@\" 2>>\"$0.log\"",
                                         dir.file("programs"), dir.path().string(), r.program};
        argv.insert(argv.end(), r.args.begin(), r.args.end());
        pid_t pid = platform::os::spawn("/bin/sh", argv, {});
        ASSERT_GT(pid, 0);
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!hasWindow(display, pid) && platform::os::reapIfEnded(pid) == -1 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20)); // polled until the deadline
        ASSERT_TRUE(hasWindow(display, pid)) << "no window";
        ASSERT_EQ(::kill(pid, SIGTERM), 0);
        const int code = platform::os::waitExit(pid, 30000);
        if (code == -1)
            platform::os::terminateNow(pid), platform::os::waitExit(pid, 5000);
        std::ifstream log(dir.file("programs.log"));
        std::stringstream text;
        text << log.rdbuf();
        EXPECT_GE(code, 0) << "still running; its log:\n" << text.str().substr(text.str().size() > 3000 ? text.str().size() - 3000 : 0);
        EXPECT_LT(code, 128) << "ended by the signal, not by its own close";
    }
    XCloseDisplay(display);
}

}

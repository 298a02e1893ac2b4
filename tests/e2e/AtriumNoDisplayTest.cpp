// The shipped lobby started where no display is: every box it would show
// goes to standard error and it ends at once with code 0, the first copy as
// well as a second one that finds a lobby running.
#include "AtriumPicture.h"
#include "RunFolderUpdater.h"
#include "TempFolder.h"

#include "platform/os/Process.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using atriume2e::readAll;

TEST(AtriumNoDisplay, TheBoxesGoToStandardErrorAndTheLobbyEnds)
{
    testsupport::TempFolder dir{"atrium-nodisplay"};
    pid_t gen = platform::os::spawn(ASSETGEN_PATH, {ASSETGEN_PATH, dir.path().string()}, {});
    ASSERT_GT(gen, 0);
    ASSERT_EQ(platform::os::waitExit(gen, 300000), 0);
    e2e::installUpdater(dir.path(), 0);
    ::setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
    std::filesystem::create_directories(dir.file("config/atrium"));

    struct Row {
        const char* name;
        bool lobbyRunning; // the single-instance lock already taken
        const char* line;
    } rows[] = {
        {"the only lobby", false, "[MessageBox] 严重错误: 无法创建主窗口 -> OK"},
        {"a second lobby", true,
         "[MessageBox] Orvane社区: 一个“Orvane社区”客户端正在运行。（不能同时运行一个以上的程序） -> OK"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int lock = row.lobbyRunning ? platform::os::acquireInstanceLock("ZRHallMutex") : -1;
        ASSERT_EQ(row.lobbyRunning, lock >= 0);
        const std::string log = dir.file(std::string("atrium-") + (row.lobbyRunning ? "second" : "first") + ".log");
        pid_t pid = platform::os::spawn(
            "/bin/sh",
            {"/bin/sh", "-c", "cd \"$1\" && exec env -u DISPLAY -u WAYLAND_DISPLAY \"$0\" >\"$2\" 2>&1", ATRIUM_PATH,
             dir.path().string(), log},
            {});
        ASSERT_GT(pid, 0);
        const int code = platform::os::waitExit(pid, 120000);
        if (code == -1)
            platform::os::terminate(pid), platform::os::waitExit(pid, 5000);
        platform::os::releaseInstanceLock(lock);
        EXPECT_EQ(code, 0) << "ends by itself, as after the box\n" << readAll(log);
        EXPECT_NE(readAll(log).find(row.line), std::string::npos) << readAll(log);
    }
}

}

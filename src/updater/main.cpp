// ZRUpdate: renews a folder of the lobby from the update service, then starts
// the program it was asked to (the lobby again). Started by the lobby as
//   ZRUpdate /r FOLDER /u SUBFOLDER /t N /p PROGRAM /s N /v N
// The service is the one "srvconfig.xml" beside the program names.
// Exit code 0 when the folder is renewed, 1 when an update failed (nothing
// is started then, so a broken release does not start the lobby in a loop), 2
// on a bad command line.

#include "atrium/core/CuUpdateCheck.h"
#include "platform/os/Process.h"
#include "updater/CuUpdaterRun.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    updater::UpdaterSwitches switches;
    if (!updater::parseUpdaterSwitches(args, switches)) {
        std::fprintf(stderr, "usage: ZRUpdate /r FOLDER /u SUBFOLDER /t N /p PROGRAM /s N /v N\n");
        return 2;
    }
    // The updater lives in the "updater" folder of the installation it renews.
    CuUpdateCheck service(platform::os::moduleFolder() + "/..");
    if (!service.loadServerConfig()) {
        std::fprintf(stderr, "ZRUpdate: updater/srvconfig.xml names no update service\n");
        return 1;
    }
    const updater::UpdateOutcome outcome = updater::renewFolder(service, switches);
    for (const std::string& path : outcome.replaced)
        std::printf("ZRUpdate: renewed %s\n", path.c_str());
    if (!outcome.ok) {
        std::fprintf(stderr, "ZRUpdate: the update failed, nothing more is replaced: %s\n", outcome.failure.c_str());
        return 1;
    }
    if (switches.program.empty())
        return 0;
    // The program starts in the renewed folder; a plain name is looked for there.
    std::error_code ec;
    std::filesystem::current_path(switches.folder, ec);
    const std::string program = switches.program.find('/') == std::string::npos ? "./" + switches.program
                                                                                 : switches.program;
    const pid_t pid = ec ? -1 : platform::os::spawn(program, {program}, {});
    if (pid < 0) {
        std::fprintf(stderr, "ZRUpdate: cannot start %s\n", switches.program.c_str());
        return 1;
    }
    std::printf("ZRUpdate: started %s (process %d)\n", switches.program.c_str(), static_cast<int>(pid));
    return 0;
}

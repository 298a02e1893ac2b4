#include "pavilion/app/PavilionMain.h"

#include "pavilion/app/CMainFrame.h"

#include "foundation/commands/CommonCommands.h"
#include "foundation/core/Utf8.h"
#include "foundation/xml/AtriumConfig.h"
#include "foundation/messaging/CzPipeChannel.h"
#include "pavilion/commands/MahjongCommands.h"
#include "platform/os/TerminationSignal.h"
#include "platform/window/WindowSystem.h"
#include "toolkit/CuAppModule.h"
#include "toolkit/CuMessageLoop.h"
#include "toolkit/IuPackageMgr.h"
#include "toolkit/web/CommunityConfig.h"

#include <csignal>
#include <cstdio>
#include <string>

namespace {
constexpr uint8_t kFramesPerSecond = 20;
}

int runPavilion(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    // Before any thread starts: SIGTERM closes the frame as a confirmed close does.
    platform::os::TerminationSignal termination([] { platform::window::WindowSystem::requestEndSession(); });
    std::string line;
    for (int i = 1; i < argc; ++i)
        line += (i > 1 ? " " : "") + std::string(argv[i]);
    std::u16string wide = NzFoundation::utf8ToUtf16(line);
    // The login name is the first word; the rest carries the pipe switches.
    size_t blank = wide.find(u' ');
    std::u16string loginName = wide.substr(0, blank);
    int readHandle = -1, writeHandle = -1;
    if (blank != std::u16string::npos)
        NzMessaging::parsePipeHandles(std::u16string_view(wide).substr(blank), readHandle, writeHandle);

    registerCommonCommands();
    registerMahjongCommands();
    CmJoinGameCmdOp::setProcessSeatForm(4);

    // The tiles, the table and the sounds come from the packages beside the program's working folder.
    if (IuPackageMgr* packages = getPackageMgr())
        packages->init(NzFoundation::CzString(u"./datafiles"), NzFoundation::CzString(u"zrr"));

    // The match and recharge pages come from the community the lobby is configured for.
    toolkit::useConfiguredCommunityServer(NzFoundation::AtriumConfig::load());

    CuMessageLoop loop;
    CuAppModule::instance().addMessageLoop(&loop);
    int code = 0;
    {
        CMainFrame frame(loginName, readHandle, writeHandle);
        // Made unseen and minimised: the server's first start request shows
        // the table. Shown while it loads, it would stand over the lobby and
        // take the presses meant for it.
        if (!frame.create(platform::window::StyleHidden)) {
            CuAppModule::instance().removeMessageLoop();
            return 0;
        }
        loop.setFrameRate(kFramesPerSecond);
        // The table keeps playing while it asks: the frames go on inside its boxes.
        loop.setFramesInModalRuns(true);
        loop.addFrameMoveHandler(&frame);
        code = loop.Run();
        loop.removeFrameMoveHandler(&frame);
    }
    if (IuPackageMgr* packages = getPackageMgr())
        packages->deleteTempFiles();
    CuAppModule::instance().removeMessageLoop();
    return code;
}

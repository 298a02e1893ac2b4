#include "atrium/app/LobbyMain.h"

#include "atrium/app/CDialogTip.h"
#include "atrium/app/CMainFrame.h"
#include "atrium/app/CuMJRoomView.h"
#include "atrium/core/CuCommunityForms.h"
#include "atrium/core/CuLobbyCore.h"
#include "atrium/core/CuUpdater.h"
#include "atrium/core/LobbyStartup.h"
#include "platform/controls/MessageBox.h"
#include "platform/os/Process.h"
#include "platform/os/TerminationSignal.h"
#include "platform/web/BrowserLauncher.h"
#include "platform/web/CommunitySite.h"
#include "platform/window/WindowSystem.h"
#include "toolkit/web/CommunityConfig.h"

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>

using namespace platform::window;

namespace {
// The community's page with the latest client, for an install that cannot update itself.
constexpr char kClientDownloadPath[] = "/download/";
}

int runLobby(int argc, char** argv, CuLobbyDriver* driver)
{
    std::signal(SIGPIPE, SIG_IGN);
    // Before any thread starts: SIGTERM closes the lobby at once (no lottery, no question).
    platform::os::TerminationSignal termination([] { WindowSystem::requestEndSession(); });
    std::string commandLine;
    for (int i = 1; i < argc; ++i)
        commandLine += (i > 1 ? " " : "") + std::string(argv[i]);
    const std::string programFolder = platform::os::moduleFolder();

    const NzFoundation::AtriumConfig config = NzFoundation::AtriumConfig::load();
    // The community's forms and pages off loopback go through TLS, trusting the lobby's CA.
    toolkit::useConfiguredCommunityServer(config);
    CuLobbyCore core(config);
    // The run folder is the installation: its configuration, location files,
    // version files and updater.
    std::error_code ec;
    const std::string installFolder = std::filesystem::current_path(ec).string() + "/";
    CuLobbyStart start = runLobbyStart(core.hall(), commandLine, installFolder);
    if (!start.message.text().empty())
        platform::controls::MessageBox::show(nullptr, start.message.text(), start.title.text(), start.style);
    if (start.openDownloadPage)
        platform::web::openInBrowserOrTell(nullptr, platform::web::communityUrl(kClientDownloadPath));
    if (start.action == CuLobbyStart::Exit)
        return 0;
    if (start.action == CuLobbyStart::Update) {
        // The lobby started again by the updater must find the lock free.
        releaseLobbyStart(start);
        CuUpdater::launch(installFolder, CuUpdaterRequest::restartRequest(installFolder, platform::os::modulePath()));
        return 0;
    }
    if (start.renewLocations) {
        CDialogTip tip;
        tip.open();
        CuUpdater::launch(installFolder, CuUpdaterRequest::folderRequest(installFolder, "LocationCfg"));
    }
    core.loadLocations(".", platform::os::configFolder() + "/lastGames.xml");

    if (driver)
        driver->attach(core);

    int code = 0;
    {
        CMainFrame frame(core, programFolder);
        // Without a display the frame would run where nobody sees it: the
        // box's words go to standard error and the lobby ends at once.
        if (!WindowSystem::hasDisplay() || !frame.create()) {
            frame.destroy();
            platform::controls::MessageBox::show(nullptr, u"无法创建主窗口", u"严重错误");
            releaseLobbyStart(start);
            return 0;
        }
        core.start();
        for (;;) {
            Message m;
            if (WindowSystem::peekMessage(m, true)) {
                if (m.id == MsgQuit) {
                    code = static_cast<int>(m.wParam);
                    break;
                }
                // The room takes the keys meant for its chat before they are dispatched.
                if (!frame.roomView().preTranslateMessage(m))
                    WindowSystem::dispatchMessage(m);
                continue;
            }
            if (driver && driver->active()) {
                if (!driver->tick(frame)) {
                    code = 3;
                    frame.destroy();
                    break;
                }
                WindowSystem::waitMessage(20);
            } else {
                WindowSystem::waitMessage(1000);
            }
        }
        core.stop();
        core.endGame(3000);
    }
    releaseLobbyStart(start);
    return code;
}

/*
 * Builds the updater's command line from a request and starts the program, waiting for its end if
 * the request says so. checkGame() ties this to CuUpdateCheck: it asks whether a game's folder is
 * outdated, launches the updater for that folder and asks again to learn the outcome.
 */
#include "atrium/core/CuUpdater.h"

#include "atrium/core/CuUpdateCheck.h"
#include "platform/os/Process.h"
#include "updater/UpdateManifest.h"

#include <climits>
#include <filesystem>

CuUpdaterRequest CuUpdaterRequest::restartRequest(const std::string& folder, const std::string& program)
{
    // The wait flag stays false and the sub-folder empty: the caller does not block on an updater
    // that is to start the program again.
    CuUpdaterRequest r;
    r.folder = folder;
    r.timeout = 1;
    r.program = program;
    r.restart = 1;
    r.version = 1;
    return r;
}

CuUpdaterRequest CuUpdaterRequest::folderRequest(const std::string& folder, const std::string& subFolder)
{
    CuUpdaterRequest r;
    // A slash goes in only where one is needed: "/opt/lobby" and "games/a" give
    // "/opt/lobby/games/a". An empty folder gets none, since that would turn the result into an
    // absolute path.
    r.folder = folder + (folder.empty() || folder.back() == '/' ? "" : "/") + subFolder;
    r.subFolder = subFolder;
    r.version = 1;
    r.wait = true;
    return r;
}

std::string CuUpdater::programPath(const std::string& programFolder)
{
    return programFolder + (programFolder.empty() || programFolder.back() == '/' ? "" : "/") + "updater/ZRUpdate";
}

bool CuUpdater::filesPresent(const std::string& programFolder)
{
    const std::string folder = programFolder + (programFolder.empty() || programFolder.back() == '/' ? "" : "/");
    // With an error code passed in, a file that cannot be examined counts as absent instead of
    // throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(programPath(programFolder), ec)
        && std::filesystem::is_regular_file(folder + "updater/srvconfig.xml", ec);
}

std::vector<std::string> CuUpdater::switches(const CuUpdaterRequest& r)
{
    return {"/r", r.folder, "/u", r.subFolder, "/t", std::to_string(r.timeout), "/p", r.program,
            "/s", std::to_string(r.restart), "/v", std::to_string(r.version)};
}

void CuUpdater::launch(const std::string& programFolder, const CuUpdaterRequest& request)
{
    const std::string program = programPath(programFolder);
    std::vector<std::string> argv{program};
    for (std::string& s : switches(request))
        argv.push_back(std::move(s));
    const pid_t pid = platform::os::spawn(program, argv, {});
    // A failed start gives no process to wait for, so the call returns at once.
    if (pid > 0 && request.wait)
        platform::os::waitExit(pid, INT_MAX);
}

bool CuUpdater::checkGame(const std::string& programFolder, const std::string& clientPath)
{
    // "games\a\client.exe" becomes "games/a". Backslashes are turned before the confinement check
    // so that it sees the path in the form used afterwards. A bare file name has no folder and
    // passes as up to date.
    const size_t slash = clientPath.find_last_of("/\\");
    std::string folder = slash == std::string::npos ? std::string() : clientPath.substr(0, slash);
    for (char& c : folder)
        if (c == '\\')
            c = '/';
    // A path that could leave the program folder names nothing to renew.
    if (folder.empty() || !updater::isConfinedPath(folder))
        return true;
    CuUpdateCheck check(programFolder);
    if (!check.isOutdated(folder, folder))
        return true;
    launch(programFolder, CuUpdaterRequest::folderRequest(programFolder, folder));
    // launch() reports nothing, so the versions are compared afresh. A service that cannot be
    // reached by now also yields true, because isOutdated() is then false.
    return !check.isOutdated(folder, folder);
}

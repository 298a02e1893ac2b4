/*
 * Starts a game client through the messaging layer and keeps its process id and pipe ends in a
 * record that can later wait for it, end it and close the pipes. A process id or pipe end of 0
 * means there is none, and the methods test for that before they act. Small helpers build the
 * client's command line and split it into words.
 */
#include "atrium/core/GameProcessInfo.h"

#include "foundation/core/CzLog.h"
#include "foundation/messaging/GameClientLaunch.h"
#include "platform/os/Process.h"
#include "foundation/core/LogModules.h"

namespace os = platform::os;

namespace {
constexpr NzFoundation::CzLogCategory kLaunchLog =
    NzFoundation::logCategory(NzFoundation::LogArea::Lobby, NzFoundation::LogModule::GameLaunch);
// After a kill the child is gone at once; this only bounds the reap.
constexpr int kKillWaitMs = 2000;
}

bool GameProcessInfo::isAlive() const
{
    return processId > 0 && os::isAlive(processId);
}

void GameProcessInfo::closePipes()
{
    // A 0 stands for an end that was never opened, so it is replaced by -1 and descriptor 0 is not
    // closed by mistake. Resetting both to 0 lets a second call pass without closing reused
    // numbers.
    os::closeFd(lobbyRead > 0 ? lobbyRead : -1);
    os::closeFd(lobbyWrite > 0 ? lobbyWrite : -1);
    lobbyRead = lobbyWrite = 0;
}

bool GameProcessInfo::waitEnded(int waitMs) const
{
    // No process counts as ended. A negative wait result does not settle it, so the process itself
    // is then asked.
    if (processId <= 0 || os::waitExit(processId, waitMs) >= 0)
        return true;
    return !isAlive();
}

void GameProcessInfo::end(int waitMs)
{
    // A child that is already gone skips both signals, but the pipes are closed on every path.
    if (isAlive()) {
        os::terminate(processId);
        if (!waitEnded(waitMs)) {
            NZ_WARN(kLaunchLog, "[Warning] GameProcessInfo::end(); [%d] ignored the request to end; killed\n",
                    static_cast<int>(processId));
            os::terminateNow(processId);
            waitEnded(kKillWaitMs);
        }
    }
    closePipes();
}

std::string gameCommandLine(const std::string* parameter, int childRead, int childWrite)
{
    return NzMessaging::gameClientCommandLine(parameter ? *parameter : std::string(), childRead, childWrite);
}

std::vector<std::string> commandLineWords(const std::string& commandLine)
{
    std::vector<std::string> words;
    size_t start = 0;
    // Two blanks in a row give an empty span, which is skipped: in "a  b" the spans are 0-1, 2-2
    // and 3-4, so the words are "a" and "b". The last step sets start past the size and ends the
    // loop.
    while (start <= commandLine.size()) {
        size_t end = commandLine.find(' ', start);
        if (end == std::string::npos)
            end = commandLine.size();
        if (end > start)
            words.push_back(commandLine.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

std::string gameClientParameter(const std::string& loginName, const std::string& launchParameter)
{
    return loginName + " " + launchParameter;
}

GameProcessInfo launchGameClient(const std::string& programPath, const std::string* parameter)
{
    // The pipes and the start are the foundation's, shared with the test harness.
    NzMessaging::GameProcessInfo started =
        NzMessaging::launchGameClient(programPath, parameter ? *parameter : std::string());
    GameProcessInfo info;
    info.processId = started.processId;
    info.childRead = started.childRead;
    info.childWrite = started.childWrite;
    info.lobbyRead = started.lobbyRead;
    info.lobbyWrite = started.lobbyWrite;
    // Any id not above 0 is stored as 0, the one value the record uses for a failed start.
    if (info.processId <= 0) {
        NZ_ERROR(kLaunchLog, "[Error] launchGameClient(); cannot start [%s]\n", programPath.c_str());
        info.processId = 0;
        info.closePipes();
    }
    return info;
}

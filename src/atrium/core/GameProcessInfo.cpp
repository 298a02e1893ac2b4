#include "atrium/core/GameProcessInfo.h"

#include "foundation/core/CzLog.h"
#include "platform/os/Process.h"

namespace os = platform::os;

namespace {
const NzFoundation::CzLogCategory kLaunchLog{5, 101};
}

bool GameProcessInfo::isAlive() const
{
    return processId > 0 && os::isAlive(processId);
}

void GameProcessInfo::closePipes()
{
    os::closeFd(lobbyRead > 0 ? lobbyRead : -1);
    os::closeFd(lobbyWrite > 0 ? lobbyWrite : -1);
    lobbyRead = lobbyWrite = 0;
}

void GameProcessInfo::end(int waitMs)
{
    if (isAlive()) {
        os::terminate(processId);
        os::waitExit(processId, waitMs);
    }
    closePipes();
}

std::string gameCommandLine(const std::string* parameter, int childRead, int childWrite)
{
    std::string line;
    if (parameter)
        line = " " + *parameter;
    return line + " -r" + std::to_string(childRead) + " -w" + std::to_string(childWrite);
}

std::vector<std::string> commandLineWords(const std::string& commandLine)
{
    std::vector<std::string> words;
    size_t start = 0;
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
    GameProcessInfo info;
    os::PipeEnds toClient, fromClient;
    if (!os::createPipe(fromClient, true, kGamePipeBytes))
        return info;
    if (!os::createPipe(toClient, true, kGamePipeBytes)) {
        os::closeFd(fromClient.readFd);
        os::closeFd(fromClient.writeFd);
        return info;
    }
    info.childRead = toClient.readFd;
    info.childWrite = fromClient.writeFd;
    info.lobbyRead = fromClient.readFd;
    info.lobbyWrite = toClient.writeFd;

    // No shell: the words go to the program as they are.
    std::vector<std::string> argv = {programPath};
    for (std::string& word : commandLineWords(gameCommandLine(parameter, info.childRead, info.childWrite)))
        argv.push_back(std::move(word));
    info.processId = os::spawn(programPath, argv, {info.childRead, info.childWrite});
    // The child's ends belong to the child now.
    os::closeFd(info.childRead);
    os::closeFd(info.childWrite);
    if (info.processId <= 0) {
        NZ_ERROR(kLaunchLog, "[Error] launchGameClient(); cannot start [%s]\n", programPath.c_str());
        info.processId = 0;
        info.closePipes();
    }
    return info;
}

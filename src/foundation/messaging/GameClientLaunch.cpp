/*
 * Starts a game client tied to this process by two one-way pipes and fills the record the lobby
 * keeps of it. launchGameClient makes both pipes, then createGameProcess spawns the program with
 * one end of each. The same two descriptor numbers go into the argument vector and into the
 * inherit list, which is how the child learns which ends are its own. After the spawn this process
 * drops the child's ends and keeps the opposite two in the record until closeLobbyEnds.
 */
#include "foundation/messaging/GameClientLaunch.h"

#include "platform/os/Process.h"

namespace NzMessaging {

namespace os = platform::os;

bool GameProcessInfo::isAlive() const
{
    // Id 0 marks a failed start, so the system is not asked about it.
    return processId > 0 && os::isAlive(processId);
}

void GameProcessInfo::closeLobbyEnds()
{
    if (lobbyRead > 0)
        os::closeFd(lobbyRead);
    if (lobbyWrite > 0)
        os::closeFd(lobbyWrite);
    // Zeroed so that a second call closes nothing; by then the numbers may belong to other
    // descriptors.
    lobbyRead = 0;
    lobbyWrite = 0;
}

std::string gameClientCommandLine(std::string_view parameter, int childRead, int childWrite)
{
    std::string line;
    if (!parameter.empty()) {
        line += ' ';
        line += parameter;
    }
    line += " -r" + std::to_string(childRead) + " -w" + std::to_string(childWrite);
    return line;
}

std::vector<std::string> gameClientArguments(const std::string& programPath, std::string_view parameter,
                                             int childRead, int childWrite)
{
    // The program path goes in whole, so blanks in it do not split it as they split the parameter.
    std::vector<std::string> argv{programPath};
    std::string line = gameClientCommandLine(parameter, childRead, childWrite);
    size_t pos = 0;
    while (pos < line.size()) {
        size_t blank = line.find(' ', pos);
        if (blank == std::string::npos)
            blank = line.size();
        // Skips the empty pieces that leading or doubled blanks make: " bob 7 -r5 -w8" gives bob,
        // 7, -r5 and -w8.
        if (blank > pos)
            argv.push_back(line.substr(pos, blank - pos));
        pos = blank + 1;
    }
    return argv;
}

void createGameProcess(GameProcessInfo& record, const std::string& programPath, std::string_view parameter,
                       int childRead, int childWrite)
{
    record.childRead = childRead;
    record.childWrite = childWrite;
    pid_t pid = os::spawn(programPath, gameClientArguments(programPath, parameter, childRead, childWrite),
                          {childRead, childWrite});
    record.processId = pid > 0 ? pid : 0;
}

GameProcessInfo launchGameClient(const std::string& programPath, std::string_view parameter)
{
    GameProcessInfo record;
    os::PipeEnds toLobby, toClient;
    if (!os::createPipe(toLobby, true, kGamePipeBytes))
        return record;
    if (!os::createPipe(toClient, true, kGamePipeBytes)) {
        // The first pipe already exists here and is not yet in the record, so nobody else could
        // close it.
        os::closeFd(toLobby.readFd);
        os::closeFd(toLobby.writeFd);
        return record;
    }
    createGameProcess(record, programPath, parameter, toClient.readFd, toLobby.writeFd);
    // The child holds its own copies now; ours would keep the pipes open after it ends.
    os::closeFd(toClient.readFd);
    os::closeFd(toLobby.writeFd);
    record.lobbyRead = toLobby.readFd;
    record.lobbyWrite = toClient.writeFd;
    return record;
}

}

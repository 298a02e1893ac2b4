#pragma once
// The lobby's side of the pipe link to a game client: two anonymous pipes, the
// child started with its two ends inherited and named on its command line as
// " <parameter> -r<fd> -w<fd>", and the record the lobby keeps of it. The game
// client's side is parsePipeHandles and CzPipeChannel.

#include <string>
#include <string_view>
#include <vector>

namespace NzMessaging {

struct GameProcessInfo {
    // The child's process id; 0 when the start failed.
    int processId = 0;
    // The numbers the child was given for its ends. This process closes its
    // copies right after the start, so they are only names here.
    int childRead = 0;
    int childWrite = 0;
    // This process's ends: it reads what the child writes, and writes what the
    // child reads. The record's owner closes them (closeLobbyEnds).
    int lobbyRead = 0;
    int lobbyWrite = 0;

    bool isAlive() const;
    void closeLobbyEnds();
};

// Size of each pipe's buffer, as the game clients expect it.
constexpr size_t kGamePipeBytes = 10240;

// " %s -r%d -w%d" with the parameter, or " -r%d -w%d" when it is empty.
std::string gameClientCommandLine(std::string_view parameter, int childRead, int childWrite);
// The command line as the child's argument vector (split at blanks), behind
// argv[0] = the program path.
std::vector<std::string> gameClientArguments(const std::string& programPath, std::string_view parameter,
                                             int childRead, int childWrite);

// Starts the program with the two ends inherited under their numbers; fills
// processId, childRead and childWrite of the record.
void createGameProcess(GameProcessInfo& record, const std::string& programPath, std::string_view parameter,
                       int childRead, int childWrite);

// Creates the two pipes (all four ends non-blocking), starts the client and
// returns the record. The parameter is the login name, a blank and the launch
// parameter. A failed start leaves processId 0 and the lobby ends open; a
// failed pipe leaves every end 0.
GameProcessInfo launchGameClient(const std::string& programPath, std::string_view parameter);

}

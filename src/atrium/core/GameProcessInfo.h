#pragma once
// A started game client: its process and the lobby's two pipe ends. The
// child reads what the lobby writes into lobbyWrite and writes what the lobby
// reads from lobbyRead; the child's own ends keep their numbers in the child
// (passed as "-r" and "-w") and are closed in the lobby once it runs.

#include "foundation/messaging/GameClientLaunch.h"

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

struct GameProcessInfo {
    pid_t processId = 0; // 0 when the start failed
    int childRead = 0;
    int childWrite = 0;
    int lobbyRead = 0;
    int lobbyWrite = 0;

    // True while the child runs.
    bool isAlive() const;
    // Asks a running child to end, waits up to waitMs for it (one that
    // ignores the request is then killed), and closes the lobby's ends. Only
    // this record's own child is ever ended.
    void end(int waitMs);
    // Waits up to waitMs for the child to end by itself; true when it has.
    bool waitEnded(int waitMs) const;
    // Closes the lobby's two ends (the child keeps running).
    void closePipes();
};

// Pipe buffer size of each direction.
constexpr size_t kGamePipeBytes = NzMessaging::kGamePipeBytes;

// The command line behind the program path: " <parameter> -r<read> -w<write>",
// or " -r<read> -w<write>" without a parameter.
std::string gameCommandLine(const std::string* parameter, int childRead, int childWrite);
// The words the child receives (blank-separated, empty words dropped); it
// joins them with blanks to read its command line.
std::vector<std::string> commandLineWords(const std::string& commandLine);
// The parameter the lobby passes: the login name, a blank, the launch parameter.
std::string gameClientParameter(const std::string& loginName, const std::string& launchParameter);

// Creates the two pipes (non-blocking on every end) and starts the program.
// A failed start leaves processId 0 and no pipe ends open.
GameProcessInfo launchGameClient(const std::string& programPath, const std::string* parameter);

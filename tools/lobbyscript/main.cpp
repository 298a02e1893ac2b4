// lobbyscript: the lobby core without windows, driven by its command line.
//
//   lobbyscript --run-folder DIR --user NAME (--chair ID | --quick ROOM --chairs N)
//               [--room ID] [--game PATH] [--param TEXT] [--wait CLASS] [--count N] [--timeout-ms N]
//
// Reads AtriumConfig.xml and LocationCfg/ from the run folder and the password
// from standard input (first line). Connects, logs in, enters the room (when
// given), takes the chair (or quick-joins), launches the game client for the
// seat with the pipe pair and the seat ticket, and waits for a command of the
// given class from the client's pipe (the count-th one, when a count is given). One line per step on standard output;
// exit code 0 when every step succeeded, else the number of the failed step.

#include "atrium/core/CuScriptedLobby.h"
#include "foundation/core/CzLog.h"
#include "servers/common/CommandLine.h"

#include <cstdio>
#include <iostream>
#include <string>

namespace {

int fail(int step, const char* what)
{
    std::printf("failed %s\n", what);
    std::fflush(stdout);
    return step;
}

}

int main(int argc, char** argv)
{
    std::string runFolder = ".", user, game, param = "1", wait = "CmJoinGameCmdOp";
    uint32_t chair = 0, room = 0, quickRoom = 0, chairs = 0, count = 1, timeoutMs = 20000;
    servers::CommandLine line;
    line.text("--run-folder", runFolder).text("--user", user).text("--game", game).text("--param", param);
    line.text("--wait", wait).number("--chair", 1, UINT32_MAX, chair).number("--room", 1, UINT32_MAX, room);
    line.number("--quick", 1, UINT32_MAX, quickRoom).number("--chairs", 1, 10, chairs);
    line.number("--count", 1, 1000, count).number("--timeout-ms", 100, 600000, timeoutMs);
    std::string error;
    if (!line.parse(argc, argv, error) || user.empty() || (chair == 0 && quickRoom == 0)) {
        std::fprintf(stderr, "lobbyscript: %s\n", error.empty() ? "--user and --chair or --quick are needed" : error.c_str());
        return 64;
    }
    std::string password;
    std::getline(std::cin, password);
    NzFoundation::CzLog::instance().setLevel(1);

    const std::string configPath = runFolder + "/AtriumConfig.xml";
    NzFoundation::AtriumConfig config = NzFoundation::AtriumConfig::load(configPath.c_str());
    CuScriptedLobby lobby(config, runFolder);
    const int t = static_cast<int>(timeoutMs);
    if (!lobby.waitConnected(t))
        return fail(1, "connect");
    std::printf("connected\n");
    if (!lobby.login(user, password, 1, t))
        return fail(2, "login");
    std::printf("logged-in %u\n", lobby.ownUserId());
    if (room != 0 && lobby.moveTo(room, t).kind != CuScriptedLobby::Answer::Moved)
        return fail(3, "room");
    CuScriptedLobby::Answer seat = chair != 0 ? lobby.moveTo(chair, t) : lobby.quickJoin(quickRoom, chairs, t);
    if (seat.kind != CuScriptedLobby::Answer::Seated) {
        std::printf("refused %u\n", seat.code);
        return fail(4, "seat");
    }
    std::printf("seated %u port %u\n", seat.chairId, seat.serverPort);
    std::fflush(stdout);
    if (game.empty())
        return 0;
    if (!lobby.launchGame(game, param))
        return fail(5, "launch");
    std::printf("launched %d\n", static_cast<int>(lobby.core().game().processId));
    std::fflush(stdout);
    for (uint32_t n = 1; n <= count; ++n) {
        if (!lobby.waitForPipeCommand(wait.c_str(), t, n))
            return fail(6, "pipe");
        std::printf("pipe %s %u\n", wait.c_str(), n);
        std::fflush(stdout);
    }
    return 0;
}

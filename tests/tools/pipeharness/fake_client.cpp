// A stand-in game client for the harness tests, started as the lobby starts a
// real one: "fake_client <login> [<parameter>...] -r<fd> -w<fd>". It reports
// what it was given and echoes what the lobby sends:
// - at start, CmThrownMsg code 7000 + 1 (read end non-blocking) + 2 (write end
//   non-blocking), text1 the login name, text2 the rest of the command line;
// - for each CmJoinGameCmd, CmJoinGameCmdOp with the frame's header user id in
//   the joined seat and as the reply's user, the join's chair id, and as the
//   room the number of commands in that frame; then CmThrownMsg with the
//   CmSrvInfo port as code, its ticket as text1 and the join's check string as
//   text2;
// - for CmQuitGame, CmThrownMsg 2008 and CmQuitGame, then exit code 0.
// Exit codes: 2 no pipe switches, 3 the lobby went away, 5 a send failed.
#include "foundation/commands/CommonCommands.h"
#include "foundation/messaging/CzPipeChannel.h"
#include "platform/os/Process.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

NzMessaging::CzPipeChannel g_pipe;
uint32_t g_userId = 0;

bool sendToLobby(NzMessaging::CzCommand& command)
{
    NzMessaging::CzMessage out;
    out.userId = g_userId;
    out.setCommand(command);
    return g_pipe.send(out, 1000) == 0;
}

bool notice(uint32_t code, const std::string& text1, const std::string& text2)
{
    CmThrownMsg msg;
    msg.m_msgId = code;
    msg.text1 = NzFoundation::CzString(text1.c_str());
    msg.text2 = NzFoundation::CzString(text2.c_str());
    return sendToLobby(msg);
}

}

int main(int argc, char** argv)
{
    registerCommonCommands();
    std::string line;
    for (int i = 1; i < argc; ++i)
        line += std::string(i > 1 ? " " : "") + argv[i];
    size_t blank = line.find(' ');
    std::string login = line.substr(0, blank);
    std::string rest = blank == std::string::npos ? line : line.substr(blank + 1);
    int readFd = 0, writeFd = 0;
    if (!NzMessaging::parsePipeHandles(std::u16string(rest.begin(), rest.end()), readFd, writeFd))
        return 2;
    g_pipe = NzMessaging::CzPipeChannel(readFd, writeFd);
    uint32_t flags = (platform::os::isNonBlocking(readFd) ? 1 : 0) + (platform::os::isNonBlocking(writeFd) ? 2 : 0);
    if (!notice(7000 + flags, login, rest))
        return 5;

    CmSrvInfo server;
    for (;;) {
        NzMessaging::CzMessage in;
        int r = g_pipe.receive(in);
        if (r == -1)
            return 3;
        if (r != 0) {
            platform::os::waitReadable(readFd, 1000);
            continue;
        }
        g_userId = in.userId;
        std::vector<NzMessaging::CzCommandPtr> commands;
        while (NzMessaging::CzCommandPtr command = in.takeCommand())
            commands.push_back(std::move(command));
        for (auto& command : commands) {
            uint32_t id = command->getClassId();
            if (id == CmSrvInfo::runtimeClass().classId) {
                auto& info = static_cast<CmSrvInfo&>(*command);
                server.srvPort = info.srvPort;
                server.m_ticket = info.m_ticket;
            } else if (id == CmJoinGameCmd::runtimeClass().classId) {
                auto& join = static_cast<CmJoinGameCmd&>(*command);
                CmJoinGameCmdOp reply;
                reply.m_seats[join.seatIndex() % CmJoinGameCmdOp::kMaxSeats] = in.userId;
                reply.m_userId = in.userId;
                reply.m_chairId = join.m_nChairId;
                reply.m_chatRoomId = static_cast<uint32_t>(commands.size());
                if (!sendToLobby(reply) || !notice(server.srvPort, server.m_ticket.utf8(), join.m_checkString.utf8()))
                    return 5;
            } else if (id == CmQuitGame::runtimeClass().classId) {
                CmQuitGame quit;
                if (!notice(2008, "", "") || !sendToLobby(quit))
                    return 5;
                return 0;
            }
        }
    }
}

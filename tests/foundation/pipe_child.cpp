// The child the pipe test starts: "pipe_child <name> -r<fd> -w<fd>". It answers
// every CmJoinGameCmd with a CmThrownMsg carrying the chair id plus one and the
// check string, and ends with exit code 0 on CmQuitGame. Told that the player
// leaves the lobby (CmUserLeaveGameServer) it ends with 0 as well, except a
// child named "stubborn", whose player refuses the first time (CmThrownMsg
// 2104) and stays. A child named "seat-first" sits at the chair of its first
// join only (CmJoinGameCmdOp for that chair; later joins stay unanswered, as
// joins under way), and on CmQuitGame leaves its table and stays (CmThrownMsg
// 2100). Other codes: 2 no pipe switches, 3 the parent went away, 4 no quit in
// time, 5 a send failed.

#include "foundation/commands/CommonCommands.h"
#include "foundation/messaging/CzPipeChannel.h"

#include <chrono>
#include <string>
#include <thread>

int main(int argc, char** argv)
{
    registerCommonCommands();
    std::string line;
    for (int i = 1; i < argc; ++i)
        line += std::string(i > 1 ? " " : "") + argv[i];
    int readFd = 0, writeFd = 0;
    if (!NzMessaging::parsePipeHandles(std::u16string(line.begin(), line.end()), readFd, writeFd))
        return 2;
    NzMessaging::CzPipeChannel pipe(readFd, writeFd);
    bool refuseLeave = argc > 1 && std::string(argv[1]) == "stubborn";
    const bool seatFirst = argc > 1 && std::string(argv[1]) == "seat-first";
    uint32_t joins = 0;
    auto send = [&](NzMessaging::CzCommand& command, uint32_t userId) {
        NzMessaging::CzMessage out;
        out.userId = userId;
        out.setCommand(command);
        return pipe.send(out, 5000) == 0;
    };

    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        NzMessaging::CzMessage in;
        int r = pipe.receive(in);
        if (r == -1)
            return 3;
        if (r != 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        while (NzMessaging::CzCommandPtr command = in.takeCommand()) {
            if (command->getClassId() == CmQuitGame::runtimeClass().classId) {
                if (!seatFirst)
                    return 0;
                CmThrownMsg left;
                left.m_msgId = 2100;
                if (!send(left, in.userId))
                    return 5;
                continue;
            }
            if (command->getClassId() == CmUserLeaveGameServer::runtimeClass().classId) {
                if (!refuseLeave)
                    return 0;
                refuseLeave = false;
                CmThrownMsg refused;
                refused.m_msgId = 2104;
                NzMessaging::CzMessage out;
                out.userId = in.userId;
                out.setCommand(refused);
                if (pipe.send(out, 5000) != 0)
                    return 5;
                continue;
            }
            if (command->getClassId() != CmJoinGameCmd::runtimeClass().classId)
                continue;
            auto* join = static_cast<CmJoinGameCmd*>(command.get());
            if (seatFirst) {
                if (joins++ > 0)
                    continue;
                CmJoinGameCmdOp seated;
                seated.m_seats[0] = in.userId;
                seated.m_userId = in.userId;
                seated.m_chairId = join->m_nChairId;
                if (!send(seated, in.userId))
                    return 5;
                continue;
            }
            CmThrownMsg answer;
            answer.sourceId = join->requestId;
            answer.m_msgId = join->m_nChairId + 1;
            answer.text1 = join->m_checkString;
            NzMessaging::CzMessage out;
            out.userId = in.userId;
            out.setCommand(answer);
            if (pipe.send(out, 5000) != 0)
                return 5;
        }
    }
    return 4;
}

/*
 * Registers the command classes, joins the arguments into one line to parse, then runs the shared
 * card client with this game's view and parameters.
 */
#include "ladder/app/LadderMain.h"

#include "cardgame/client/CBaseFrame.h"
#include "cardgame/commands/CardGameCommands.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/core/CzString.h"
#include "foundation/messaging/CzCommand.h"
#include "ladder/client/CLadderView.h"
#include "ladder/client/LadderParams.h"
#include "ladder/commands/LadderCommands.h"

#include <csignal>
#include <string>

int runLadder(int argc, char** argv)
{
    // By default, writing to a pipe whose reader has closed kills the process; ignored, the write
    // fails with EPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    NzMessaging::registerBaseClasses();
    registerCommonCommands();
    registerCardGameCommands();
    ladder::registerLadderCommands();
    // The sevens game's join reply carries ten seats.
    CmJoinGameCmdOp::setProcessSeatForm(10);
    std::string line;
    // Starts past the program name: ladder bob tok -r5 -w6 gives "bob tok -r5 -w6"; no arguments
    // leave the line empty.
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    ladder::LadderCommandLine cl = ladder::parseLadderCommandLine(NzFoundation::CzString(line.c_str()).text());
    // Set before the client runs, whose argument string is built from loginName and rest only.
    ladder::setDomainToken(cl.domain);
    return cardgame::runCardClient(cl.loginName + u" " + cl.rest, "攀梯", &ladder::makeLadderView,
                                   ladder::kLadderParams);
}

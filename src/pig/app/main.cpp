// pig: the pig client. Started by the lobby as
//   pig <login name> -r<read end> -w<write end>
// with two inherited pipe ends; it joins the table the lobby names and plays.

#include "cardgame/client/CBaseFrame.h"
#include "cardgame/commands/CardGameCommands.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/core/CzString.h"
#include "foundation/messaging/CzCommand.h"
#include "pig/client/CPigView.h"
#include "pig/client/PigParams.h"
#include "pig/commands/PigCommands.h"

#include <csignal>
#include <string>

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    NzMessaging::registerBaseClasses();
    registerCommonCommands();
    registerCardGameCommands();
    pig::registerPigCommands();
    CmJoinGameCmdOp::setProcessSeatForm(4);
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    return cardgame::runCardClient(NzFoundation::CzString(line.c_str()).text(), "拱猪", &pig::makePigView,
                                   pig::kPigParams);
}

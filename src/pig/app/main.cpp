// pig: the pig client. Started by the lobby as
//   pig <login name> -r<read end> -w<write end>
// with two inherited pipe ends; it joins the table the lobby names and plays.

#include "cardgame/client/CBaseFrame.h"
#include "pig/client/CPigView.h"
#include "pig/client/PigParams.h"
#include "pig/commands/PigCommands.h"

int main(int argc, char** argv)
{
    return cardgame::cardClientMain(argc, argv, &pig::registerPigCommands, "拱猪", &pig::makePigView,
                                    pig::kPigParams);
}

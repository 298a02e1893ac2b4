// lord: the landlord client. Started by the lobby as
//   lord <login name> -r<read end> -w<write end>
// with two inherited pipe ends; it joins the table the lobby names and plays.

#include "cardgame/client/CBaseFrame.h"
#include "lord/client/CLordView.h"
#include "lord/commands/LordCommands.h"

int main(int argc, char** argv)
{
    return cardgame::cardClientMain(argc, argv, &registerLordCommands, "斗地主", &lord::makeLordView,
                                    cardgame::kLordParams);
}

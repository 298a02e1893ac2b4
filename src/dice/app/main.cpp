// dice: the dice-bluffing client. Started by the lobby as
//   dice <login name> -r<read end> -w<write end>
// with two inherited pipe ends; it joins the table the lobby names and plays.

#include "cardgame/client/CBaseFrame.h"
#include "dice/client/CDiceView.h"
#include "dice/client/DiceParams.h"
#include "dice/commands/DiceCommands.h"

int main(int argc, char** argv)
{
    return cardgame::cardClientMain(argc, argv, &dice::registerDiceCommands, "酒吧骰子", &dice::makeDiceView,
                                    dice::kDiceParams);
}

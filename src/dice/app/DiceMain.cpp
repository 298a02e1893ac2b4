/*
 * Hands the card-game client framework the dice commands, the view factory and the table's
 * parameters, then returns its exit code.
 */
#include "dice/app/DiceMain.h"

#include "cardgame/client/CBaseFrame.h"
#include "dice/client/CDiceView.h"
#include "dice/client/DiceParams.h"
#include "dice/commands/DiceCommands.h"

int runDice(int argc, char** argv)
{
    return cardgame::cardClientMain(argc, argv, &dice::registerDiceCommands, "酒吧骰子", &dice::makeDiceView,
                                    dice::kDiceParams);
}

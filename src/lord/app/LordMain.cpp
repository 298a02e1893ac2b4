/*
 * Starts the shared card client with this game's command registration, its name, the view factory
 * and the table parameters.
 */
#include "lord/app/LordMain.h"

#include "cardgame/client/CBaseFrame.h"
#include "lord/client/CLordView.h"
#include "lord/commands/LordCommands.h"

int runLord(int argc, char** argv)
{
    return cardgame::cardClientMain(argc, argv, &registerLordCommands, "斗地主", &lord::makeLordView,
                                    cardgame::kLordParams);
}

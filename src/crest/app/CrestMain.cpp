/*
 * Starts the shared card client with the Crest command registration, view factory and table
 * parameters, and returns its result.
 */
#include "crest/app/CrestMain.h"

#include "cardgame/client/CBaseFrame.h"
#include "crest/client/CCrestView.h"
#include "crest/commands/CrestCommands.h"

int runCrest(int argc, char** argv)
{
    return cardgame::cardClientMain(argc, argv, &crest::registerCrestCommands, "冠徽", &crest::makeCrestView,
                                    crest::kCrestParams);
}

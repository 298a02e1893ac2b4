/*
 * Runs the shared card client with pig's command registration, name, view factory and parameters,
 * and returns its result.
 */
#include "pig/app/PigMain.h"

#include "cardgame/client/CBaseFrame.h"
#include "pig/client/CPigView.h"
#include "pig/client/PigParams.h"
#include "pig/commands/PigCommands.h"

int runPig(int argc, char** argv)
{
    return cardgame::cardClientMain(argc, argv, &pig::registerPigCommands, "拱猪", &pig::makePigView,
                                    pig::kPigParams);
}

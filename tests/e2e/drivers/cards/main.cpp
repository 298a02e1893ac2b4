// A card client as the whole-system tests start it: the shipped program's
// body (CARD_CLIENT_RUN from CARD_CLIENT_MAIN) with the table driven from the
// environment: ATRIUM_AUTOPLAY (not "0": ready by itself, turns handed to the
// take-over), ATRIUM_PAUSE_PERCENT (1 to 100: the table's own pauses at that
// share), ATRIUM_SHOT_DIR (the folder the table's pictures are written to)
// and ATRIUM_MSGBOX=auto (every message box answers its default unseen).

#include CARD_CLIENT_MAIN

#include "cardgame/client/CBaseDialog.h"
#include "cardgame/client/TablePauses.h"
#include "toolkit/TableShots.h"
#include "UnseenBoxes.h"

#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    testsupport::answerBoxesUnseenWhenAsked();
    const char* autoplay = std::getenv("ATRIUM_AUTOPLAY");
    cardgame::CBaseDialog::requestAutoPilot(autoplay && *autoplay && std::string(autoplay) != "0");
    if (const char* percent = std::getenv("ATRIUM_PAUSE_PERCENT"))
        cardgame::setTablePausePercent(static_cast<uint32_t>(std::strtoul(percent, nullptr, 10)));
    if (const char* folder = std::getenv("ATRIUM_SHOT_DIR"))
        toolkit::TableShots::setDefaultFolder(folder);
    return CARD_CLIENT_RUN(argc, argv);
}

// The mahjong client as the whole-system tests start it: the shipped
// program's body with the table's policy from PAVILION_AUTOPLAY ("start":
// presses start whenever asked; "takeover": also has the server play;
// "one-hand-a-seat": both for the first hand of each seat only) and
// the table's pictures written to ATRIUM_SHOT_DIR; with ATRIUM_MSGBOX=auto
// every message box answers its default unseen; held at its start while the
// file ATRIUM_TEST_START_HOLD names exists.

#include "pavilion/app/CuMJFrameTable.h"
#include "pavilion/app/PavilionMain.h"
#include "toolkit/TableShots.h"
#include "LeakCheckNow.h"
#include "StartHold.h"
#include "UnseenBoxes.h"

#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    testsupport::answerBoxesUnseenWhenAsked();
    const char* policy = std::getenv("PAVILION_AUTOPLAY");
    const std::string name = policy ? policy : "";
    if (name == "takeover")
        CuMJFrameTable::setPolicy(CuMJFrameTable::Policy::TakeOver);
    else if (name == "start")
        CuMJFrameTable::setPolicy(CuMJFrameTable::Policy::Start);
    else if (name == "one-hand-a-seat")
        CuMJFrameTable::setPolicy(CuMJFrameTable::Policy::OneHandASeat);
    if (const char* folder = std::getenv("ATRIUM_SHOT_DIR"))
        toolkit::TableShots::setDefaultFolder(folder);
    testsupport::waitWhileStartHeld();
    const int code = runPavilion(argc, argv);
    testsupport::checkLeaksNow();
    return code;
}

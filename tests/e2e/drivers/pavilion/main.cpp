// The mahjong client as the whole-system tests start it: the shipped
// program's body with the table's policy from PAVILION_AUTOPLAY ("start":
// presses start whenever asked; "takeover": also has the server play).

#include "pavilion/app/CuMJFrameTable.h"
#include "pavilion/app/PavilionMain.h"

#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    const char* policy = std::getenv("PAVILION_AUTOPLAY");
    const std::string name = policy ? policy : "";
    if (name == "takeover")
        CuMJFrameTable::setPolicy(CuMJFrameTable::Policy::TakeOver);
    else if (name == "start")
        CuMJFrameTable::setPolicy(CuMJFrameTable::Policy::Start);
    return runPavilion(argc, argv);
}

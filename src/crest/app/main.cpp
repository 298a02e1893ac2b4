// crest: the red-ace client. Started by the lobby as
//   crest <login name> -r<read end> -w<write end>
// with two inherited pipe ends; it joins the table the lobby names and plays.

#include "cardgame/client/CBaseFrame.h"
#include "crest/client/CCrestView.h"
#include "crest/commands/CrestCommands.h"

int main(int argc, char** argv)
{
    return cardgame::cardClientMain(argc, argv, &crest::registerCrestCommands, "冠徽", &crest::makeCrestView,
                                    crest::kCrestParams);
}

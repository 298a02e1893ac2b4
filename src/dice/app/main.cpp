// dice: the dice-bluffing client. Started by the lobby as
//   dice <login name> -r<read end> -w<write end>
// with two inherited pipe ends; it joins the table the lobby names and plays.

#include "dice/app/DiceMain.h"

int main(int argc, char** argv)
{
    return runDice(argc, argv);
}

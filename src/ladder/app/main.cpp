// ladder: the sevens client. Started by the lobby as
//   ladder <login name> <domain token> -r<read end> -w<write end>
// with two inherited pipe ends; it joins the table the lobby names and plays.

#include "ladder/app/LadderMain.h"

int main(int argc, char** argv)
{
    return runLadder(argc, argv);
}

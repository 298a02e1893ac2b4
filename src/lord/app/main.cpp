// lord: the landlord client. Started by the lobby as
//   lord <login name> -r<read end> -w<write end>
// with two inherited pipe ends; it joins the table the lobby names and plays.

#include "lord/app/LordMain.h"

int main(int argc, char** argv)
{
    return runLord(argc, argv);
}

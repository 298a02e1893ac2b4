// pig: the pig client. Started by the lobby as
//   pig <login name> -r<read end> -w<write end>
// with two inherited pipe ends; it joins the table the lobby names and plays.

#include "pig/app/PigMain.h"

int main(int argc, char** argv)
{
    return runPig(argc, argv);
}

// crest: the red-ace client. Started by the lobby as
//   crest <login name> -r<read end> -w<write end>
// with two inherited pipe ends; it joins the table the lobby names and plays.

#include "crest/app/CrestMain.h"

int main(int argc, char** argv)
{
    return runCrest(argc, argv);
}

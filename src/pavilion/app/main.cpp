// pavilion: the mahjong client. The lobby starts it with the player's login
// name, its launch parameter and the pipe ends: "pavilion LOGIN PARAM -rN -wM".

#include "pavilion/app/PavilionMain.h"

int main(int argc, char** argv)
{
    return runPavilion(argc, argv);
}

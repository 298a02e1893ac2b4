// atrium: the lobby. Started from a run folder holding "AtriumConfig.xml" and
// "LocationCfg"; one lobby at a time. Any words on the command line are the
// launch parameter the lobby keeps for the community pages and game clients.

#include "atrium/app/LobbyMain.h"

int main(int argc, char** argv)
{
    return runLobby(argc, argv, nullptr);
}

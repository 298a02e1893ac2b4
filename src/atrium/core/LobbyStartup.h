#pragma once
// What happens before the lobby's main frame is made: one lobby at a time,
// the launch parameter (from the command line, else once from the file the
// last start left), the install-path file rewritten, and the update check.
// The install-path file "ZRPATH.INI" lives in the user's configuration folder
// (mode 0600), never in a system folder.

#include "foundation/core/CzString.h"

#include <cstdint>
#include <string>

class CuHallContext;

struct CuLobbyStart {
    // Update: the lobby or the updater is out of date; the updater is started
    // with the restart request and this lobby ends.
    enum Action { Start, Exit, Update };
    Action action = Start;
    // The location files are out of date: renewed by the updater, under the
    // tip window, before the start goes on.
    bool renewLocations = false;
    // A message for the player (empty: none); with Start, shown and the start goes on.
    NzFoundation::CzString message;
    NzFoundation::CzString title;
    // The message box's style: its buttons and icon (platform/controls MessageBoxType).
    uint32_t style = 0;
    // With Exit: the community's client download page opens in the player's browser.
    bool openDownloadPage = false;
    // The single-instance lock, held while the lobby runs (-1 when not taken).
    int instanceLock = -1;
};

// "[PATH]\r\n<programFolder>" and, with a command line, "\r\n[PARAM]\r\nDOMAIN=<commandLine>",
// then one zero byte; written beside and renamed, mode 0600. False when it cannot be written.
bool writeLaunchParameterFile(const std::string& path, const std::string& programFolder,
                              const std::string& commandLine);
// The command line, or when it is empty what the file keeps behind "DOMAIN=" (up to its end or its zero byte).
std::string launchParameter(const std::string& commandLine, const std::string& path);

// The start-up checks, in order: Exit for a second lobby, or when the updater
// program or its server file ("updater/srvconfig.xml") is missing (a damaged
// install: the download page opens); Update when the updater or the lobby is
// out of date. A server file that names no service leaves nothing to compare
// with, and the start goes on.
// programFolder holds "update.xml", "LocationCfg/" and "updater/"; iniPath is
// the install-path file (configFolder()/ZRPATH.INI by default).
CuLobbyStart runLobbyStart(CuHallContext& hall, const std::string& commandLine, const std::string& programFolder,
                           const std::string& iniPath = std::string());
void releaseLobbyStart(CuLobbyStart& start);

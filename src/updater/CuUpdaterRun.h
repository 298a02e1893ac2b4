#pragma once
// What the updater program does: reads its switches, compares the update
// service's "update.xml" of a folder with the local one, and renews the files
// that differ. Every fetched file is checked against the size and SHA-256 the
// service's list gives before anything is replaced; each is written beside
// its place and renamed into it once all have passed, the local "update.xml"
// last. A file that fails its check replaces nothing. Files are written
// without execute permission: nothing fetched is made runnable.

#include <string>
#include <vector>

class CuUpdateCheck;

namespace updater {

struct UpdaterSwitches {
    std::string folder;    // /r: the folder to renew
    std::string subFolder; // /u: its name on the update service (empty: the top)
    std::string program;   // /p: started in the folder when done (empty: none)
};

// args without the program's own name. A switch whose value is missing takes
// an empty one. False without /r, or with a sub-folder that is no plain relative path.
bool parseUpdaterSwitches(const std::vector<std::string>& args, UpdaterSwitches& out);

struct UpdateOutcome {
    bool ok = false;
    std::string failure;               // what went wrong, for the player
    std::vector<std::string> replaced; // paths renewed, in list order
};

UpdateOutcome renewFolder(CuUpdateCheck& service, const UpdaterSwitches& switches);

}

#pragma once
// Starting the updater program "updater/ZRUpdate" of the lobby's folder with
// its switches: /r the folder to update, /u its sub-folder on the update
// service, /t, /p the program to start when done, /s, /v. Every switch is
// followed by its value as an argument of its own (possibly empty).

#include <string>
#include <vector>

struct CuUpdaterRequest {
    std::string folder;    // /r
    std::string subFolder; // /u
    unsigned timeout = 0;  // /t
    std::string program;   // /p (empty: none)
    int restart = 0;       // /s
    int version = 0;       // /v
    bool wait = false;     // wait until the updater has ended

    // The lobby renewed as a whole, then started again.
    static CuUpdaterRequest restartRequest(const std::string& folder, const std::string& program);
    // One sub-folder (the location files, a game's folder) renewed while the lobby waits.
    static CuUpdaterRequest folderRequest(const std::string& folder, const std::string& subFolder);
};

class CuUpdater {
public:
    static std::string programPath(const std::string& programFolder);
    // Whether the updater program and its server file "updater/srvconfig.xml" are both there.
    static bool filesPresent(const std::string& programFolder);
    // The arguments behind the program's path.
    static std::vector<std::string> switches(const CuUpdaterRequest& request);
    // Starts the updater (and waits for it when asked). A failed start is not
    // reported: the caller goes on as if the update had run.
    static void launch(const std::string& programFolder, const CuUpdaterRequest& request);
    // A game's folder (its client path up to the last slash or backslash)
    // checked against the update service and, when out of date, renewed by the
    // updater while the caller waits. True when it is up to date afterwards (also
    // when there is nothing to check).
    static bool checkGame(const std::string& programFolder, const std::string& clientPath);
};

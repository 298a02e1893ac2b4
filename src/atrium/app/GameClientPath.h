#pragma once
// Where a game's client program is: the location file names it the old way
// ("lord.exe", maybe with folders); only its bare program name is used, looked
// for beside the lobby and, in a build tree, in the program's own build folder
// (src/<name>/app).

#include <string>

// The program's path, or empty when none of the places holds it.
std::string findGameClient(const std::string& clientPath, const std::string& programFolder);
// "lord.exe", "Games\\lord.EXE", "lord" all give "lord"; empty for names that are not plain.
std::string gameProgramName(const std::string& clientPath);

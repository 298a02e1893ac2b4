/*
 * Reduces a client path to a bare program name and looks for a regular file of that name in two
 * fixed places, the first match winning. An empty string means failure at both stages: an unusable
 * name ends the search before the disk is touched.
 */
#include "atrium/app/GameClientPath.h"

#include <cctype>
#include <filesystem>

namespace fs = std::filesystem;

std::string gameProgramName(const std::string& clientPath)
{
    std::string name = clientPath;
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    // The suffix goes only if something stands before it: "lord.EXE" becomes "lord", while ".exe"
    // alone stays and fails the character check below.
    if (name.size() > 4) {
        std::string tail = name.substr(name.size() - 4);
        for (char& c : tail)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (tail == ".exe")
            name.resize(name.size() - 4);
    }
    if (name.empty() || name == "." || name == "..")
        return std::string();
    // No dot or separator gets past this check, so the name cannot lead out of the folders it is
    // appended to.
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'))
            return std::string();
    return name;
}

std::string findGameClient(const std::string& clientPath, const std::string& programFolder)
{
    const std::string name = gameProgramName(clientPath);
    if (name.empty())
        return std::string();
    // Beside the lobby, or in a build tree: <build>/src/atrium/app/atrium
    // beside <build>/src/<name>/app/<name>.
    const fs::path places[] = {fs::path(programFolder) / name,
                               fs::path(programFolder) / ".." / ".." / name / "app" / name};
    for (const fs::path& p : places) {
        // With an error code, a place that does not exist counts as no match instead of throwing.
        std::error_code ec;
        if (fs::is_regular_file(p, ec))
            return fs::weakly_canonical(p, ec).string();
    }
    return std::string();
}

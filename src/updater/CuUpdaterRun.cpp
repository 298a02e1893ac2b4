/*
 * Reads the updater's arguments, then brings one folder in line with the service's list in two
 * passes: one fetches into side files, the next renames them. A run that stops midway can be
 * repeated, since files already renamed match the list and are skipped. List paths are joined to
 * the folder as they stand, which relies on parseUpdateManifest having refused those that lead out
 * of it.
 */
#include "updater/CuUpdaterRun.h"

#include "atrium/core/CuUpdateCheck.h"
#include "platform/os/FileWrite.h"
#include "updater/UpdateManifest.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace updater {

namespace {

const char* kAside = ".zrupdate-new";

// Exactly two characters, so a value such as "/root" is not taken for a switch.
bool isSwitch(const std::string& s)
{
    return s.size() == 2 && s[0] == '/' && std::string("rutpsv").find(s[1]) != std::string::npos;
}

// Errors are ignored: a side file that was already renamed is simply no longer there.
void removeAside(const std::string& folder, const std::vector<UpdateFile>& written)
{
    std::error_code ec;
    for (const UpdateFile& f : written)
        fs::remove(fs::path(folder) / (f.path + kAside), ec);
}

}

bool parseUpdaterSwitches(const std::vector<std::string>& args, UpdaterSwitches& out)
{
    out = UpdaterSwitches();
    for (size_t i = 0; i < args.size(); ++i) {
        if (!isSwitch(args[i]))
            continue;
        const char key = args[i][1];
        std::string value;
        // A following switch is not eaten as a value: "/r /u x" leaves the folder empty and sets
        // the sub-folder to "x".
        if (i + 1 < args.size() && !isSwitch(args[i + 1]))
            value = args[++i];
        switch (key) {
        case 'r': out.folder = value; break;
        case 'u': out.subFolder = value; break;
        case 'p': out.program = value; break;
        default: break; // /t, /s and /v change nothing here
        }
    }
    // The empty sub-folder is let through first because isConfinedPath refuses an empty path.
    return !out.folder.empty() && (out.subFolder.empty() || isConfinedPath(out.subFolder));
}

UpdateOutcome renewFolder(CuUpdateCheck& service, const UpdaterSwitches& sw)
{
    UpdateOutcome outcome;
    const std::string prefix = sw.subFolder.empty() ? std::string() : sw.subFolder + "/";
    std::string listText;
    UpdateManifest list;
    if (!service.fetchFile(prefix + "update.xml", listText) || !parseUpdateManifest(listText, list)) {
        outcome.failure = "the update service gave no file list";
        return outcome;
    }

    std::vector<UpdateFile> fetched;
    for (const UpdateFile& want : list.files) {
        UpdateFile have;
        // A file that is missing or unreadable here counts as different and is fetched.
        if (describeFile(sw.folder, want.path, have) && have.size == want.size && have.sha256 == want.sha256)
            continue;
        std::string bytes;
        if (!service.fetchFile(prefix + want.path, bytes)) {
            outcome.failure = want.path + ": not received";
        } else if (bytes.size() != want.size || sha256Hex(bytes) != want.sha256) {
            outcome.failure = want.path + ": size or SHA-256 does not match the list";
        } else {
            // Beside its target, so the later rename stays within one directory and swaps the file
            // in one step.
            const fs::path aside = fs::path(sw.folder) / (want.path + kAside);
            std::error_code ec;
            fs::create_directories(aside.parent_path(), ec);
            if (!platform::os::replaceFile(aside.string(), bytes, 0644))
                outcome.failure = want.path + ": cannot be written";
        }
        if (!outcome.failure.empty()) {
            removeAside(sw.folder, fetched);
            return outcome;
        }
        fetched.push_back(want);
    }

    for (const UpdateFile& f : fetched) {
        std::error_code ec;
        fs::rename(fs::path(sw.folder) / (f.path + kAside), fs::path(sw.folder) / f.path, ec);
        if (ec) {
            outcome.failure = f.path + ": cannot be put in place";
            // Files renamed before this one stay renewed and remain listed in outcome.replaced;
            // only the side files left over are removed.
            removeAside(sw.folder, fetched);
            return outcome;
        }
        outcome.replaced.push_back(f.path);
    }
    // The version last: a run cut short leaves the old one, and the lobby asks again.
    if (!platform::os::replaceFile((fs::path(sw.folder) / "update.xml").string(), listText, 0644)) {
        outcome.failure = "update.xml: cannot be written";
        return outcome;
    }
    outcome.ok = true;
    return outcome;
}

}

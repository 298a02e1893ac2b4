// assetgen: writes the resource packages the programs read; see --help.

#include "LocationFiles.h"
#include "SceneAssets.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char* kUsage =
    "usage: assetgen [FOLDER]\n"
    "       assetgen --help\n"
    "  writes FOLDER/datafiles/base.zrr and mjsound.zrr, FOLDER/AtriumConfig.xml, FOLDER/LocationCfg/\n"
    "  the update.xml version files and updater/srvconfig.xml (FOLDER: the current folder)\n"
    "  --help            this text\n"
    "  a folder whose name begins with - is given as ./-name\n";

}

// Returns 0 on success or for help, 1 when a writer fails and 2 for a bad command line. The three
// writers run in turn and the first failure ends the run, so files from the earlier steps stay on
// disk.
int main(int argc, char** argv)
{
    std::string folder = ".";
    bool folderGiven = false;
    // The whole command line is read before anything is written, so a bad argument after a good
    // folder leaves the disk untouched. Arguments count in order: "out --help" prints the help,
    // but "-x --help" stops at -x.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // An option it does not know is no folder to write into.
        if (argv[i][0] == '-' || folderGiven) {
            // The first character picks the wording: -x gives "unknown option -x", while a second
            // folder b gives "one folder only, not also b".
            std::fprintf(stderr, "assetgen: %s %s\n%s", argv[i][0] == '-' ? "unknown option" : "one folder only, not also",
                         argv[i], kUsage);
            return 2;
        }
        folder = argv[i];
        folderGiven = true;
    }
    std::string error;
    if (!assetgen::writeBasePackage(folder, &error)) {
        std::fprintf(stderr, "assetgen: cannot write %s/datafiles/base.zrr: %s\n", folder.c_str(), error.c_str());
        return 1;
    }
    std::printf("assetgen: wrote %s/datafiles/base.zrr\n", folder.c_str());
    if (!assetgen::writeMahjongSoundPackage(folder, &error)) {
        std::fprintf(stderr, "assetgen: cannot write %s/datafiles/mjsound.zrr: %s\n", folder.c_str(), error.c_str());
        return 1;
    }
    std::printf("assetgen: wrote %s/datafiles/mjsound.zrr\n", folder.c_str());
    if (!assetgen::writeConfigFiles(folder, &error)) {
        std::fprintf(stderr, "assetgen: %s\n", error.c_str());
        return 1;
    }
    std::printf("assetgen: wrote %s/AtriumConfig.xml, the location files and the version files\n", folder.c_str());
    return 0;
}

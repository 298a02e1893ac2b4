// assetgen: writes the resource packages the programs read.
//   assetgen [folder]   writes <folder>/datafiles/base.zrr and mjsound.zrr, AtriumConfig.xml, LocationCfg/
//                       and the update.xml version files (folder: ".")

#include "LocationFiles.h"
#include "SceneAssets.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    std::string folder = argc > 1 ? argv[1] : ".";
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

// assetgen: writes the resource packages the programs read.
//   assetgen [folder]   writes <folder>/datafiles/base.zrr (folder: ".")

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
    return 0;
}

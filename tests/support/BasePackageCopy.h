#pragma once
// The base package assetgen writes is the same every time, and making it takes
// seconds under the sanitizers: a test program makes it once, and every test
// that needs it in a folder of its own gets a copy of that file.
#include "SceneAssets.h"
#include "TempFolder.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace testsupport {

// <folder>/datafiles/base.zrr as assetgen::writeBasePackage writes it; false
// with error when it could not be made or copied.
inline bool copyBasePackage(const std::string& folder, std::string* error = nullptr)
{
    static const TempFolder made{"base-package"};
    static std::string makeError;
    static const bool madeOk = assetgen::writeBasePackage(made.path().string(), &makeError);
    if (!madeOk) {
        if (error)
            *error = makeError;
        return false;
    }
    const std::filesystem::path to = std::filesystem::path(folder) / "datafiles";
    std::error_code ec;
    std::filesystem::create_directories(to, ec);
    if (!ec)
        std::filesystem::copy_file(made / "datafiles/base.zrr", to / "base.zrr",
                                   std::filesystem::copy_options::overwrite_existing, ec);
    if (ec && error)
        *error = "base package copy: " + ec.message();
    return !ec;
}

}

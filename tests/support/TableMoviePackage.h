#pragma once
// The base package assetgen writes, made once for a test suite and given to
// the package manager, so a table loads its movies (descriptors and all) the
// way the programs do. The tables scan "./datafiles" again when they load
// their sounds, so the suite runs in the package's folder. Open it in
// SetUpTestSuite, close it in TearDownTestSuite.
#include "SceneAssets.h"
#include "TempFolder.h"

#include "toolkit/IuPackageMgr.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace testsupport {

class TableMoviePackage {
public:
    static void open()
    {
        folder() = std::make_unique<TempFolder>("table-movies");
        std::string error;
        ASSERT_TRUE(assetgen::writeBasePackage(folder()->path().string(), &error)) << error;
        previous() = std::filesystem::current_path();
        std::filesystem::current_path(folder()->path());
        ASSERT_TRUE(getPackageMgr()->init(NzFoundation::CzString(u"./datafiles"), NzFoundation::CzString(u"zrr")));
    }
    static void close()
    {
        std::error_code ignored;
        std::filesystem::current_path(previous(), ignored);
        folder().reset();
    }

private:
    static std::unique_ptr<TempFolder>& folder()
    {
        static std::unique_ptr<TempFolder> f;
        return f;
    }
    static std::filesystem::path& previous()
    {
        static std::filesystem::path p;
        return p;
    }
};

}

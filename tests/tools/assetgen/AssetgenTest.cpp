// The base package as the programs read it: every movie path holds a
// descriptor that loads its stand-in.
#include "MovieAssets.h"
#include "SceneAssets.h"
#include "TempFolder.h"

#include "platform/movie/MovieHost.h"
#include "platform/storage/CompoundFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// Starts at index 1 to skip the leading slash, which the path must have: "/flash/diz.swf" gives
// "flash" and "diz.swf". A slash at the end would give an empty last part.
std::vector<std::string> splitPath(const std::string& path)
{
    std::vector<std::string> parts;
    size_t i = 1;
    while (i <= path.size()) {
        size_t j = path.find('/', i);
        // With no slash left the part runs to the end of the path, and i then lands one past the
        // size, which ends the loop.
        if (j == std::string::npos)
            j = path.size();
        parts.push_back(path.substr(i, j - i));
        i = j + 1;
    }
    return parts;
}

TEST(Assetgen, MoviePathsLoadTheirStandIns)
{
    testsupport::TempFolder temp("assetgen-test");
    const std::filesystem::path folder = temp.path();
    std::string error;
    ASSERT_TRUE(assetgen::writeBasePackage(folder.string(), &error)) << error;
    platform::storage::CompoundReader package;
    ASSERT_TRUE(package.open((folder / "datafiles" / "base.zrr").string(), &error)) << error;

    const struct {
        const char* path;
        const char* standIn;
        bool transparent;
    } rows[] = {
        {assetgen::kHistoryRecordsMovie, "historyrecords.swf", false},
        {assetgen::kSetResultMovie, "zrsetresult.swf", false},
        {"/flash/load_bomb.swf", "load_bomb.swf", true},
        {"/flash/lord_rocket.swf", "lord_rocket.swf", true},
        {"/flash/diz.swf", "diz.swf", true},
        {"/flash/nongmin.swf", "nongmin.swf", true},
        {assetgen::kClockMovie, "clock.swf", false},
        {assetgen::kSideBarMovie, "sidebar.swf", false},
        {assetgen::kHallSideBarMovie, "sidebar.swf", false},
        {assetgen::kBulletinBarMovie, "bulletinbar.swf", false},
        {assetgen::kRoomBulletinBarMovie, "bulletinbar.swf", false},
    };
    platform::movie::MovieHost host;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.path);
        std::vector<std::string> parts = splitPath(r.path);
        // The last part names the stream, the parts before it the storages that lead there.
        std::string stream = parts.back();
        parts.pop_back();
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(package.readStream(parts, stream, bytes));
        auto file = folder / "movie.swf";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the host opens it. Binary mode keeps the bytes as they are.
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                     static_cast<std::streamsize>(bytes.size()));
        host.load(r.path, file.string());
        ASSERT_TRUE(host.isLoaded());
        EXPECT_EQ(host.standInName(), r.standIn);
        EXPECT_EQ(host.isTransparent(), r.transparent);
    }
}

}

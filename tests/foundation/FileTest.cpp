/*
 * Checks CzFile against real files in the test temp directory: reading a whole file into a
 * CzByteStream, and opening, writing and closing by mode. Expected contents are read back through
 * std::ifstream rather than through CzFile itself. The steps of the second test build on one
 * another, so they share one path and run in a fixed order.
 */
#include "foundation/core/CzByteStream.h"
#include "foundation/core/CzFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

using namespace NzFoundation;

namespace {

// The process id in front of leaf keeps test processes that run at the same time apart: process 42
// and "a.bin" give "42a.bin".
std::string tempPath(const char* leaf)
{
    return (std::filesystem::path(::testing::TempDir()) / (std::to_string(::getpid()) + leaf)).string();
}

std::string contents(const std::string& path)
{
    // A file that cannot be opened reads as an empty string, so a missing file needs a separate
    // check.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string streamText(const CzByteStream& s) { return std::string(reinterpret_cast<const char*>(s.data()), s.size()); }

TEST(CzFile, ReadAllAppendsTheWholeFileOrLeavesTheStreamAlone)
{
    const std::string path = tempPath("czfile_read.bin");
    std::string body(200000, '\0'); // longer than one read, with zero bytes inside
    // The low byte of i * 7 takes 256 different values before it repeats, and is zero at i = 0,
    // 256, 512 and so on.
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>(i * 7);
    std::ofstream(path, std::ios::binary) << body;

    CzByteStream stream;
    stream.writeBytes("ab", 2);
    // The result counts the file's bytes alone, not the two bytes already in the stream.
    EXPECT_EQ(CzFile::readAll(path.c_str(), stream), 200000);
    EXPECT_EQ(streamText(stream), "ab" + body);

    const std::string missing = tempPath("czfile_missing.bin");
    std::remove(missing.c_str());
    EXPECT_EQ(CzFile::readAll(missing.c_str(), stream), -1);
    EXPECT_EQ(CzFile::readAll(nullptr, stream), -1);
    EXPECT_EQ(stream.size(), 200002u);
    std::remove(path.c_str());
}

TEST(CzFile, OpensByModeAndWritesBlocks)
{
    const std::string path = tempPath("czfile_modes.bin");
    std::remove(path.c_str());
    struct Step {
        const char* name;
        int32_t mode;
        const char* write;
        bool opened;
        const char* after; // the file's contents once closed
    };
    // Each row starts from the file the row before it left: "append" finds "two" and ends with
    // "two+three".
    const Step steps[] = {
        {"read a missing file", CzFile::Read, "x", false, nullptr},
        {"create", CzFile::Create, "one", true, "one"},
        {"create again truncates", CzFile::Create, "two", true, "two"},
        {"append", CzFile::AppendRead, "+three", true, "two+three"},
        {"read leaves it", CzFile::Read, nullptr, true, "two+three"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        CzFile file;
        EXPECT_EQ(file.open(path.c_str(), s.mode), s.opened);
        // The first row writes even though its open failed, and that write must not create the
        // file.
        if (s.write)
            file.write(s.write, std::char_traits<char>::length(s.write));
        file.close();
        EXPECT_FALSE(file.isOpen());
        if (s.after)
            EXPECT_EQ(contents(path), s.after);
        else
            EXPECT_FALSE(std::filesystem::exists(path));
    }

    CzFile file;
    EXPECT_FALSE(file.open(nullptr, CzFile::Create));
    EXPECT_FALSE(file.open(path.c_str(), 7)) << "an unknown mode opens nothing";
    ASSERT_TRUE(file.open(path.c_str(), CzFile::Read));
    EXPECT_TRUE(file.open(path.c_str(), 7)) << "an unknown mode reports the file already open";
    std::remove(path.c_str());
}

}

#include "toolkit/CuPackageMgrImpl.h"

#include "platform/storage/CompoundFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

using NzFoundation::CzByteStream;
using NzFoundation::CzString;
namespace fs = std::filesystem;

namespace {

std::string text(const CzByteStream& s) { return std::string(reinterpret_cast<const char*>(s.data()), s.size()); }

class PackageMgrTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("packages_" + std::to_string(std::random_device{}()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // A package holding the given entries, with its write time set.
    void package(const std::string& name, std::vector<std::pair<std::string, std::string>> entries, int ageSeconds)
    {
        platform::storage::CompoundWriter w;
        for (auto& [path, content] : entries)
            w.addStream(path, std::vector<uint8_t>(content.begin(), content.end()));
        ASSERT_TRUE(w.commit((m_dir / name).string()));
        fs::last_write_time(m_dir / name, m_base - std::chrono::seconds(ageSeconds));
    }
    bool init() { return m_mgr.init(CzString(m_dir.string().c_str()), CzString(u"zrr")); }
    std::string get(const char16_t* path)
    {
        CzByteStream out(16);
        return m_mgr.getData(CzString(path), out) ? text(out) : "<none>";
    }

    fs::path m_dir;
    fs::file_time_type m_base = fs::file_time_type::clock::now();
    CuPackageMgrImpl m_mgr;
};

TEST_F(PackageMgrTest, NewestPackageWinsAndEqualTimesGoByName)
{
    package("old.zrr", {{"/a/b.dds", "old"}, {"/only/old.txt", "only old"}}, 100);
    package("new.zrr", {{"/a/b.dds", "new"}}, 10);
    package("same1.zrr", {{"/c.txt", "same1"}}, 50);
    package("same2.zrr", {{"/c.txt", "same2"}}, 50);
    package("ignored.dat", {{"/a/b.dds", "not a package"}}, 0);
    ASSERT_TRUE(init());
    ASSERT_EQ(m_mgr.packageCount(), 4u);
    EXPECT_EQ(get(u"/a/b.dds"), "new");
    EXPECT_EQ(get(u"/only/old.txt"), "only old"); // not merged: the older package still answers what it alone holds
    EXPECT_EQ(get(u"/c.txt"), "same1");
}

TEST_F(PackageMgrTest, PathsMatchWithOrWithoutLeadingSeparatorsAndAnyCase)
{
    package("p.zrr", {{"/ui/Icon_waiting.dds", "icon"}, {"/empty.bin", ""}}, 0);
    ASSERT_TRUE(init());
    struct Row {
        const char16_t* path;
        const char* expected;
    } rows[] = {{u"/ui/Icon_waiting.dds", "icon"},  {u"ui/Icon_waiting.dds", "icon"}, {u"//ui/Icon_waiting.dds", "icon"},
                {u"\\ui\\Icon_waiting.dds", "icon"}, {u"/UI/icon_WAITING.DDS", "icon"}, {u"/ui//Icon_waiting.dds", "icon"},
                {u"/ui/", "<none>"},                 {u"", "<none>"},                    {u"/ui", "<none>"},
                {u"/ui/missing.dds", "<none>"},      {u"/empty.bin", ""}};
    for (const Row& r : rows) {
        SCOPED_TRACE(CzString(r.path).utf8());
        EXPECT_EQ(get(r.path), r.expected);
    }
    EXPECT_TRUE(m_mgr.extractToTempFile(CzString(u"/empty.bin")).empty()); // found, but nothing to write
}

TEST_F(PackageMgrTest, BrokenPackagesAreSkippedAndAnEmptyFolderFindsNothing)
{
    EXPECT_FALSE(init());
    EXPECT_EQ(get(u"/a.txt"), "<none>");
    package("good.zrr", {{"/a.txt", "good"}}, 100);
    { std::ofstream(m_dir / "broken.zrr") << "not a compound file"; }
    ASSERT_TRUE(init());
    EXPECT_EQ(m_mgr.packageCount(), 2u);
    EXPECT_EQ(get(u"/a.txt"), "good");
}

TEST_F(PackageMgrTest, TemporaryFilesHoldTheBytesUntilDeleted)
{
    package("p.zrr", {{"/flex/clock.swf", "movie bytes"}}, 0);
    ASSERT_TRUE(init());
    std::string extracted = m_mgr.extractToTempFile(CzString(u"/flex/clock.swf")).utf8();
    ASSERT_FALSE(extracted.empty());
    EXPECT_EQ(fs::path(extracted).filename().string().rfind("PMI", 0), 0u);
    std::ifstream in(extracted);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "movie bytes");
    std::string written = m_mgr.writeTempFile("<xml/>", 6).utf8();
    EXPECT_EQ(fs::path(written).filename().string().rfind("ZR", 0), 0u);
    EXPECT_TRUE(m_mgr.writeTempFile("x", 0).empty());
    EXPECT_TRUE(m_mgr.extractToTempFile(CzString(u"/missing")).empty());
    m_mgr.deleteTempFiles();
    EXPECT_FALSE(fs::exists(extracted));
    EXPECT_FALSE(fs::exists(written));
}

TEST(CuPackageMgrImplPaths, FolderResolution)
{
    std::string cwd = fs::current_path().string();
    struct Row {
        const char* folder;
        std::string expected;
    } rows[] = {{".\\datafiles\\", cwd + "/datafiles"}, {"./datafiles", cwd + "/datafiles"},
                {"", cwd},                            {"/opt/atrium/datafiles/", "/opt/atrium/datafiles"},
                {"./", cwd}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.folder);
        EXPECT_EQ(CuPackageMgrImpl::resolveFolder(r.folder), r.expected);
    }
}

}

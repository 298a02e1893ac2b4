/*
 * Checks how CuPackageMgrImpl looks up entries in a folder of packages, using real compound files
 * written to a temporary folder. The fixture's package() writes a file with a chosen age, init()
 * has the manager scan the folder for the zrr extension, and get() turns a lookup into a string to
 * compare. A package must be in the folder before init() to be found, while later changes to a
 * known package show without another init(). Folder path resolution is a static function, tested
 * without the fixture.
 */
#include "toolkit/CuPackageMgrImpl.h"

#include "platform/storage/CompoundFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <atomic>
#include <thread>

using NzFoundation::CzByteStream;
using NzFoundation::CzString;
namespace fs = std::filesystem;

namespace {

// Copies by length, not up to a zero byte, so binary entries compare in full.
std::string text(const CzByteStream& s) { return std::string(reinterpret_cast<const char*>(s.data()), s.size()); }

class PackageMgrTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The random suffix keeps test processes running side by side out of each other's folders.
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
        // A failed ASSERT returns from this helper alone; the calling test carries on, already
        // marked as failed.
        ASSERT_TRUE(w.commit((m_dir / name).string()));
        // Set after the commit, since writing the file stamps it with the current time. A larger
        // age is an older package, and equal ages give exactly equal times because m_base is fixed
        // for the whole test.
        fs::last_write_time(m_dir / name, m_base - std::chrono::seconds(ageSeconds));
    }
    bool init() { return m_mgr.init(CzString(m_dir.string().c_str()), CzString(u"zrr")); }
    std::string get(const char16_t* path)
    {
        CzByteStream out(16);
        // The marker separates a miss from an entry that exists but holds no bytes, which gives
        // "".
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
    // old, new, same1 and same2. ignored.dat has age 0 and would be the newest, so a scan that
    // ignored the extension would count 5 and answer /a/b.dds from it.
    ASSERT_EQ(m_mgr.packageCount(), 4u);
    EXPECT_EQ(get(u"/a/b.dds"), "new");
    EXPECT_EQ(get(u"/only/old.txt"), "only old"); // not merged: the older package still answers what it alone holds
    EXPECT_EQ(get(u"/c.txt"), "same1");
}

TEST_F(PackageMgrTest, PathsMatchWithOrWithoutLeadingSeparatorsAndAnyCase)
{
    package("p.zrr", {{"/ui/Icon_waiting.dds", "icon"}, {"/empty.bin", ""}}, 0);
    ASSERT_TRUE(init());
    // Backslashes, doubled separators and letter case make no difference, but a folder or an empty
    // path is a miss. The last row expects "" because the entry is found and is empty.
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
    // A lookup after a failed init() is allowed and simply misses.
    EXPECT_EQ(get(u"/a.txt"), "<none>");
    package("good.zrr", {{"/a.txt", "good"}}, 100);
    { std::ofstream(m_dir / "broken.zrr") << "not a compound file"; }
    ASSERT_TRUE(init());
    // The unreadable file still counts. It was written just now, so it is newer than good.zrr at
    // 100 seconds old, and the lookup has to get past it.
    EXPECT_EQ(m_mgr.packageCount(), 2u);
    EXPECT_EQ(get(u"/a.txt"), "good");
}

TEST_F(PackageMgrTest, TemporaryFilesHoldTheBytesUntilDeleted)
{
    package("p.zrr", {{"/flex/clock.swf", "movie bytes"}}, 0);
    ASSERT_TRUE(init());
    std::string extracted = m_mgr.extractToTempFile(CzString(u"/flex/clock.swf")).utf8();
    ASSERT_FALSE(extracted.empty());
    // Searching backwards from position 0 can match only at 0, so this tests that the name starts
    // with the prefix.
    EXPECT_EQ(fs::path(extracted).filename().string().rfind("PMI", 0), 0u);
    std::ifstream in(extracted);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "movie bytes");
    std::string written = m_mgr.writeTempFile("<xml/>", 6).utf8();
    EXPECT_EQ(fs::path(written).filename().string().rfind("ZR", 0), 0u);
    EXPECT_TRUE(m_mgr.writeTempFile("x", 0).empty());
    EXPECT_TRUE(m_mgr.extractToTempFile(CzString(u"/missing")).empty());
    // One call removes both kinds of file, the extracted PMI one and the written ZR one.
    m_mgr.deleteTempFiles();
    EXPECT_FALSE(fs::exists(extracted));
    EXPECT_FALSE(fs::exists(written));
}

TEST_F(PackageMgrTest, ARewrittenReplacedOrRemovedPackageIsReadAsItIsNow)
{
    enum class Change { Replaced, RewrittenInPlace, Removed };
    struct Row {
        const char* name;
        Change change;
        const char* a;
        const char* b;
    } rows[] = {{"replaced by a new file", Change::Replaced, "new a", "new b"},
                {"rewritten in place", Change::RewrittenInPlace, "new a", "new b"},
                {"removed", Change::Removed, "old a", "<none>"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        package("old.zrr", {{"/a.txt", "old a"}}, 100);
        package("new.zrr", {{"/a.txt", "first a"}, {"/gone.txt", "gone"}}, 10);
        ASSERT_TRUE(init());
        ASSERT_EQ(get(u"/a.txt"), "first a");
        ASSERT_EQ(get(u"/gone.txt"), "gone");
        if (r.change == Change::Removed) {
            fs::remove(m_dir / "new.zrr");
        } else {
            // The new package has the same age of 10 as the first, so a replacement carries the
            // same write time and the time alone does not reveal it. staging.bin lacks the scanned
            // extension and just supplies the bytes for the in-place rewrite.
            std::string target = r.change == Change::Replaced ? "new.zrr" : "staging.bin";
            package(target, {{"/a.txt", "new a"}, {"/b.txt", "new b"}}, 10);
            if (r.change == Change::RewrittenInPlace) {
                std::ifstream in(m_dir / "staging.bin", std::ios::binary);
                std::ofstream out(m_dir / "new.zrr", std::ios::binary | std::ios::trunc); // same file, new bytes
                out << in.rdbuf();
            }
        }
        // No init() since the change: the manager has to notice it during the lookup. With new.zrr
        // removed, /a.txt falls back to "old a" from the older package.
        EXPECT_EQ(get(u"/a.txt"), r.a);
        EXPECT_EQ(get(u"/b.txt"), r.b);
        // This entry was in the first new.zrr alone, so finding it would mean a stale directory
        // was used.
        EXPECT_EQ(get(u"/gone.txt"), "<none>");
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
}

TEST_F(PackageMgrTest, APackageAddedToTheFolderIsUsedFromTheNextInit)
{
    package("old.zrr", {{"/a.txt", "old"}}, 100);
    ASSERT_TRUE(init());
    package("added.zrr", {{"/a.txt", "added"}}, 10);
    EXPECT_EQ(get(u"/a.txt"), "old");
    ASSERT_TRUE(init());
    EXPECT_EQ(m_mgr.packageCount(), 2u);
    EXPECT_EQ(get(u"/a.txt"), "added");
    CzByteStream out(16);
    // Packages are listed newest first, so index 1 is old.zrr. Naming it bypasses the newer
    // package that also holds the entry.
    EXPECT_TRUE(m_mgr.getData(CzString(m_mgr.packages()[1].c_str()), CzString(u"A.TXT"), out)); // one package asked
    EXPECT_EQ(text(out), "old");
}

TEST_F(PackageMgrTest, ThreadsLookingUpAtOnceEachGetWholeEntries)
{
    // Lengths run from 100 bytes to 100 + 199 * 37 = 7463 and all differ, so a truncated or
    // mixed-up answer cannot compare equal.
    std::vector<std::pair<std::string, std::string>> entries;
    for (int i = 0; i < 200; ++i)
        entries.emplace_back("/sound/s" + std::to_string(i) + ".wav", std::string(100 + i * 37, static_cast<char>('a' + i % 26)));
    package("voices.zrr", entries, 10);
    package("base.zrr", {{"/models/table.x", "table"}}, 100);
    ASSERT_TRUE(init());
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    // With a step of 2, threads 0 and 2 share the even entries and threads 1 and 3 the odd ones,
    // so the same entries are requested from two threads.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round)
                for (size_t i = t; i < entries.size(); i += 2) {
                    CzByteStream out(16);
                    if (!m_mgr.getData(CzString(entries[i].first.c_str()), out) || text(out) != entries[i].second)
                        ++wrong;
                    // Held by the older package, so the threads keep switching between two package
                    // files.
                    CzByteStream table(16);
                    if (!m_mgr.getData(CzString(u"/models/table.x"), table) || text(table) != "table")
                        ++wrong;
                }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(CuPackageMgrImplPaths, FolderResolution)
{
    std::string cwd = fs::current_path().string();
    // A leading dot stands for the current folder, backslashes become slashes and a trailing
    // separator is dropped; an empty name gives the current folder itself.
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

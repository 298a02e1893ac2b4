/*
 * Writes small compound files to the temporary folder and reads them back through CompoundReader.
 * The fixture commits one file before each of its tests and removes it afterwards, so lookups by
 * storage path and stream name run against known content. The last test builds its own file with
 * clashing names and compares two ways in: the walk over the streams, which hands out a ref for
 * each, and the lookup by name. Both must reach the same streams with the same bytes.
 */
#include "platform/storage/CompoundFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

using platform::storage::CompoundReader;
using platform::storage::CompoundWriter;

namespace {

std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Gives each test a freshly committed file at m_path. The names mix leading slashes, a backslash
// and a bare root stream, so the reader's view of them as storages plus a stream is tested too.
class CompoundFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The seed does not tell the fixture's tests apart, so within one run they can share this
        // path; they rely on TearDown removing the file in between.
        m_path = (std::filesystem::temp_directory_path() / ("compound_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".zrr")).string();
        CompoundWriter w;
        w.addStream("/ui/Icon.dds", bytes("icon"));
        w.addStream("models\\table.x", bytes("table"));
        w.addStream("/flex/common/clock.swf", bytes("clock"));
        w.addStream("/empty.bin", {});
        w.addStream("/ui/Icon.dds", bytes("icon2")); // the last write wins
        ASSERT_TRUE(w.commit(m_path));
    }
    // Runs even when an assertion in SetUp failed; removing a file that was never written is not
    // an error.
    void TearDown() override { std::filesystem::remove(m_path); }
    std::string m_path;
};

TEST_F(CompoundFileTest, ReadsBackWhatWasWrittenIgnoringCase)
{
    CompoundReader r;
    ASSERT_TRUE(r.open(m_path));
    struct Row {
        const char* name;
        std::vector<std::string> storages;
        std::string stream;
        bool found;
        std::string content;
    } rows[] = {
        {"exact", {"ui"}, "Icon.dds", true, "icon2"},
        {"other case", {"UI"}, "icon.DDS", true, "icon2"},
        {"backslash path", {"models"}, "table.x", true, "table"},
        {"two storages", {"flex", "common"}, "clock.swf", true, "clock"},
        {"empty stream", {}, "empty.bin", true, ""},
        {"missing stream", {"ui"}, "none.dds", false, ""},
        {"missing storage", {"nothing"}, "Icon.dds", false, ""},
        {"storage named as a stream", {}, "ui", false, ""},
        {"stream named as a storage", {"empty.bin"}, "x", false, ""},
    };
    // The output vector is new for each row, so a failed lookup must also leave it empty to match
    // the row's empty content.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> out;
        EXPECT_EQ(r.readStream(row.storages, row.stream, out), row.found);
        EXPECT_EQ(std::string(out.begin(), out.end()), row.content);
    }
    std::vector<std::string> names;
    // An empty storage list means the root. Its four entries are the storages ui, models and flex
    // and the stream empty.bin; the repeated Icon.dds adds none.
    ASSERT_TRUE(r.list({}, names));
    EXPECT_EQ(names.size(), 4u);
}

TEST_F(CompoundFileTest, OpenFailsForMissingAndForeignFiles)
{
    CompoundReader r;
    std::string error;
    EXPECT_FALSE(r.open(m_path + ".missing", &error));
    EXPECT_FALSE(error.empty());
    std::string text = m_path + ".txt";
    { std::FILE* f = std::fopen(text.c_str(), "w"); std::fputs("plain text, not a compound file", f); std::fclose(f); }
    // The file exists but is plain text, so this fails on the content and not on the path.
    EXPECT_FALSE(r.open(text, &error));
    std::filesystem::remove(text);
    std::vector<uint8_t> out;
    // After failed opens the reader has nothing to read, even for a name that the fixture's own
    // file does hold.
    EXPECT_FALSE(r.readStream({}, "empty.bin", out));
}

}

namespace {

std::string lowerPath(std::string s)
{
    // The cast to unsigned char is needed because std::tolower is undefined for negative char
    // values other than EOF.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Does not fix which of two clashing names survives. It only demands that the walk and the lookup
// agree on it.
TEST(CompoundReaderStreams, VisitsWhatALookupByNameFindsWithTheSameBytes)
{
    std::string path = (std::filesystem::temp_directory_path() / ("compound_walk_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".zrr")).string();
    // Names that differ only in case, a storage named like a stream, nesting, empty streams.
    std::vector<std::pair<std::string, std::string>> written = {
        {"A/x.txt", "upper x"}, {"a/x.txt", "lower x"}, {"a/y.txt", "lower y"}, {"dup", "stream dup"},
        {"DUP/inner", "inner"}, {"deep/1/2/3/4/leaf.bin", "leaf"}, {"empty.bin", ""}, {"Top.TXT", "top"},
        {"top.txt", "top again"}};
    CompoundWriter w;
    for (const auto& [name, content] : written)
        w.addStream(name, bytes(content));
    ASSERT_TRUE(w.commit(path));

    CompoundReader r;
    ASSERT_TRUE(r.open(path));
    std::map<std::string, std::string> visited; // lower-case path -> bytes read by ref
    r.forEachStream([&](const std::vector<std::string>& storages, const std::string& stream,
                        platform::storage::StreamRef ref) {
        std::string key;
        for (const std::string& s : storages)
            key += s + "/";
        key += stream;
        std::vector<uint8_t> out;
        EXPECT_TRUE(r.readStream(ref, out)) << key;
        // The insert fails if the walk visits two streams whose paths differ only in case, such as
        // A/x.txt and a/x.txt; a lookup could reach only one of them.
        EXPECT_TRUE(visited.emplace(lowerPath(key), std::string(out.begin(), out.end())).second) << key;
    });
    std::set<std::string> reachable;
    for (const auto& [name, content] : written) {
        SCOPED_TRACE(name);
        std::vector<std::string> storages;
        std::string rest = name;
        // Cuts one storage off the front per turn: "deep/1/2/3/4/leaf.bin" gives deep, 1, 2, 3, 4
        // and leaves leaf.bin as the stream.
        for (size_t slash; (slash = rest.find('/')) != std::string::npos; rest.erase(0, slash + 1))
            storages.push_back(rest.substr(0, slash));
        std::vector<uint8_t> byName;
        // A written name that cannot be looked up is allowed here, but then the walk must not have
        // shown it either.
        if (!r.readStream(storages, rest, byName)) {
            EXPECT_EQ(visited.count(lowerPath(name)), 0u);
            continue;
        }
        reachable.insert(lowerPath(name));
        ASSERT_EQ(visited.count(lowerPath(name)), 1u);
        // Compared with the bytes found by name, not with those written, since a clashing name may
        // yield the other entry's content.
        EXPECT_EQ(visited[lowerPath(name)], std::string(byName.begin(), byName.end()));
    }
    // Every reachable name was found among the visited ones above, so equal sizes mean the walk
    // showed nothing that a lookup cannot reach.
    EXPECT_EQ(visited.size(), reachable.size());
    EXPECT_EQ(visited.count("deep/1/2/3/4/leaf.bin"), 1u);
    std::vector<uint8_t> out;
    // Refs made up with numbers far beyond this small file must be refused, not read.
    EXPECT_FALSE(r.readStream(platform::storage::StreamRef{99, 0}, out));
    EXPECT_FALSE(r.readStream(platform::storage::StreamRef{0, 999}, out));
    r.close();
    std::filesystem::remove(path);
}

}

#include "platform/storage/CompoundFile.h"

#include <gtest/gtest.h>

#include <filesystem>

using platform::storage::CompoundReader;
using platform::storage::CompoundWriter;

namespace {

std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

class CompoundFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_path = (std::filesystem::temp_directory_path() / ("compound_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".zrr")).string();
        CompoundWriter w;
        w.addStream("/ui/Icon.dds", bytes("icon"));
        w.addStream("models\\table.x", bytes("table"));
        w.addStream("/flex/common/clock.swf", bytes("clock"));
        w.addStream("/empty.bin", {});
        w.addStream("/ui/Icon.dds", bytes("icon2")); // the last write wins
        ASSERT_TRUE(w.commit(m_path));
    }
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
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> out;
        EXPECT_EQ(r.readStream(row.storages, row.stream, out), row.found);
        EXPECT_EQ(std::string(out.begin(), out.end()), row.content);
    }
    std::vector<std::string> names;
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
    EXPECT_FALSE(r.open(text, &error));
    std::filesystem::remove(text);
    std::vector<uint8_t> out;
    EXPECT_FALSE(r.readStream({}, "empty.bin", out));
}

}

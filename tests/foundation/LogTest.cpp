/*
 * Tests logging at two levels: the CzLog singleton with its level, category rules, output mode and
 * clock, and CzFileLogImpl used directly to write day files. Depending on the mode, text goes to
 * the console sink, to a daily file or nowhere. The singleton keeps its settings from one test to
 * the next, so the fixture resets it before and after each of its tests and collects console text
 * in lines. The file tests close the log first and then read the files back.
 */
#include "foundation/core/CzFileLogImpl.h"
#include "foundation/core/CzLog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace NzFoundation;

namespace {

class LogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CzLog::instance().resetSettings();
        // The sink captures this, so it must not be called once the fixture is gone; TearDown
        // resets the singleton while the fixture still exists.
        CzLog::instance().setConsoleSink([this](std::string_view text) { lines.emplace_back(text); });
    }
    void TearDown() override { CzLog::instance().resetSettings(); }

    std::vector<std::string> lines;
};

TEST_F(LogTest, LevelGates)
{
    const CzLogCategory category{4, 75};
    // Each kind of message has a lowest level: errors 1, warnings 2, traces 4. Level 3 therefore
    // behaves like level 2.
    const struct {
        int level;
        bool trace, warning, error;
    } cases[] = {
        {0, false, false, false},
        {1, false, false, true},
        {2, false, true, true},
        {3, false, true, true},
        {4, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        CzLog::instance().setLevel(c.level);
        EXPECT_EQ(category.isTraceOn(), c.trace);
        EXPECT_EQ(category.isWarningOn(), c.warning);
        EXPECT_EQ(category.isErrorOn(), c.error);
    }

    CzLog::instance().setLevel(2);
    NZ_TRACE(category, "trace %d\n", 1);
    NZ_WARN(category, "[Warning] warn %d\n", 2);
    // The single entry shows that the trace was dropped, and its text that the console gets the
    // formatted string without a time in front.
    EXPECT_EQ(lines, std::vector<std::string>{"[Warning] warn 2\n"});
}

TEST_F(LogTest, FilterRulesApplyInOrder)
{
    CzLog& log = CzLog::instance();
    log.setDefault(false);
    log.setRangeRule(3, 5, true);         // first within 3..5 passes
    log.setPairRule(4, 74, false);        // ...but the pair (4, 74) does not
    log.setSecondRangeRule(3, 50, 52, false);
    log.setExactRule(5, false);
    const struct {
        int first, second;
        bool on;
    } cases[] = {
        {4, 74, false}, // pair beats range
        {4, 75, true},  // range
        {3, 51, false}, // second range beats range
        {3, 60, true},
        {5, 1, false},  // exact beats range
        {9, 9, false},  // default
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << "," << c.second);
        EXPECT_EQ(log.isCategoryOn(c.first, c.second), c.on);
    }
    // The pair (9, 9) matches none of the rules above, so changing the default changes its result.
    log.setDefault(true);
    EXPECT_TRUE(log.isCategoryOn(9, 9));
}

TEST_F(LogTest, NothingModeWritesNothing)
{
    CzLog::instance().setMode(CzLogMode::Nothing);
    // This call does not go through the logging macros and their level check, and the mode still
    // stops it.
    CzLog::instance().printText("x\n");
    EXPECT_TRUE(lines.empty());
}

std::string readFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST_F(LogTest, DailyFileChangesAtMidnightAndPrefixesEachLine)
{
    namespace fs = std::filesystem;
    fs::path dir = fs::path(testing::TempDir()) / ("foundation_log_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);

    // std::tm counts years from 1900 and months from 0, so December 2024 is stored as 124 and 11
    // and appears as 2024_12 in the file name.
    std::tm now{};
    now.tm_year = 2024 - 1900;
    now.tm_mon = 11; // December
    now.tm_mday = 31;
    now.tm_hour = 23;
    now.tm_min = 59;
    now.tm_sec = 59;
    CzLog& log = CzLog::instance();
    log.setMode(CzLogMode::DailyFile);
    log.setFilePrefix((dir / "app").string());
    // The lambda holds now by reference, so changing its fields below moves the logger's clock
    // past midnight without another setClock.
    log.setClock([&now] { return now; });

    const CzLogCategory category{4, 75};
    NZ_WARN(category, "[Warning] before %s\n", "\xE4\xB8\xAD");
    now.tm_year = 2025 - 1900;
    now.tm_mon = 0;
    now.tm_mday = 1;
    now.tm_hour = 0;
    now.tm_min = 0;
    now.tm_sec = 1;
    NZ_WARN(category, "[Warning] after\n");
    // The file is closed before it is read, so that no text is still waiting in a buffer.
    log.closeFile();

    std::string first = readFile(dir / "app2024_12_31.log");
    std::string second = readFile(dir / "app2025_01_01.log");
    // regex_match has to cover the whole text, so the file holds exactly this one line, with the
    // three UTF-8 bytes unchanged.
    EXPECT_TRUE(std::regex_match(first, std::regex("23:59:59 \\[[0-9A-F]{8}\\] \\[Warning\\] before \xE4\xB8\xAD\n")))
        << first;
    EXPECT_TRUE(std::regex_match(second, std::regex("00:00:01 \\[[0-9A-F]{8}\\] \\[Warning\\] after\n"))) << second;
    EXPECT_TRUE(lines.empty());
    fs::remove_all(dir);
}


TEST(CzFileLogImpl, KeepsTheDaysFileUntilANewNameOrAReopen)
{
    namespace fs = std::filesystem;
    fs::path dir = fs::path(testing::TempDir()) / ("foundation_filelog_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::tm day{};
    day.tm_year = 2025 - 1900;
    day.tm_mon = 2;
    day.tm_mday = 9;

    CzFileLogImpl fileLog;
    fileLog.setPrefix((dir / "a").string());
    fileLog.log("one\n", day);
    // On POSIX an open file lives on without its name, so "two" goes into the removed file and is
    // lost with it. If log opened the file by name for each line, "two" would turn up in the
    // result below.
    fs::remove(dir / "a2025_03_09.log"); // the open file stays the one written to
    fileLog.log("two\n", day);
    // The next log call acts on this request and creates the day's file anew, which is why that
    // file holds "three" alone.
    fileLog.requestReopen();
    fileLog.log("three\n", day);
    fileLog.setPrefix((dir / "b").string());
    fileLog.log("four\n", day);
    fileLog.close();

    const std::regex line("00:00:00 \\[[0-9A-F]{8}\\] (\\w+)\n");
    // Joins the words of the lines that carry the expected prefix, each followed by a space; the
    // zero time fields of day give 00:00:00.
    auto words = [&](const char* leaf) {
        std::string text = readFile(dir / leaf), found;
        for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it)
            found += (*it)[1].str() + " ";
        return found;
    };
    EXPECT_EQ(words("a2025_03_09.log"), "three ");
    EXPECT_EQ(words("b2025_03_09.log"), "four ");
    fs::remove_all(dir);
}

}

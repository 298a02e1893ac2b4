// Wealth texts, location paths and zone numbers as the player sees them.

#include "atrium/core/LobbyTexts.h"
#include "atrium/locations/CgLocationMgr.h"
#include "foundation/core/CzLog.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

using NzFoundation::CzString;

TEST(LobbyTexts, WealthTexts)
{
    // Short forms are cut, not rounded: 123456 is 12.3456万 and is shown as 12.34万. Trailing zeros
    // go, so 1234000 gives 123.4万. Shortening starts at 10000 and changes unit at 100000000.
    // Negative amounts keep the grouped form, and digitsOnly wins when both flags are set.
    const struct {
        int64_t amount;
        bool abbreviate;
        bool digitsOnly;
        const char16_t* text;
    } rows[] = {
        {0, false, false, u"0"},
        {999, true, false, u"999"},
        {9999, true, false, u"9,999"},
        {10000, true, false, u"1万"},
        {123456, true, false, u"12.34万"},
        {1234000, true, false, u"123.4万"},
        {1200000, true, false, u"120万"},
        {12345678, true, false, u"1234.56万"},
        {100000000, true, false, u"1亿"},
        {1234567890, true, false, u"12.34亿"},
        {1234567, false, false, u"1,234,567"},
        {-123456, false, false, u"-123,456"},
        {-123456, true, false, u"-123,456"},
        {1234567, true, true, u"1234567"},
        {-5, false, true, u"-5"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.amount);
        EXPECT_EQ(formatWealthText(row.amount, row.abbreviate, row.digitsOnly), CzString(row.text));
    }
    // The zeros inside the number must be kept: no grouping and no shortening here.
    EXPECT_EQ(int64ToText(1000200), "1000200");
    EXPECT_EQ(int64ToText(-7), "-7");
}

TEST(LobbyTexts, PathsAndZones)
{
    NzFoundation::CzLog::instance().setMode(NzFoundation::CzLogMode::Nothing);
    testsupport::TempFolder dir;
    // Zone 10 > rooms 1079, 1080, 1480 (the second nameless) > one table each.
    std::string main = dir.write("locations.xml", R"(<config><locations>
      <location attribute="zone" name="斗地主" ids="10" count="1">
        <location attribute="room" name="新手房" ids="1079" count="1">
          <location attribute="table" name="1号桌" ids="10790000" count="1"/></location>
        <location attribute="room" ids="1080" count="1">
          <location attribute="table" name="2号桌" ids="10800000" count="1"/></location>
        <location attribute="room" name="高手房" ids="1480" count="1">
          <location attribute="table" ids="14800000" count="1"/></location>
      </location></locations></config>)");
    CgLocationMgr tree;
    ASSERT_TRUE(tree.load(main.c_str()));
    // A location without a name is left out of the path together with its separator, so table
    // 10800000 reads 斗地主 > 2号桌. The zone comes from the room above the table and is not its place
    // in the file: rooms 1079, 1080 and 1480 give 1, 2 and 1. Ids 0 and 4242 give two empty texts.
    const struct {
        uint32_t id;
        const char16_t* path;
        const char16_t* zone;
    } rows[] = {
        {10790000, u"斗地主 > 新手房 > 1号桌", u" > 1区"},
        {10800000, u"斗地主 > 2号桌", u" > 2区"},
        {14800000, u"斗地主 > 高手房", u" > 1区"},
        {10, u"斗地主", u" > 1区"}, // the root is its parent: room number 0
        {0, u"", u""},
        {4242, u"", u""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(locationPathText(tree, row.id), CzString(row.path));
        EXPECT_EQ(zoneText(tree, row.id), CzString(row.zone));
    }
}

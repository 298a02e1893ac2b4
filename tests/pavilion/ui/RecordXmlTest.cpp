// The documents of the history and result popups.
#include "pavilion/commands/MjResultCommands.h"
#include "pavilion/ui/MjRecordXml.h"

#include "foundation/core/Utf8.h"
#include "platform/movie/RecordTableMovie.h"

#include <gtest/gtest.h>

namespace {

std::u16string nameOf(uint32_t id)
{
    return id == 7 ? u"甲" : id == 8 ? u"乙" : id == 9 ? u"丙" : id == 10 ? u"丁" : u"";
}

std::u16string count(const std::u16string& text, const std::u16string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::u16string::npos; at = text.find(what, at + 1))
        ++n;
    return std::u16string(1, char16_t(u'0' + n));
}

TEST(RecordXml, HistoryOfTwoHandsAndTheirTotals)
{
    CmRetrieveHistoryRecordListOp list;
    list.m_playerIds = {7, 8, 9, 10};
    list.m_handNumbers = {1, 2, 0};
    list.m_payoffs = {-20, 20, 0, 0, 4294967316LL, -4294967316LL, 5, -5, 4294967296LL, -4294967296LL, 5, -5};
    const std::u16string xml = mjrecords::historyXml(list, nameOf);
    EXPECT_EQ(xml.rfind(u"<MJ><players><player><nikename><![CDATA[甲]]></nikename></player>\n", 0), 0u);
    EXPECT_EQ(count(xml, u"<set>"), u"2");
    EXPECT_EQ(count(xml, u"<sum>"), u"1");
    EXPECT_NE(xml.find(u"<set><seq>第1局</seq>\n<payoff>-20</payoff>\n<payoff>20</payoff>\n"), std::u16string::npos);
    EXPECT_NE(xml.find(u"<payoff>4294967316</payoff>"), std::u16string::npos);
    EXPECT_NE(xml.find(u"<sum><seq>汇总</seq>\n<payoff>4294967296</payoff>\n"), std::u16string::npos);
    EXPECT_EQ(xml.substr(xml.size() - 5), u"</MJ>");
}

TEST(RecordXml, HistoryWithoutTotalsWritesOnlyThePlayers)
{
    CmRetrieveHistoryRecordListOp list;
    list.m_playerIds = {7, 8};
    list.m_handNumbers = {1};
    list.m_payoffs = {3, -3};
    const std::u16string xml = mjrecords::historyXml(list, nameOf);
    EXPECT_EQ(xml.find(u"<set>"), std::u16string::npos);
    EXPECT_NE(xml.find(u"乙"), std::u16string::npos);
}

TEST(RecordXml, CompassOfSeatsAndTheDealer)
{
    const uint32_t seats[4] = {7, 8, 9, 10};
    EXPECT_EQ(mjrecords::compassText(7, seats, 7), u"东 庄");
    EXPECT_EQ(mjrecords::compassText(9, seats, 7), u"西");
    EXPECT_EQ(mjrecords::compassText(11, seats, 7), u"");
}

TEST(RecordXml, ResultRowsAndTheMatchRoomBalance)
{
    CmGameRecordList list;
    list.m_handNumber = 3;
    list.m_playerIds = {7, 8};
    list.m_descriptions = {NzFoundation::CzString(u"本局输赢"), NzFoundation::CzString(u"当前余额")};
    list.m_values = {-20, 20, 1000, 980};
    const uint32_t seats[4] = {7, 8, 9, 10};
    const std::u16string xml = mjrecords::setResultXml(list, nameOf, seats, 8, false);
    EXPECT_EQ(xml.rfind(u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<MJ><players><player><setname>第3局</setname>\n"
                        u"<compass>东</compass>\n<nikename><![CDATA[甲]]></nikename>\n</player>",
                        0),
              0u);
    EXPECT_NE(xml.find(u"<compass>南 庄</compass>"), std::u16string::npos);
    EXPECT_NE(xml.find(u"<description_sets><description>当前余额</description>\n<res>1000</res>\n<res>980</res>\n"),
              std::u16string::npos);
    const std::u16string match = mjrecords::setResultXml(list, nameOf, seats, 8, true);
    EXPECT_NE(match.find(u"<description>当前余额</description>\n<res></res>\n<res></res>\n"), std::u16string::npos);
    EXPECT_NE(match.find(u"<res>-20</res>"), std::u16string::npos);
    CmGameRecordList empty;
    EXPECT_TRUE(mjrecords::setResultXml(empty, nameOf, seats, 8, false).empty());
}

TEST(RecordXml, ServerTextCannotBreakTheDocument)
{
    CmGameRecordList list;
    list.m_playerIds = {7};
    list.m_descriptions = {NzFoundation::CzString(u"a<b>&c")};
    list.m_values = {1};
    const uint32_t seats[4] = {7, 8, 9, 10};
    const std::u16string xml = mjrecords::setResultXml(list, [](uint32_t) { return u"x]]>y"; }, seats, 7, false);
    EXPECT_NE(xml.find(u"<description>a&lt;b&gt;&amp;c</description>"), std::u16string::npos);
    EXPECT_EQ(xml.find(u"x]]>y"), std::u16string::npos);
}

}

namespace {

// What the record movies show of the documents: the players as the header,
// one row a hand or result line.
TEST(RecordXml, TheRecordMoviesReadTheDocuments)
{
    CmGameRecordList result;
    result.m_handNumber = 1;
    result.m_playerIds = {7, 8, 9, 10};
    result.m_descriptions = {NzFoundation::CzString(u"本局输赢"), NzFoundation::CzString(u"当前余额")};
    result.m_values = {-20, 20, 0, 0, 980, 1020, 1000, 1000};
    const uint32_t seats[4] = {7, 8, 9, 10};
    platform::movie::RecordTableMovie resultMovie(platform::movie::RecordTableMovie::Kind::SetResult);
    ASSERT_TRUE(resultMovie.setDocument(NzFoundation::utf16ToUtf8(mjrecords::setResultXml(result, nameOf, seats, 7, false))));
    EXPECT_EQ(resultMovie.header(), (std::vector<std::string>{"", "甲", "乙", "丙", "丁"}));
    ASSERT_EQ(resultMovie.rows().size(), 2u);
    EXPECT_EQ(resultMovie.rows()[1], (std::vector<std::string>{"当前余额", "980", "1020", "1000", "1000"}));

    CmRetrieveHistoryRecordListOp history;
    history.m_playerIds = {7, 8};
    history.m_handNumbers = {1, 0};
    history.m_payoffs = {5, -5, 5, -5};
    platform::movie::RecordTableMovie historyMovie(platform::movie::RecordTableMovie::Kind::History);
    ASSERT_TRUE(historyMovie.setDocument(NzFoundation::utf16ToUtf8(mjrecords::historyXml(history, nameOf))));
    EXPECT_EQ(historyMovie.header(), (std::vector<std::string>{"", "甲", "乙"}));
    ASSERT_EQ(historyMovie.rows().size(), 2u);
    EXPECT_EQ(historyMovie.rows()[0], (std::vector<std::string>{"第1局", "5", "-5"}));
    EXPECT_EQ(historyMovie.rows()[1], (std::vector<std::string>{"汇总", "5", "-5"}));
}

}

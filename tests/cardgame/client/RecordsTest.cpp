// The result and history documents the record popups read, and the card
// clients' command line.
#include "cardgame/client/CBaseFrame.h"
#include "cardgame/client/GameRecords.h"

#include "foundation/core/CzString.h"

#include <gtest/gtest.h>

using namespace cardgame;

namespace {

std::string utf8(const std::u16string& s) { return NzFoundation::CzString(s).utf8(); }

TEST(ResultDocument, PositiveScoresCarryTheFundShareOthersDoNot)
{
    // Three players in seat order. The first one's gain is the score less the fund share: 5
    // percent of 200 is 10, which leaves 190.
    HandResult r;
    r.names = {u"甲", u"乙", u"丙"};
    r.baseScore = 50;
    r.fundPercent = 5;
    r.scores = {200, -100, -100};
    r.gains = {190, -100, -100};
    r.balances = {1200, 900, 900};
    r.landlordSeat = 0;
    r.handScore = 3;
    std::string xml = utf8(buildResultXml(r, 3));
    // Searching backwards from position 0 can match only at the very start, so this checks how the
    // text begins.
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<MJ>\n", 0), 0u);
    EXPECT_NE(xml.find("<res>200（Orvane发展基金5%）</res>\n<res>-100</res>\n<res>-100</res>"), std::string::npos);
    EXPECT_NE(xml.find("<description>身份</description>\n<res>地主</res>\n<res>农民</res>\n<res>农民</res>"),
              std::string::npos);
    EXPECT_NE(xml.find("<res>3分</res>"), std::string::npos);
    EXPECT_NE(xml.find("<nikename><![CDATA[乙]]></nikename>"), std::string::npos);
    EXPECT_NE(xml.find("<description>当前余额</description>\n<res>1200</res>"), std::string::npos);
}

TEST(ResultDocument, AZeroScoreHasNoFundTextAndAMissingBalanceShowsADash)
{
    HandResult r;
    r.names = {u"a", u"b", u"c"};
    r.scores = {0, 0, 0};
    // One balance short on purpose: the third player has none and gets the dash.
    r.balances = {10, 20};
    std::string xml = utf8(buildResultXml(r, 3));
    EXPECT_EQ(xml.find("发展基金"), std::string::npos);
    EXPECT_NE(xml.find("<res>20</res>\n<res>-</res>"), std::string::npos);
}

TEST(ResultDocument, ANameCannotCloseItsSection)
{
    HandResult r;
    // Names are written into CDATA sections, which end at the first ]]>. Left as it is, the rest
    // of this name would be read as markup.
    r.names = {u"x]]><evil/>", u"b", u"c"};
    std::string xml = utf8(buildResultXml(r, 3));
    EXPECT_EQ(xml.find("]]><evil/>"), std::string::npos);
}

TEST(HistoryDocument, ThreeHandsAreNumberedAndSummed)
{
    // The book is made for three players, so a fourth name is refused.
    HistoryBook book(3);
    EXPECT_TRUE(book.document().empty()); // no hand yet: the movie gets an empty text
    for (const char16_t* n : {u"a", u"b", u"c"})
        EXPECT_TRUE(book.addPlayerName(n));
    EXPECT_FALSE(book.addPlayerName(u"d"));
    // Rows have room for ten seats; the seven not listed are zero. The first column sums to 20 -
    // 40 + 60 = 40, the other two to -10 + 20 - 30 = -20.
    const int64_t hands[3][10] = {{20, -10, -10}, {-40, 20, 20}, {60, -30, -30}};
    for (const auto& h : hands)
        book.addEntry(h);
    std::string xml = utf8(book.document());
    EXPECT_NE(xml.find("<seq>第1局</seq>\n<payoff>20</payoff>\n<payoff>-10</payoff>"), std::string::npos);
    EXPECT_NE(xml.find("<seq>第3局</seq>"), std::string::npos);
    EXPECT_NE(xml.find("<sum>\n<seq>汇总</seq>\n<payoff>40</payoff>\n<payoff>-20</payoff>\n<payoff>-20</payoff>\n</sum>"),
              std::string::npos);
    // A reset drops the hands and sets the counter back to 1, so numbering starts afresh.
    book.reset();
    EXPECT_TRUE(book.document().empty());
    EXPECT_EQ(book.handCounter(), 1u);
}

TEST(CardCommandLine, NameThenPipeSwitches)
{
    struct Row {
        const char16_t* line;
        const char16_t* login;
        // Handles may be decimal or hexadecimal: 0x7C is 124 and 0x80 is 128. A bare word between
        // the name and the switches is passed over, and absent switches leave both handles at 0.
        int read, write;
    } rows[] = {
        {u"player1 -r124 -w128", u"player1", 124, 128},
        {u"player1 -r0x7C -w0x80", u"player1", 124, 128},
        {u"player1 1 -r7 -w9", u"player1", 7, 9},
        {u"player1", u"player1", 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(utf8(r.line));
        CardCommandLine cl = parseCardCommandLine(r.line);
        EXPECT_EQ(cl.loginName, r.login);
        EXPECT_EQ(cl.readHandle, r.read);
        EXPECT_EQ(cl.writeHandle, r.write);
    }
}

TEST(CardFrame, CentredAtTheTopOfTheScreen)
{
    platform::window::WindowRect r = CBaseFrame::frameRect(1280);
    // Half of what the 1028 wide frame leaves free on a 1280 wide screen: 252 / 2 = 126.
    EXPECT_EQ(r.left, 126);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.width(), 1028);
    EXPECT_EQ(r.height(), 744);
}

}

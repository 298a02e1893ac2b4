// The Crest rows of the result popup, from the deal's state and result words.
#include "crest/client/CrestResultRows.h"

#include <gtest/gtest.h>

namespace {

using namespace crest;

// These are user ids, not seat numbers. Zero stays free to mean nobody, as the result test uses it
// for a caller who did not pass.
constexpr uint32_t A = 1, B = 2, C = 3;

CrestGameState seated()
{
    CrestGameState s;
    s.setSeats(A, B, C);
    return s;
}

TEST(CrestResultRows, ActionRowNamesEachSeatsDeeds)
{
    // The parts are joined in the order call, cast-off, kick. The same kicked flag reads 反踹 beside
    // a call and 踹 without one. B is the declarer in every row, so the empty last row shows that
    // being declarer adds no text by itself.
    struct Row {
        const char* name;
        uint32_t call;
        uint32_t castOff;
        bool kicked, subsidy;
        const char16_t* text;
    } rows[] = {
        {"宣 and a counter-kick", kCallXuan, 0, true, false, u"宣,反踹"},
        {"摊, cast-off, counter-kick", kCallTan, 1, true, false, u"摊,舍,反踹"},
        {"a kick alone", kCallNone, 0, true, false, u"踹"},
        {"报", kCallBao, 0, false, false, u"报"},
        {"the subsidy's declarer", kCallNone, 0, false, true, u"吃补助"},
        {"nothing", kCallNone, 0, false, false, u""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CrestGameState s = seated();
        s.seats[1].call = r.call;
        s.seats[1].castOffStrength = r.castOff;
        s.seats[1].kicked = r.kicked;
        s.subsidy = r.subsidy;
        s.declarer = B;
        cardgame::RecordRow row = buildActionRow(s);
        // Stops the test before cells[1] is read if the row came back short.
        ASSERT_EQ(row.cells.size(), 3u);
        EXPECT_EQ(row.description, u"行为");
        EXPECT_EQ(row.cells[1], r.text);
    }
}

TEST(CrestResultRows, FundRowRepeatsTheRateWithABlank)
{
    cardgame::RecordRow row = buildCrestFundRow(5);
    EXPECT_EQ(row.description, u"Orvane发展基金");
    EXPECT_EQ(row.cells, (std::vector<std::u16string>{u"5% ", u"5% ", u"5% "}));
}

TEST(CrestResultRows, ResultRowByCallAndResultWord)
{
    // The same word means different things under different calls: 2 is a draw without a call but a
    // loss under 宣, and 3 is a plain loss without a call but 泥儿 under 报. A word of 1 under 摊报
    // still loses if the caller passed a trick. For the unlisted word 7, 摊 counts as lost while 宣
    // gives no cells.
    struct Row {
        const char* name;
        uint32_t call;
        uint32_t word;
        bool shownPassed;
        std::vector<std::u16string> cells; // seats A, B (the declarer), C
    } rows[] = {
        {"no call, won", kCallNone, 1, false, {u"失败", u"获胜", u"失败"}},
        {"no call, 2 is a draw", kCallNone, 2, false, {u"平局", u"平局", u"平局"}},
        {"no call, lost", kCallNone, 3, false, {u"获胜", u"失败", u"获胜"}},
        {"宣 lost", kCallXuan, 2, false, {u"获胜", u"失败", u"获胜"}},
        {"报 stuck last", kCallBao, 3, false, {u"获胜", u"泥儿", u"获胜"}},
        {"摊报 won but passed a trick", kCallTanBao, 1, true, {u"获胜", u"失败", u"获胜"}},
        {"摊 won", kCallTan, 1, false, {u"失败", u"获胜", u"失败"}},
        {"摊, any other word", kCallTan, 7, false, {u"获胜", u"失败", u"获胜"}},
        {"宣, any other word", kCallXuan, 7, false, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CrestGameState s = seated();
        s.declarer = B;
        s.seats[1].call = r.call;
        s.shownCallerPassed = r.shownPassed ? B : 0;
        // Only the declarer's place carries a word. The cells of A and C must therefore follow
        // from B's result, not from their own zeros.
        EXPECT_EQ(buildResultRow(s, {0, r.word, 0}).cells, r.cells);
    }
}

}

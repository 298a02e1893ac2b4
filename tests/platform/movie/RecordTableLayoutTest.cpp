// The record tables' layout: every text stays inside its cell, at the largest
// size that fits, broken into lines only when even the smallest size is too wide.

#include "platform/movie/MovieCanvas.h"
#include "platform/movie/RecordTableLayout.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform::movie;

namespace {

// A wide (CJK) character as wide as the text is high, any other half that;
// a broken text takes as many lines as its width needs.
platform::gfx::Vec2 fakeMeasure(const std::string& text, int32_t px, int32_t wrap)
{
    float w = 0;
    for (char16_t c : utf8ToUtf16(text))
        w += c >= 0x2E80 ? static_cast<float>(px) : px / 2.0f;
    if (wrap <= 0)
        return {w, static_cast<float>(px + 3)};
    float lines = std::ceil(w / static_cast<float>(wrap));
    return {std::min(w, static_cast<float>(wrap)), lines * static_cast<float>(px + 3)};
}

using Rows = std::vector<std::vector<std::string>>;

TEST(RecordTableLayout, EveryTextFitsItsCell)
{
    const std::string fund = "60（Orvane发展基金0%）";
    struct Row {
        const char* name;
        std::vector<std::string> header;
        Rows rows;
        int32_t width;
        bool allLargest;
    } cases[] = {
        {"short texts", {"", "张三", "李四", "王五"}, {{"基本分", "50", "50", "50"}}, 626, true},
        {"landlord score with the fund", {"", "a", "b", "c"},
         {{"身份", "地主", "农民", "农民"}, {"得分", fund, "-30", "-30"}, {"当前余额", "1000", "940", "940"}}, 626, false},
        {"four seats, every score with the fund", {"", "demo", "bot1", "bot2", "bot3"},
         {{"Orvane发展基金", "0% ", "0% ", "0% ", "0% "}, {"得分", fund, fund, fund, fund}, {"扣分", "26", "0", "3", "91"}},
         626, false},
        {"a narrow table", {"", "一个很长的名字", "b"}, {{"实际所得", fund + fund, "1"}}, 150, false},
    };
    const RecordTableFrame frame{12, 12, 0, 26, 16, 12, 4};
    for (const Row& c : cases) {
        SCOPED_TRACE(c.name);
        RecordTableFrame f = frame;
        f.width = c.width;
        const RecordTableLayout layout = layoutRecordTable(c.header, c.rows, f, fakeMeasure);
        const size_t columns = c.header.size();
        ASSERT_EQ(layout.columnEdges.size(), columns + 1);
        ASSERT_EQ(layout.rowEdges.size(), c.rows.size() + 2);
        EXPECT_EQ(layout.columnEdges.front(), f.left);
        EXPECT_EQ(layout.columnEdges.back(), f.left + f.width); // the table keeps its width
        for (int32_t r = -1; r < static_cast<int32_t>(c.rows.size()); ++r)
            for (size_t col = 0; col < columns; ++col) {
                const std::string& text = r < 0 ? c.header[col] : c.rows[static_cast<size_t>(r)][col];
                const platform::gfx::Rect cell = layout.cell(r, static_cast<int32_t>(col));
                const RecordCellText fit = layout.text[static_cast<size_t>(r + 1)][col];
                SCOPED_TRACE(text);
                EXPECT_GE(cell.height(), f.rowHeight);
                if (text.empty()) {
                    EXPECT_EQ(fit.pixelHeight, 0);
                    continue;
                }
                ASSERT_GE(fit.pixelHeight, f.smallest);
                ASSERT_LE(fit.pixelHeight, f.largest);
                const int32_t room = cell.width() - 2 * f.padding;
                const auto size = fakeMeasure(text, fit.pixelHeight, fit.wrapped ? room : 0);
                EXPECT_LE(size.x, room);
                EXPECT_LE(size.y, cell.height());
                // Broken into lines only at the smallest size, and only when one line cannot hold it.
                if (fit.wrapped) {
                    EXPECT_EQ(fit.pixelHeight, f.smallest);
                    EXPECT_GT(fakeMeasure(text, f.smallest, 0).x, room);
                }
                if (c.allLargest) {
                    EXPECT_EQ(fit.pixelHeight, f.largest);
                }
            }
    }
}

}

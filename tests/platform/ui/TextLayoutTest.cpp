/*
 * Checks the text layout in its three steps: UTF-16 to code points, code points to lines, and
 * lines to positions in a rectangle. Widths come from a callback, so no font is needed and the
 * expected numbers can be worked out by hand.
 */
#include "platform/ui/GfxTextLayout.h"

#include <gtest/gtest.h>

using namespace platform::gfx;

namespace {

// Every character is 10 pixels wide.
int32_t tenEach(char32_t) { return 10; }

// Cuts each line out of the text; a line is a half-open range, with end one past its last
// character.
std::vector<std::u32string> texts(const std::u32string& text, const std::vector<TextLine>& lines)
{
    std::vector<std::u32string> out;
    for (const TextLine& l : lines)
        out.push_back(text.substr(l.begin, l.end - l.begin));
    return out;
}

}

TEST(TextLayout, Lines)
{
    struct Row {
        const char* name;
        std::u32string text;
        uint32_t format;
        int32_t width;
        std::vector<std::u32string> lines;
    };
    // With 10 pixels a character, "abc def" takes 70 of the 75 pixels and "ghi" moves down; the
    // blank at the break belongs to neither line.
    const Row rows[] = {
        {"one line", U"abc", 0, 100, {U"abc"}},
        {"line ends split", U"ab\ncd\r\nef", 0, 100, {U"ab", U"cd", U"ef"}},
        {"single line keeps line ends as text", U"ab\ncd", kDtSingleLine, 100, {U"ab\ncd"}},
        {"no word break: overlong lines stay", U"abc def ghi", 0, 50, {U"abc def ghi"}},
        {"word break after the last blank", U"abc def ghi", kDtWordBreak, 75, {U"abc def", U"ghi"}},
        {"Chinese breaks between characters", U"一二三四五六", kDtWordBreak, 40, {U"一二三四", U"五六"}},
        {"one character per line at least", U"abc", kDtWordBreak, 5, {U"a", U"b", U"c"}},
        {"empty text is one empty line", U"", 0, 100, {U""}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(texts(r.text, layoutLines(r.text, r.format, r.width, tenEach)), r.lines);
    }
}

TEST(TextLayout, Placement)
{
    std::vector<TextLine> lines = {{0, 3, 30}, {4, 5, 10}};
    Rect rect{100, 50, 200, 110};
    struct Row {
        const char* name;
        uint32_t format;
        float x0, y0, x1;
    };
    // The lines are 30 and 10 wide and 20 high in a rectangle of 100 by 60. Centred, the first
    // starts at 100 + (100 - 30) / 2 = 135 and the second at 145, and the block's top is 50 + (60
    // - 40) / 2 = 60.
    const Row rows[] = {
        {"top left", kDtLeft | kDtTop, 100, 50, 100},
        {"centred", kDtCenter | kDtVCenter, 135, 60, 145},
        {"right and bottom", kDtRight | kDtBottom, 170, 70, 190},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<Vec2> at = placeLines(lines, rect, r.format, 20);
        ASSERT_EQ(at.size(), 2u);
        EXPECT_EQ(at[0].x, r.x0);
        EXPECT_EQ(at[0].y, r.y0);
        EXPECT_EQ(at[1].x, r.x1);
        EXPECT_EQ(at[1].y, r.y0 + 20);
    }
}

TEST(TextLayout, CodePoints)
{
    const char16_t text[] = {u'a', 0xD83D, 0xDE00, 0xDC00, u'b', 0};
    // A length of -1 reads up to the terminating zero. The pair D83D DE00 joins into 1F600, while
    // the lone DC00 becomes the replacement character FFFD.
    EXPECT_EQ(toCodePoints(text, -1), (std::u32string{U'a', 0x1F600, 0xFFFD, U'b'}));
    EXPECT_EQ(toCodePoints(text, 1), U"a");
    EXPECT_EQ(toCodePoints(nullptr, -1), U"");
}

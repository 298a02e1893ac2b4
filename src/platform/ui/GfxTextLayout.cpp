/*
 * Converts UTF-16 into code points, cuts those into measured lines and computes where each line
 * starts. The steps feed one another: layoutLines() returns index ranges into the code point
 * string, so that string must be kept alongside the lines, while placeLines() needs just their
 * widths and number. Nothing is stored between calls, and character widths come from the caller's
 * advance function.
 */
#include "platform/ui/GfxTextLayout.h"

#include <cstdint>

namespace platform::gfx {

std::u32string toCodePoints(const char16_t* text, int32_t count)
{
    std::u32string out;
    if (!text)
        return out;
    size_t n = 0;
    // Any negative count scans for the terminator; otherwise exactly count units are read,
    // embedded zeros included.
    if (count < 0)
        while (text[n])
            ++n;
    else
        n = static_cast<size_t>(count);
    for (size_t i = 0; i < n; ++i) {
        char16_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            out.push_back(0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            out.push_back(0xFFFD);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

namespace {

bool isBlank(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }

int32_t widthOf(const std::u32string& text, size_t begin, size_t end, const std::function<int32_t(char32_t)>& advance)
{
    int32_t w = 0;
    for (size_t i = begin; i < end; ++i)
        w += advance(text[i]);
    return w;
}

// Drops trailing blanks from a line.
TextLine makeLine(const std::u32string& text, size_t begin, size_t end, const std::function<int32_t(char32_t)>& advance)
{
    // Trimming before measuring keeps trailing blanks from shifting centred or right-aligned text;
    // a line of blanks becomes empty with width 0.
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return {begin, end, widthOf(text, begin, end, advance)};
}

}

std::vector<TextLine> layoutLines(const std::u32string& text, uint32_t format, int32_t maxWidth,
                                  const std::function<int32_t(char32_t)>& advance)
{
    std::vector<TextLine> lines;
    bool single = format & kDtSingleLine;
    bool wrap = (format & kDtWordBreak) && !single;
    size_t begin = 0;
    // Each pass handles one paragraph. Empty text still yields one empty line, and a text ending
    // in a newline yields an empty last line.
    while (true) {
        size_t end = begin;
        if (single) {
            end = text.size();
        } else {
            while (end < text.size() && text[end] != U'\n')
                ++end;
        }
        size_t lineEnd = end;
        if (lineEnd > begin && !single && text[lineEnd - 1] == U'\r')
            --lineEnd;
        if (!wrap) {
            lines.push_back(makeLine(text, begin, lineEnd, advance));
        } else {
            size_t start = begin;
            while (true) {
                int32_t w = 0;
                size_t i = start, lastBlank = SIZE_MAX;
                for (; i < lineEnd; ++i) {
                    int32_t a = advance(text[i]);
                    // A blank never forces a break, so it may run past maxWidth; i > start
                    // guarantees progress when a single character is too wide.
                    if (w + a > maxWidth && i > start && !isBlank(text[i]))
                        break;
                    if (isBlank(text[i]))
                        lastBlank = i;
                    w += a;
                }
                if (i >= lineEnd) {
                    lines.push_back(makeLine(text, start, lineEnd, advance));
                    break;
                }
                // With 10 pixel characters and maxWidth 40, "ab cd" overflows at d; the blank at
                // index 2 puts the cut at 3, giving "ab" of width 20, then "cd".
                size_t cut = (lastBlank != SIZE_MAX && lastBlank > start) ? lastBlank + 1 : i;
                lines.push_back(makeLine(text, start, cut, advance));
                start = cut;
                while (start < lineEnd && isBlank(text[start]))
                    ++start;
                if (start >= lineEnd)
                    break;
            }
        }
        if (single || end >= text.size())
            break;
        begin = end + 1;
    }
    return lines;
}

std::vector<Vec2> placeLines(const std::vector<TextLine>& lines, const Rect& rect, uint32_t format, int32_t lineHeight)
{
    std::vector<Vec2> out;
    int32_t total = lineHeight * static_cast<int32_t>(lines.size());
    int32_t top = rect.top;
    // Vertical centring wins when both flags are set. A block taller than rect starts above it:
    // three 10 pixel lines in a height of 20 begin 5 pixels above rect.top.
    if (format & kDtVCenter)
        top = rect.top + (rect.height() - total) / 2;
    else if (format & kDtBottom)
        top = rect.bottom - total;
    for (size_t i = 0; i < lines.size(); ++i) {
        int32_t x = rect.left;
        if (format & kDtCenter)
            x = rect.left + (rect.width() - lines[i].width) / 2;
        else if (format & kDtRight)
            x = rect.right - lines[i].width;
        out.push_back({static_cast<float>(x), static_cast<float>(top + lineHeight * static_cast<int32_t>(i))});
    }
    return out;
}

}

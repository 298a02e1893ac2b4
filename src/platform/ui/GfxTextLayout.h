#pragma once
// Text layout of the fonts: the DrawText format flags, and how a text is cut
// into lines and placed in its rectangle. Pure functions over an advance
// function, so the layout can be tested without a font.

#include "platform/gfx/GfxTypes.h"

#include <functional>
#include <string>
#include <vector>

namespace platform::gfx {

enum TextFormat : uint32_t {
    kDtTop = 0x0, kDtLeft = 0x0, kDtCenter = 0x1, kDtRight = 0x2, kDtVCenter = 0x4, kDtBottom = 0x8,
    kDtWordBreak = 0x10, kDtSingleLine = 0x20, kDtExpandTabs = 0x40, kDtNoClip = 0x100, kDtCalcRect = 0x400,
    kDtNoPrefix = 0x800
};

struct TextLine {
    size_t begin = 0, end = 0; // characters [begin, end) of the text, line ends and trailing blanks left out
    int32_t width = 0;         // pixels
};

// UTF-16 to code points; a lone surrogate becomes U+FFFD. count -1: up to the terminator.
std::u32string toCodePoints(const char16_t* text, int32_t count);

// Lines of the text: "\n" (or "\r\n") ends a line unless kDtSingleLine; with
// kDtWordBreak (and not single-line) a line wider than maxWidth breaks after
// its last blank, or before the character that does not fit when it has none
// (as Chinese text has), keeping at least one character per line.
std::vector<TextLine> layoutLines(const std::u32string& text, uint32_t format, int32_t maxWidth,
                                  const std::function<int32_t(char32_t)>& advance);

// The top-left corner of each line inside rect: horizontal by kDtCenter /
// kDtRight, vertical by kDtVCenter / kDtBottom for the block of all lines.
std::vector<Vec2> placeLines(const std::vector<TextLine>& lines, const Rect& rect, uint32_t format, int32_t lineHeight);

}

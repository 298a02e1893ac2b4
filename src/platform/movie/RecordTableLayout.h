#pragma once
// Where the record movies put their columns and rows, and how large each
// cell's text is drawn, so that every text stays inside its cell: columns take
// the width their texts need and share what is left; a text too wide for its
// column is drawn smaller, and broken over more lines (the row grows) when
// even the smallest size is too wide. Pure over a measuring function, so the
// layout is tested without a font.

#include "platform/gfx/GfxTypes.h"

#include <functional>
#include <string>
#include <vector>

namespace platform::movie {

struct RecordCellText {
    int32_t pixelHeight = 0;
    bool wrapped = false;
};

struct RecordTableLayout {
    std::vector<int32_t> columnEdges; // columns + 1 x positions, left to right
    std::vector<int32_t> rowEdges;    // the header's top, then the bottom of the header and each row
    // [row + 1][column]: the header first, then the rows.
    std::vector<std::vector<RecordCellText>> text;

    gfx::Rect cell(int32_t row, int32_t column) const;
};

// The extent {width, height} of a text at a pixel height: on one line when
// wrapWidth is 0, else broken into lines of at most wrapWidth.
using RecordMeasure = std::function<gfx::Vec2(const std::string& text, int32_t pixelHeight, int32_t wrapWidth)>;

struct RecordTableFrame {
    int32_t left = 0, top = 0, width = 0;
    int32_t rowHeight = 26;
    int32_t largest = 16, smallest = 12; // text sizes, pixels
    int32_t padding = 4;                 // each side of a text inside its cell
};

RecordTableLayout layoutRecordTable(const std::vector<std::string>& header,
                                    const std::vector<std::vector<std::string>>& rows, const RecordTableFrame& frame,
                                    const RecordMeasure& measure);

}

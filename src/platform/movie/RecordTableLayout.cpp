#include "platform/movie/RecordTableLayout.h"

#include <algorithm>
#include <numeric>

namespace platform::movie {

// Row -1 is the header and row 0 the first record, hence the shift by one; columns start at 0. An
// index past the last cell gives an empty rectangle.
gfx::Rect RecordTableLayout::cell(int32_t row, int32_t column) const
{
    const size_t r = static_cast<size_t>(row + 1), c = static_cast<size_t>(column);
    if (r + 1 >= rowEdges.size() || c + 1 >= columnEdges.size())
        return {};
    return {columnEdges[c], rowEdges[r], columnEdges[c + 1], rowEdges[r + 1]};
}

namespace {

// Rounds a non-negative extent up to whole pixels: 10.2 becomes 11, while 10.0 stays 10.
int32_t ceilOf(float v) { return static_cast<int32_t>(v + 0.999f); }

// Widths that share total: columns needing no more than an even share keep
// their need, the others split the rest evenly; room left over is spread evenly.
std::vector<int32_t> shareWidths(const std::vector<int32_t>& need, int32_t total)
{
    const size_t n = need.size();
    std::vector<int32_t> width(n, 0);
    std::vector<bool> fixed(n, false);
    const int32_t sum = std::accumulate(need.begin(), need.end(), 0);
    if (sum <= total) {
        int32_t spare = total - sum;
        for (size_t c = 0; c < n; ++c) {
            // Dividing by the columns still to come leaves no remainder behind: 10 spare pixels
            // over three columns go out as 3, 3 and 4.
            int32_t share = spare / static_cast<int32_t>(n - c);
            width[c] = need[c] + share;
            spare -= share;
        }
        return width;
    }
    int32_t left = total;
    size_t open = n;
    // Every column fixed below the even share raises the share for the others, so passes repeat
    // until one fixes nothing. Needs of 10, 55 and 200 in 150 pixels: the share of 50 fixes 10,
    // the next share of 70 fixes 55, and the last column gets the remaining 85.
    for (bool settled = false; !settled && open > 0;) {
        settled = true;
        const int32_t even = left / static_cast<int32_t>(open);
        for (size_t c = 0; c < n; ++c)
            if (!fixed[c] && need[c] <= even) {
                fixed[c] = true;
                width[c] = need[c];
                left -= need[c];
                --open;
                settled = false;
            }
    }
    for (size_t c = 0; c < n && open > 0; ++c)
        if (!fixed[c]) {
            int32_t share = left / static_cast<int32_t>(open--);
            width[c] = share;
            left -= share;
        }
    return width;
}

}

RecordTableLayout layoutRecordTable(const std::vector<std::string>& header,
                                    const std::vector<std::vector<std::string>>& rows, const RecordTableFrame& f,
                                    const RecordMeasure& measure)
{
    RecordTableLayout out;
    size_t n = header.size();
    for (const auto& row : rows)
        n = std::max(n, row.size());
    // At least one column, because the even share below divides by n.
    n = std::max<size_t>(n, 1);
    // Null stands for a cell that is empty or beyond the end of a short row; such cells are not
    // measured and keep a pixelHeight of 0.
    auto textAt = [&](size_t r, size_t c) -> const std::string* {
        const std::vector<std::string>& line = r == 0 ? header : rows[r - 1];
        return c < line.size() && !line[c].empty() ? &line[c] : nullptr;
    };
    const size_t lines = rows.size() + 1;

    // Each column needs its widest text at the largest size, or the smallest
    // size when that alone would take more than an even share.
    std::vector<int32_t> need(n, 2 * f.padding + 1);
    const int32_t even = f.width / static_cast<int32_t>(n);
    for (size_t c = 0; c < n; ++c)
        for (size_t r = 0; r < lines; ++r)
            if (const std::string* t = textAt(r, c)) {
                int32_t w = ceilOf(measure(*t, f.largest, 0).x) + 2 * f.padding;
                // With an even share of 100, a text needing 130 at the largest size and 90 at the
                // smallest asks for 100; if it needs 110 at the smallest, it asks for 110.
                if (w > even)
                    w = std::max(even, ceilOf(measure(*t, f.smallest, 0).x) + 2 * f.padding);
                need[c] = std::max(need[c], w);
            }
    const std::vector<int32_t> width = shareWidths(need, f.width);
    out.columnEdges.push_back(f.left);
    for (int32_t w : width)
        out.columnEdges.push_back(out.columnEdges.back() + w);

    // Each text at the largest size that fits on one line; else wrapped at the
    // smallest, its row as high as its lines.
    out.rowEdges.push_back(f.top);
    out.text.assign(lines, std::vector<RecordCellText>(n));
    for (size_t r = 0; r < lines; ++r) {
        int32_t height = f.rowHeight;
        for (size_t c = 0; c < n; ++c) {
            const std::string* t = textAt(r, c);
            if (!t)
                continue;
            // Kept at 1 or more because a wrap width of 0 would tell measure not to wrap at all.
            const int32_t room = std::max(width[c] - 2 * f.padding, 1);
            RecordCellText& cell = out.text[r][c];
            // A pixelHeight of 0 means no size has been found yet, so the loop stops at the first,
            // and thus largest, size that fits.
            for (int32_t px = f.largest; px >= f.smallest && cell.pixelHeight == 0; --px)
                if (ceilOf(measure(*t, px, 0).x) <= room)
                    cell.pixelHeight = px;
            if (cell.pixelHeight == 0) {
                cell.pixelHeight = f.smallest;
                cell.wrapped = true;
                // The tallest wrapped cell sets the height of the whole row, which never falls
                // below rowHeight.
                height = std::max(height, ceilOf(measure(*t, f.smallest, room).y) + 2 * f.padding);
            }
        }
        out.rowEdges.push_back(out.rowEdges.back() + height);
    }
    return out;
}

}

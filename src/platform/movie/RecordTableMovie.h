#pragma once
// Stand-in of the record movies "HistoryRecords.swf" (the hands played at a
// table, with totals) and "ZRSetResult.swf" (the result of the last hand).
// setData takes the path of a UTF-8 XML file, or "" for no records, and the
// movie shows the records as a table under a header row of the players'
// names, with an OK button that calls onOk.
//
// The documents: "<MJ><players><player><nikename>..</nikename></player>...
// </players>" followed by rows. A row is an element whose children are all
// plain text elements: "<set><seq>..</seq><payoff>..</payoff>...</set>" and
// "<sum>..</sum>" in the history, "<description_sets><description>..
// </description><res>..</res>...</description_sets>" in the result. The
// first text of a row is its label.

#include "platform/gfx/GfxTypes.h"
#include "platform/movie/MovieStandIn.h"
#include "platform/movie/RecordTableLayout.h"

#include <string>
#include <vector>

namespace platform::movie {

class RecordTableMovie : public MovieStandIn {
public:
    enum class Kind { History, SetResult };

    // Colours of the rendition (tests look for them).
    static constexpr gfx::Color kBackground = 0xFFF3EBD6;
    static constexpr gfx::Color kHeader = 0xFF2F5F8F;
    static constexpr gfx::Color kRowEven = 0xFFFFFFFF;
    static constexpr gfx::Color kRowOdd = 0xFFDDE7F0;
    static constexpr gfx::Color kGrid = 0xFF7F8C99;
    static constexpr gfx::Color kButton = 0xFF2E8B57;
    static constexpr gfx::Color kText = 0xFF1A1A1A;
    static constexpr int32_t kMargin = 12;
    static constexpr int32_t kRowHeight = 26;
    static constexpr int32_t kSmallestText = 12;
    static constexpr int32_t kButtonWidth = 90;
    static constexpr int32_t kButtonHeight = 28;
    // Longer documents are cut: the rendition shows the rows that fit.
    static constexpr size_t kMaxRows = 200;
    static constexpr size_t kMaxColumns = 12;

    explicit RecordTableMovie(Kind kind) : m_kind(kind) {}

    bool reportsCreation() const override { return true; }
    MovieValue call(const std::string& name, const MovieArgs& args) override;
    void draw(MovieCanvas& canvas) override;
    bool mouse(uint32_t msg, int32_t x, int32_t y) override;
    // Rows that do not fit above the OK button are reached by scrolling: the
    // wheel (three rows a notch), Up and Down, PageUp and PageDown, Home and End.
    bool wheel(int32_t x, int32_t y, int32_t delta) override;
    bool key(uint32_t keyCode) override;
    // The first row shown under the header, and whether row i is shown whole.
    size_t firstRow() const { return m_firstRow; }
    bool rowShown(size_t i) const;

    Kind kind() const { return m_kind; }
    const std::vector<std::string>& header() const { return m_header; }
    const std::vector<std::vector<std::string>>& rows() const { return m_rows; }
    // False when the last setData named a file that could not be read as XML.
    bool dataOk() const { return m_dataOk; }
    const std::string& dataPath() const { return m_dataPath; }
    gfx::Rect okButton() const;
    // The cell rectangle of row (-1 for the header) and column, as last drawn
    // (before the first drawing, as estimated without a font), scrolled.
    gfx::Rect cell(int32_t row, int32_t column) const;
    // The size the cell's text was last drawn at (0: no text), and whether it was broken into lines.
    RecordCellText cellText(int32_t row, int32_t column) const;

    // Reads a records document; false when it is not one.
    bool setDocument(const std::string& xmlUtf8);

private:
    size_t columns() const;
    int32_t rowsBottom() const { return okButton().top - 4; }
    // How far the rows are drawn up: the rows above the first shown are off.
    int32_t rowShift() const;
    // The first row that shows the last one at the bottom.
    size_t lastFirstRow() const;
    bool scrollTo(size_t first);
    void layOut(const RecordMeasure& measure) const;
    // A cell where the layout puts it, before scrolling.
    gfx::Rect layoutCell(int32_t row, int32_t column) const;

    Kind m_kind;
    std::vector<std::string> m_header;
    std::vector<std::vector<std::string>> m_rows;
    std::string m_dataPath;
    bool m_dataOk = true;
    bool m_pressed = false;
    mutable size_t m_firstRow = 0;
    mutable RecordTableLayout m_layout;
    mutable int32_t m_layoutWidth = -1;
};

}

// The set-result popup in a real window (Xvfb and Mesa): the movie's table
// with its header, rows and OK button lands on the frame's pixels.

#include "FlashTestPackage.h"

#include "platform/gfx/DeviceFactory.h"
#include "platform/movie/RecordTableMovie.h"
#include "platform/window/Window.h"
#include "toolkit/flash/CuHistoryRecordsView.h"
#include "toolkit/flash/CuMovieView.h"
#include "toolkit/flash/CuSetRecordListView.h"

#include <gtest/gtest.h>

using NzFoundation::CzString;
using platform::movie::RecordTableMovie;
using namespace platform::window;
using namespace platform::gfx;

namespace {

const char* kResult = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<MJ>\n<players>\n<player>\n<nikename><![CDATA[张三]]>"
                      "</nikename>\n</player>\n<player>\n<nikename><![CDATA[李四]]></nikename>\n</player>\n<player>\n"
                      "<nikename><![CDATA[王五]]></nikename>\n</player>\n\n</players>\n<set>\n<description_sets>\n"
                      "<description>基本分</description>\n<res>50</res>\n<res>50</res>\n<res>50</res>\n"
                      "</description_sets>\n<description_sets>\n<description>得分</description>\n<res>200</res>\n"
                      "<res>-100</res>\n<res>-100</res>\n</description_sets>\n<description_sets>\n<description>实际所得"
                      "</description>\n<res>190</res>\n<res>-100</res>\n<res>-100</res>\n</description_sets>\n\n</set>\n"
                      "</MJ>";

bool near(uint32_t a, uint32_t b)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 2)
            return false;
    return true;
}

TEST(RecordPopupScreen, TheResultTableIsDrawn)
{
    FlashTestPackage package;
    ASSERT_TRUE(package.ok);
    setBackend(Backend::OpenGL);
    Window top;
    ASSERT_TRUE(top.createTopLevel("table", {0, 0, 1028, 744})) << "no GL 3.3 window";
    CuSetRecordListView result;
    ASSERT_TRUE(result.create(&top));
    result.showWindow(ShowState::Normal);
    auto* view = dynamic_cast<CuMovieView*>(result.flashView());
    ASSERT_TRUE(view && view->isDeviceOk());
    ASSERT_STREQ(view->device().get()->backendName(), "opengl");
    view->advanceMovie(0);
    ASSERT_TRUE(result.setData(CzString(kResult)));
    auto* movie = dynamic_cast<RecordTableMovie*>(view->movieHost().standIn());
    ASSERT_EQ(movie->rows().size(), 3u);

    ASSERT_TRUE(view->render());
    std::vector<uint32_t> px;
    uint32_t w = 0, h = 0;
    ASSERT_EQ(view->device().get()->readBackBuffer(px, w, h), kOk);
    ASSERT_EQ(w, 650u);
    ASSERT_EQ(h, 380u);
    auto at = [&](int32_t x, int32_t y) { return px[size_t(y) * w + size_t(x)] & 0xFFFFFF; };

    struct Row {
        const char* name;
        Rect rect;
        Color colour;
    } rows[] = {
        {"header label cell", movie->cell(-1, 0), RecordTableMovie::kHeader},
        {"header of the third player", movie->cell(-1, 3), RecordTableMovie::kHeader},
        {"first row", movie->cell(0, 1), RecordTableMovie::kRowEven},
        {"second row", movie->cell(1, 2), RecordTableMovie::kRowOdd},
        {"third row", movie->cell(2, 3), RecordTableMovie::kRowEven},
        {"OK button", movie->okButton(), RecordTableMovie::kButton},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A corner inside the cell, clear of the grid line and the centred text.
        EXPECT_TRUE(near(at(r.rect.left + 3, r.rect.top + 3), r.colour & 0xFFFFFF))
            << std::hex << at(r.rect.left + 3, r.rect.top + 3);
        // Grid lines frame every cell.
        if (r.colour != RecordTableMovie::kButton) {
            EXPECT_TRUE(near(at(r.rect.left, r.rect.top + 5), RecordTableMovie::kGrid & 0xFFFFFF));
        }
    }
    EXPECT_TRUE(near(at(2, 2), RecordTableMovie::kBackground & 0xFFFFFF));
    // Below the last row and above the button is the background again.
    EXPECT_TRUE(near(at(100, movie->cell(3, 0).top + 5), RecordTableMovie::kBackground & 0xFFFFFF));

    // The header and the cells show their text: some pixels differ from the fill.
    auto inked = [&](const Rect& r, Color fill) {
        int n = 0;
        for (int32_t y = r.top + 2; y < r.bottom - 2; ++y)
            for (int32_t x = r.left + 2; x < r.right - 2; ++x)
                n += !near(at(x, y), fill & 0xFFFFFF);
        return n;
    };
    EXPECT_GT(inked(movie->cell(-1, 1), RecordTableMovie::kHeader), 10);
    EXPECT_GT(inked(movie->cell(1, 1), RecordTableMovie::kRowOdd), 10);
    EXPECT_GT(inked(movie->okButton(), RecordTableMovie::kButton), 10);
    result.destroy();
    top.destroy();
}

// The widest texts of a four-seat result (a score with the fund's share in
// every seat) stay inside their cells: nothing is drawn over a cell's border
// strip or past the table's right edge.
TEST(RecordPopupScreen, LongCellTextsStayInTheirCells)
{
    FlashTestPackage package;
    ASSERT_TRUE(package.ok);
    setBackend(Backend::OpenGL);
    Window top;
    ASSERT_TRUE(top.createTopLevel("table", {0, 0, 1028, 744})) << "no GL 3.3 window";
    CuSetRecordListView result;
    ASSERT_TRUE(result.create(&top));
    result.showWindow(ShowState::Normal);
    auto* view = dynamic_cast<CuMovieView*>(result.flashView());
    ASSERT_TRUE(view && view->isDeviceOk());
    view->advanceMovie(0);
    std::string players, fundRow, plainRow;
    for (const char* name : {"demo", "bot-one", "bot-two", "bot-three"}) {
        players += std::string("<player>\n<nikename><![CDATA[") + name + "]]></nikename>\n</player>\n";
        fundRow += "<res>60（Orvane发展基金0%）</res>\n";
        plainRow += "<res>-1234567</res>\n";
    }
    const std::string doc = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<MJ>\n<players>\n" + players
                            + "\n</players>\n<set>\n<description_sets>\n<description>得分</description>\n" + fundRow
                            + "</description_sets>\n<description_sets>\n<description>Orvane发展基金</description>\n"
                            + plainRow + "</description_sets>\n\n</set>\n</MJ>";
    ASSERT_TRUE(result.setData(CzString(doc.c_str())));
    auto* movie = dynamic_cast<RecordTableMovie*>(view->movieHost().standIn());
    ASSERT_EQ(movie->rows().size(), 2u);
    ASSERT_TRUE(view->render());
    std::vector<uint32_t> px;
    uint32_t w = 0, h = 0;
    ASSERT_EQ(view->device().get()->readBackBuffer(px, w, h), kOk);
    auto at = [&](int32_t x, int32_t y) { return px[size_t(y) * w + size_t(x)] & 0xFFFFFF; };
    auto clean = [&](int32_t x, int32_t top, int32_t bottom, Color fill) {
        for (int32_t y = top; y < bottom; ++y)
            if (!near(at(x, y), fill & 0xFFFFFF))
                return false;
        return true;
    };
    for (int32_t row = 0; row < 2; ++row) {
        const Color fill = row % 2 ? RecordTableMovie::kRowOdd : RecordTableMovie::kRowEven;
        for (int32_t c = 0; c < 5; ++c) {
            SCOPED_TRACE("row " + std::to_string(row) + " column " + std::to_string(c));
            const Rect r = movie->cell(row, c);
            ASSERT_GT(r.width(), 4);
            EXPECT_TRUE(clean(r.left + 1, r.top + 2, r.bottom - 2, fill));
            EXPECT_TRUE(clean(r.right - 2, r.top + 2, r.bottom - 2, fill));
        }
        const Rect last = movie->cell(row, 4);
        EXPECT_LE(last.right, int32_t(w) - RecordTableMovie::kMargin);
        EXPECT_TRUE(clean(last.right + 2, last.top, last.bottom, RecordTableMovie::kBackground));
    }
    result.destroy();
    top.destroy();
}

// A session longer than the history popup: the wheel, PageDown and End on
// the popup bring the later hands and the total up, so the row under the
// header is another hand (a row of the other shade) than the first.
TEST(RecordPopupScreen, ALongHistoryScrollsToItsLaterHandsAndTotal)
{
    FlashTestPackage package;
    ASSERT_TRUE(package.ok);
    setBackend(Backend::OpenGL);
    Window top;
    ASSERT_TRUE(top.createTopLevel("table", {0, 0, 1028, 744})) << "no GL 3.3 window";
    CuHistoryRecordsView history;
    ASSERT_TRUE(history.create(&top));
    history.showWindow(ShowState::Normal);
    auto* view = dynamic_cast<CuMovieView*>(history.flashView());
    ASSERT_TRUE(view && view->isDeviceOk());
    view->advanceMovie(0);
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<MJ>\n<players>\n<player>\n<nikename><![CDATA[a]]>"
                      "</nikename>\n</player>\n<player>\n<nikename><![CDATA[b]]></nikename>\n</player>\n<player>\n"
                      "<nikename><![CDATA[c]]></nikename>\n</player>\n</players>\n<sets>\n";
    for (int i = 1; i <= 14; ++i)
        xml += "<set>\n<seq>第" + std::to_string(i) + "局</seq>\n<payoff>2</payoff>\n<payoff>-1</payoff>\n"
               "<payoff>-1</payoff>\n</set>";
    xml += "\n</sets>\n<sum>\n<seq>汇总</seq>\n<payoff>28</payoff>\n<payoff>-14</payoff>\n<payoff>-14</payoff>\n</sum>\n</MJ>";
    ASSERT_TRUE(history.setData(CzString(xml.c_str())));
    auto* movie = dynamic_cast<RecordTableMovie*>(view->movieHost().standIn());
    ASSERT_EQ(movie->rows().size(), 15u);
    // A corner of the first row's second cell, where the rows are not scrolled.
    const Rect first = movie->cell(0, 1);
    auto shadeUnderHeader = [&] {
        EXPECT_TRUE(view->render());
        std::vector<uint32_t> px;
        uint32_t w = 0, h = 0;
        EXPECT_EQ(view->device().get()->readBackBuffer(px, w, h), kOk);
        const size_t at = size_t(first.top + 3) * w + size_t(first.left + 3);
        return at < px.size() ? px[at] & 0xFFFFFF : 0u;
    };
    ASSERT_TRUE(near(shadeUnderHeader(), RecordTableMovie::kRowEven & 0xFFFFFF));
    struct Way {
        const char* name;
        uint32_t msg;
        uintptr_t wParam;
    } ways[] = {
        {"wheel a notch down", MsgMouseWheel, uintptr_t(uint16_t(-120)) << 16},
        {"PageDown", MsgKeyDown, KeyNext},
        {"End", MsgKeyDown, KeyEnd},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        history.sendMessage(MsgKeyDown, KeyHome, 0);
        view->sendMessage(MsgKeyDown, KeyHome, 0);
        ASSERT_TRUE(near(shadeUnderHeader(), RecordTableMovie::kRowEven & 0xFFFFFF));
        // The wheel turns over the movie; the keys go to the popup, which has the keyboard.
        if (way.msg == MsgMouseWheel)
            view->sendMessage(way.msg, way.wParam, packPoint(first.left + 3, first.top + 3));
        else
            history.sendMessage(way.msg, way.wParam, 0);
        // Fifteen rows, twelve shown: three rows up, an odd row comes under the header.
        EXPECT_TRUE(near(shadeUnderHeader(), RecordTableMovie::kRowOdd & 0xFFFFFF));
    }
    history.destroy();
    top.destroy();
}

}

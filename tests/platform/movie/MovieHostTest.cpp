// The movie host: stand-ins by file name or descriptor, the queue before
// onCreationComplete, the record movies' data, OK button and rendition, and
// the effect's life.

#include "MovieCallRecorder.h"

#include "platform/gfx/NullDevice.h"
#include "platform/movie/EffectMovie.h"
#include "platform/movie/MovieHost.h"
#include "platform/movie/MovieXml.h"
#include "platform/movie/RecordTableMovie.h"
#include "platform/window/WindowMessages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <random>

using namespace platform::movie;
namespace fs = std::filesystem;

namespace {

// Two hands and their sum for three players, with the payoffs in the order of the players. The
// last row adds up the columns: 200 - 50 = 150, -100 + 100 = 0, -100 - 50 = -150. The stylesheet
// instruction ahead of the root has to be stepped over.
const char* kHistoryDoc =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><?xml-stylesheet type=\"text/xsl\" href=\"table.xsl\"?>\n<MJ>\n"
    "<players>\n<player>\n<nikename><![CDATA[张三]]></nikename>\n</player>\n<player>\n<nikename><![CDATA[李四]]>"
    "</nikename>\n</player>\n<player>\n<nikename><![CDATA[王五]]></nikename>\n</player>\n</players>\n"
    "<sets>\n<set>\n<seq>第1局</seq>\n<payoff>200</payoff>\n<payoff>-100</payoff>\n<payoff>-100</payoff>\n</set>"
    "<set>\n<seq>第2局</seq>\n<payoff>-50</payoff>\n<payoff>100</payoff>\n<payoff>-50</payoff>\n</set>\n</sets>\n"
    "<sum>\n<seq>汇总</seq>\n<payoff>150</payoff>\n<payoff>0</payoff>\n<payoff>-150</payoff>\n</sum>\n</MJ>";

// The result of a single hand: each description_sets is one table row, a label and then one res
// per player. It has no sum, so its last row is an ordinary one, and its cells may be words as
// well as numbers.
const char* kResultDoc =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<MJ>\n<players>\n<player>\n<nikename><![CDATA[a]]></nikename>\n"
    "</player>\n<player>\n<nikename><![CDATA[b]]></nikename>\n</player>\n<player>\n<nikename><![CDATA[c]]>"
    "</nikename>\n</player>\n\n</players>\n<set>\n<description_sets>\n<description>基本分</description>\n"
    "<res>50</res>\n<res>50</res>\n<res>50</res>\n</description_sets>\n<description_sets>\n<description>身份"
    "</description>\n<res>地主</res>\n<res>农民</res>\n<res>农民</res>\n</description_sets>\n\n</set>\n</MJ>";

using Recorder = MovieCallRecorder;

// Gives each test a host with a recorder attached, the size of the popup, and a folder for the
// files it hands to the movies. No movie is loaded yet; each test picks its own.
class MovieHostTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The random number keeps test runs that go on at the same time out of each other's
        // folder, which matters because TearDown deletes the whole folder.
        m_dir = fs::temp_directory_path() / ("movie_" + std::to_string(std::random_device{}()));
        fs::create_directories(m_dir);
        host.setEvents(&events);
        host.setSize(656, 400);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    // Writes the bytes as they are, since text mode would change line ends on some platforms. The
    // unnamed stream closes at the end of its statement, so the file is complete before its path
    // is returned. A name used again replaces the earlier file.
    std::string writeFile(const std::string& name, const std::string& text)
    {
        fs::path p = m_dir / name;
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    RecordTableMovie* records() { return dynamic_cast<RecordTableMovie*>(host.standIn()); }
    // Hands over the path of a document, not its text; the movie reads the file itself.
    std::string setData(const std::string& path)
    {
        return host.callFunction(invokeXml("setData", {MovieValue::ofString(path)}));
    }

    fs::path m_dir;
    // Declared before the host, so it is destroyed after it and the host's pointer to it stays
    // good for the host's whole life.
    Recorder events;
    MovieHost host;
};

TEST_F(MovieHostTest, MoviesResolveByFileNameOrDescriptor)
{
    struct Row {
        const char* name;
        const char* path;
        std::string descriptor;
        const char* standIn;
    } rows[] = {
        {"history", "/flex/common/HistoryRecords.swf", "", "historyrecords.swf"},
        {"result in other case", "\\FLEX\\COMMON\\zrsetresult.SWF", "", "zrsetresult.swf"},
        {"effect by descriptor", "/flex/lord/bomb.swf", MovieHost::makeDescriptor("effect", 500), "effect"},
        {"unknown", "/flex/common/nosuch.swf", "", ""},
        {"junk descriptor", "/flex/lord/x.swf", "standin=effect\n", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Writes a file only for rows with a descriptor and for the junk row; the others pass an
        // empty file path and have to resolve by name alone. The junk row writes a bare line that
        // looks like a descriptor but was not made by makeDescriptor, and it must not be taken for
        // one.
        std::string file = r.descriptor.empty() && std::string(r.name) != "junk descriptor"
                               ? std::string()
                               : writeFile("d.swf", r.descriptor.empty() ? "standin=effect\n" : r.descriptor);
        host.load(r.path, file);
        ASSERT_TRUE(host.isLoaded());
        EXPECT_EQ(host.standInName(), r.standIn);
    }
    host.load("/flex/lord/bomb.swf", writeFile("e.swf", MovieHost::makeDescriptor("effect", 500)));
    // The second argument of makeDescriptor comes back as the effect's length.
    EXPECT_EQ(dynamic_cast<EffectMovie*>(host.standIn())->duration(), 500u);
}

TEST_F(MovieHostTest, CallsBeforeCreationCompleteAreQueuedAndMadeInOrder)
{
    host.load("/flex/common/HistoryRecords.swf");
    std::string first = writeFile("a.xml", kResultDoc), second = writeFile("b.xml", kHistoryDoc);
    // Nobody can answer a queued call yet, so the caller gets an empty text at once.
    EXPECT_EQ(setData(first), "");
    EXPECT_EQ(setData(second), "");
    EXPECT_EQ(host.queuedCalls(), 2u);
    EXPECT_FALSE(host.isReady());
    EXPECT_EQ(records()->dataPath(), "");
    EXPECT_TRUE(events.names.empty());

    // One advance both reports the creation and empties the queue, so no call has to be made
    // again.
    host.advance(50);
    EXPECT_TRUE(host.isReady());
    EXPECT_EQ(host.queuedCalls(), 0u);
    EXPECT_EQ(records()->dataPath(), second); // both made, the later last
    EXPECT_EQ(events.names, std::vector<std::string>{"onCreationComplete"});

    // From now on calls go straight in.
    setData("");
    // The empty path shows without a further advance; had the call been queued, the path would
    // still be that of b.xml. An empty path also clears the table.
    EXPECT_EQ(records()->dataPath(), "");
    EXPECT_TRUE(records()->rows().empty());
}

// A session's history longer than the popup: every hand and the total are
// reached by the wheel, by PageDown and by End, and back by Home.
TEST_F(MovieHostTest, EveryRowOfALongHistoryIsReachedByScrolling)
{
    std::string doc = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<MJ>\n<players>\n";
    for (const char* name : {"张三", "李四", "王五"})
        doc += std::string("<player>\n<nikename><![CDATA[") + name + "]]></nikename>\n</player>\n";
    doc += "</players>\n<sets>\n";
    constexpr int kHands = 14;
    for (int i = 1; i <= kHands; ++i)
        doc += "<set>\n<seq>第" + std::to_string(i) + "局</seq>\n<payoff>20</payoff>\n<payoff>-10</payoff>\n"
               "<payoff>-10</payoff>\n</set>";
    // The totals match the hands: 14 times 20 is 280 and 14 times -10 is -140.
    doc += "\n</sets>\n<sum>\n<seq>汇总</seq>\n<payoff>280</payoff>\n<payoff>-140</payoff>\n<payoff>-140</payoff>\n"
           "</sum>\n</MJ>";
    host.load("/flex/common/HistoryRecords.swf");
    host.advance(50);
    setData(writeFile("h.xml", doc));
    RecordTableMovie* movie = records();
    ASSERT_EQ(movie->rows().size(), size_t(kHands + 1));
    // The hands take rows 0 to 13, so the total is at index 14, which equals the number of hands.
    const size_t total = kHands; // the 汇总 row
    ASSERT_EQ(movie->rows()[total][0], "汇总");
    // The test rests on this start: if the whole history fitted, the loops below would end without
    // scrolling once.
    ASSERT_TRUE(movie->rowShown(0));
    ASSERT_FALSE(movie->rowShown(total)) << "the popup is shorter than the history";

    // A way to scroll down. Its step returns what the host answers, which is true when the list
    // moved and false when it is already at its end.
    struct Way {
        const char* name;
        std::function<bool()> step;
    };
    const Way ways[] = {
        {"wheel", [&] { return host.wheel(100, 200, -120); }},
        {"PageDown", [&] { return host.key(platform::window::KeyNext); }},
        {"End", [&] { return host.key(platform::window::KeyEnd); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // The way before left the list at its bottom, so each one starts again from the top.
        host.key(platform::window::KeyHome);
        ASSERT_EQ(movie->firstRow(), 0u);
        std::vector<bool> seen(movie->rows().size());
        // The limit of 20 ends the loop if a way stops moving the list. It is enough: with 15
        // rows, even a way that moves a single row at a time needs no more than 14 steps.
        for (int steps = 0; steps < 20 && !movie->rowShown(total); ++steps) {
            EXPECT_TRUE(way.step()) << "a step that scrolls";
            for (size_t i = 0; i < seen.size(); ++i)
                seen[i] = seen[i] || movie->rowShown(i);
        }
        EXPECT_TRUE(movie->rowShown(total));
        EXPECT_TRUE(movie->rowShown(total - 1));
        EXPECT_FALSE(way.step()) << "nothing below the total";
        if (std::string(way.name) != "End")
            for (size_t i = 0; i < seen.size(); ++i)
                EXPECT_TRUE(seen[i] || i < movie->firstRow()) << "row " << i << " skipped";
    }
}

// The effect never reports its creation, so a call queued for it would wait for good. The host
// therefore answers with an empty text at once, even before the first advance, when a record movie
// would still queue.
TEST_F(MovieHostTest, MoviesThatTakeNoCallsAnswerAtOnceAndReportNothing)
{
    for (const char* path : {"/flex/common/unknown.swf", "/flex/lord/bomb.swf"}) {
        SCOPED_TRACE(path);
        host.load(path, writeFile("d.swf", MovieHost::makeDescriptor("effect")));
        EXPECT_EQ(host.callFunction(invokeXml("anything", {})), "");
        EXPECT_EQ(host.queuedCalls(), 0u);
        host.advance(10);
        host.advance(10);
    }
    EXPECT_TRUE(events.names.empty());
}

// A table row is a label followed by one cell per player, so the header starts with an empty cell
// above the labels.
TEST_F(MovieHostTest, RecordDocumentsBecomeTables)
{
    struct Row {
        const char* name;
        const char* doc;
        std::vector<std::string> header;
        std::vector<std::string> firstRow, lastRow;
        size_t rows;
    } rows[] = {
        {"history", kHistoryDoc, {"", "张三", "李四", "王五"}, {"第1局", "200", "-100", "-100"}, {"汇总", "150", "0", "-150"}, 3},
        {"result", kResultDoc, {"", "a", "b", "c"}, {"基本分", "50", "50", "50"}, {"身份", "地主", "农民", "农民"}, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Both documents go to the same movie: the layout is told from the document, not from the
        // movie's file name.
        host.load("/flex/common/ZRSetResult.swf");
        // Even an advance of no time completes the creation, so the setData that follows is
        // carried out at once.
        host.advance(0);
        setData(writeFile("r.xml", r.doc));
        ASSERT_TRUE(records()->dataOk());
        EXPECT_EQ(records()->header(), r.header);
        ASSERT_EQ(records()->rows().size(), r.rows);
        EXPECT_EQ(records()->rows().front(), r.firstRow);
        EXPECT_EQ(records()->rows().back(), r.lastRow);
    }
    // The table of the last good document is still there at this point. A file that cannot be read
    // must empty it, or the player would see old results as new ones.
    setData((m_dir / "missing.xml").string());
    EXPECT_FALSE(records()->dataOk());
    EXPECT_TRUE(records()->rows().empty());
    setData(writeFile("bad.xml", "<MJ><sets>"));
    EXPECT_FALSE(records()->dataOk());
}

TEST_F(MovieHostTest, TheOkButtonCallsOnOk)
{
    host.load("/flex/common/HistoryRecords.swf");
    host.advance(0);
    events.names.clear();
    platform::gfx::Rect ok = records()->okButton();
    int32_t x = (ok.left + ok.right) / 2, y = (ok.top + ok.bottom) / 2;
    using namespace platform::window;
    // A click counts only if press and release are both on the button; x = 2 lies outside it. The
    // rows share one host, so the third also shows that the press left over from the second does
    // not make a later release on the button count.
    struct Row {
        const char* name;
        int32_t downX, upX;
        size_t calls;
    } rows[] = {{"click", x, x, 1}, {"released outside", x, 2, 0}, {"pressed outside", 2, x, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        events.names.clear();
        host.mouse(MsgLButtonDown, r.downX, y);
        host.mouse(MsgLButtonUp, r.upX, y);
        EXPECT_EQ(events.names.size(), r.calls);
        if (r.calls) {
            EXPECT_EQ(events.names[0], "onOk");
        }
    }
    // The same click that called onOk in the first row does nothing once the movie is stopped.
    host.stop();
    host.mouse(MsgLButtonDown, x, y);
    host.mouse(MsgLButtonUp, x, y);
    EXPECT_TRUE(events.names.empty());
}

TEST_F(MovieHostTest, RenditionsDrawOnTheNullDeviceAndTheEffectEnds)
{
    platform::gfx::PresentParameters params;
    params.backBufferWidth = 656;
    params.backBufferHeight = 400;
    platform::gfx::NullDevice device(params);
    // Draws one frame and counts its draw calls. The record is cleared first, so earlier frames do
    // not add to the count.
    auto drawCalls = [&] {
        device.clearRecord();
        device.beginScene();
        host.draw(device);
        device.endScene();
        size_t n = 0;
        // Finding the text at position 0 means that the line starts with it; the comparison adds 1
        // or 0.
        for (const std::string& line : device.record())
            n += line.rfind("drawPrimitiveUP", 0) == 0;
        return n;
    };
    host.load("/flex/common/HistoryRecords.swf");
    host.advance(0);
    EXPECT_GT(drawCalls(), 0u);

    host.load("/flex/fx/burst.swf", writeFile("e.swf", MovieHost::makeDescriptor("effect", 300)));
    host.setSize(200, 200);
    host.advance(0);
    host.advance(100);
    EXPECT_GT(drawCalls(), 0u);
    auto* effect = dynamic_cast<EffectMovie*>(host.standIn());
    EXPECT_FALSE(effect->finished());
    // Advances add up: 0 + 100 + 250 = 350 ms, past the 300 of the descriptor, while at 100 the
    // effect was still running and drawing. Once finished it draws nothing, though it stays
    // loaded.
    host.advance(250);
    EXPECT_TRUE(effect->finished());
    EXPECT_EQ(drawCalls(), 0u);
}

}

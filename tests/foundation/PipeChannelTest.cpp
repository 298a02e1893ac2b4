/*
 * Runs the pipe channel over real operating-system pipes, once against a spawned child process and
 * otherwise with both ends inside the test process. Frames enter through send and come back
 * through receive, which answers -6 while no whole frame is there yet, so most reads go through a
 * polling helper with a deadline. The tests create the descriptors, hand them to channels as plain
 * numbers and close them by hand, because closing a write end at the right moment is what produces
 * end of file. The command line switches that carry such descriptors to a child are checked
 * separately, without pipes.
 */
#include "foundation/commands/CommonCommands.h"
#include "foundation/messaging/CzPipeChannel.h"
#include "platform/os/Process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <iterator>
#include <utility>
#include <string>
#include <thread>
#include <vector>

using NzFoundation::CzString;
using NzMessaging::CzMessage;
using NzMessaging::CzPipeChannel;
using NzMessaging::parsePipeHandles;
namespace os = platform::os;

namespace {

class PipeChannelTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, not before each one. The ParsePipeHandles test
    // is a plain TEST and goes without it.
    static void SetUpTestSuite() { registerCommonCommands(); }
};

// Polls receive until it answers something other than -6. When the deadline passes the result is
// still -6, so a caller expecting 0 or -1 fails instead of hanging. The receive comes before the
// clock check, which gives at least one attempt even with seconds at 0.
int receiveWithin(CzPipeChannel& pipe, CzMessage& m, int seconds = 20)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int r;
    while ((r = pipe.receive(m)) == -6 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return r;
}

TEST(ParsePipeHandles, ReadsTheLastSwitchOfEachKind)
{
    // A later switch replaces an earlier one of the same kind: "bob-r99 -r412" gives 412, so a
    // player name cannot hide the real handle behind it. The prefix chooses the base: 0x1A4 is 256
    // + 160 + 4 = 420, and 017 is 8 + 7 = 15. A switch with no digits counts as found and gives 0.
    const struct {
        const char* name;
        std::u16string line;
        bool found;
        int read, write;
    } cases[] = {
        {"empty", u"", false, -7, -7},
        {"no switch", u"player one", false, -7, -7},
        {"decimal", u"player -r412 -w396", true, 412, 396},
        {"hexadecimal", u"player -r0x1A4", true, 420, -7},
        {"octal", u"-w017", true, -7, 15},
        {"name with a switch inside", u"bob-r99 -r412 -w396", true, 412, 396},
        {"switch without a number", u"x -r", true, 0, -7},
        {"wide text around", u"\u73A9\u5BB6 -r5 -w6 \u4E2D", true, 5, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No row's text contains -7, so a value still at -7 shows that the parser left that output
        // alone. The two outputs are independent: a line with just -r sets read and leaves write
        // as it was.
        int read = -7, write = -7;
        EXPECT_EQ(parsePipeHandles(c.line, read, write), c.found);
        EXPECT_EQ(read, c.read);
        EXPECT_EQ(write, c.write);
    }
}

TEST_F(PipeChannelTest, ExchangesFramesWithARealChild)
{
    os::PipeEnds toChild, fromChild;
    ASSERT_TRUE(os::createPipe(toChild, true));
    ASSERT_TRUE(os::createPipe(fromChild, true));
    // The name "player-r1" contains a switch on purpose. The real descriptors follow it, and the
    // child has to pick those.
    const std::vector<std::string> argv = {"pipe_child", "player-r1", "-r" + std::to_string(toChild.readFd),
                                           "-w" + std::to_string(fromChild.writeFd)};
    pid_t child = os::spawn(PIPE_CHILD_PATH, argv, {toChild.readFd, fromChild.writeFd});
    ASSERT_GT(child, 0);
    os::closeFd(toChild.readFd); // the child's ends belong to the child now
    // A copy of this write end left open here would keep the pipe from reading as end of file, and
    // the last check would poll until its deadline instead of getting -1.
    os::closeFd(fromChild.writeFd);
    // The read end comes first. The two ends belong to different pipes, one for each direction.
    CzPipeChannel pipe(fromChild.readFd, toChild.writeFd);

    // Two frames written in one go, the second larger than one 512-byte read.
    CzMessage out;
    out.userId = 9;
    CmJoinGameCmd join;
    join.requestId = 11;
    join.m_nChairId = 120003;
    join.m_checkString = CzString(u"\u7968");
    out.setCommand(join);
    ASSERT_EQ(pipe.send(out, 5000), 0);
    CzMessage big;
    CmJoinGameCmd bigJoin;
    bigJoin.requestId = 12;
    bigJoin.m_nChairId = 7;
    // Each of these characters takes three bytes in UTF-8, so the text alone is 1200 bytes and
    // needs at least three reads of 512.
    bigJoin.m_checkString = CzString(std::u16string(400, u'\u4E2D'));
    big.setCommand(bigJoin);
    ASSERT_EQ(pipe.send(big, 5000), 0);

    // The child answers each join with the chair number plus one as m_msgId, the request's id as
    // sourceId and a text as long as the ticket: 120003 gives 120004 with id 11 and length 1, and
    // 7 gives 8 with id 12 and length 400. The answers must come in the order of the requests.
    for (uint32_t expected : {120004u, 8u}) {
        SCOPED_TRACE(expected);
        CzMessage in;
        ASSERT_EQ(receiveWithin(pipe, in), 0);
        NzMessaging::CzCommandPtr answer = in.takeCommand();
        ASSERT_NE(answer, nullptr);
        auto* notice = static_cast<CmThrownMsg*>(answer.get());
        EXPECT_EQ(notice->m_msgId, expected);
        EXPECT_EQ(notice->sourceId, expected == 8u ? 12u : 11u);
        EXPECT_EQ(notice->text1.length(), expected == 8u ? 400u : 1u);
    }

    CzMessage quitFrame;
    CmQuitGame quit;
    quitFrame.setCommand(quit);
    ASSERT_EQ(pipe.send(quitFrame, 5000), 0);
    // Waiting for the exit comes first, since the child's write end is certain to be closed once
    // the process has ended.
    EXPECT_EQ(os::waitExit(child, 20000), 0);

    // The child has gone: its end of the pipe reads as end of file.
    CzMessage none;
    EXPECT_EQ(receiveWithin(pipe, none), -1);
    os::closeFd(fromChild.readFd);
    os::closeFd(toChild.writeFd);
}

// Bytes already in a pipe survive the closing of its write end. The first receive must therefore
// still deliver the frame, and just the second one reports the end, with -1 rather than the -6
// that would mean "try again".
TEST_F(PipeChannelTest, EndOfFileAfterTheLastFrameIsAnError)
{
    os::PipeEnds ends;
    ASSERT_TRUE(os::createPipe(ends, true));
    CzPipeChannel writer(ends.readFd, ends.writeFd);
    CzMessage out;
    CmQuitGame quit;
    out.setCommand(quit);
    // The frame is small enough to fit in the empty pipe, so the send completes although nobody is
    // reading yet.
    ASSERT_EQ(writer.send(out, 1000), 0);
    os::closeFd(ends.writeFd);

    CzPipeChannel reader(ends.readFd, 99); // a write end is needed but never used here
    CzMessage in;
    EXPECT_EQ(reader.receive(in), 0);
    EXPECT_EQ(reader.receive(in), -1);
    os::closeFd(ends.readFd);
}

TEST_F(PipeChannelTest, WriteIntoAFullPipeFails)
{
    os::PipeEnds ends;
    ASSERT_TRUE(os::createPipe(ends, true, 4096));
    std::vector<uint8_t> filler(4096, 0);
    // The loops end because a full pipe answers with a status other than Done instead of blocking.
    // A block of 4096 can be refused while a few bytes of room remain, so the second loop fills
    // the rest byte by byte.
    while (os::writeFd(ends.writeFd, filler.data(), filler.size()).status == os::PipeIo::Done) {
    }
    while (os::writeFd(ends.writeFd, filler.data(), 1).status == os::PipeIo::Done) {
    }
    CzPipeChannel pipe(ends.readFd, ends.writeFd);
    CzMessage out;
    CmQuitGame quit;
    out.setCommand(quit);
    // Nobody reads, so room never appears and the send has to give up after its 20 ms.
    EXPECT_EQ(pipe.send(out, 20), -1);
    os::closeFd(ends.readFd);
    os::closeFd(ends.writeFd);
}

// A join whose ticket is count copies of one wide character, numbered by its request.
CzMessage joinFrame(uint32_t request, size_t count)
{
    CmJoinGameCmd join;
    join.requestId = request;
    join.m_nChairId = request * 10;
    join.m_checkString = CzString(std::u16string(count, u'\u4E2D'));
    CzMessage m;
    m.setCommand(join);
    return m;
}

// A frame several times the pipe's whole room, written after a frame that
// leaves the pipe partly full: the writer has to go on after the first
// partial write, and the reader gets every frame whole and in order.
TEST_F(PipeChannelTest, AFrameLargerThanTheFreeRoomArrivesWhole)
{
    constexpr size_t kCapacity = 4096;
    const struct {
        const char* name;
        bool drainOnceFull; // the reader starts only after the writer filled the pipe
    } cases[] = {
        {"drained while it is written", false},
        {"drained once the pipe is full", true},
    };
    // (request, characters): about 1 KB, 12 KB (each character three bytes), then a small one.
    const std::pair<uint32_t, size_t> frames[] = {{1, 300}, {2, 4000}, {3, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        os::PipeEnds ends;
        ASSERT_TRUE(os::createPipe(ends, true, kCapacity));
        CzPipeChannel writer(ends.readFd, ends.writeFd);
        CzMessage first = joinFrame(frames[0].first, frames[0].second);
        // Sent before the reader exists: 300 characters are 900 bytes of text, which fit in the
        // pipe's 4096 and leave it partly full.
        ASSERT_EQ(writer.send(first, 1000), 0);

        std::vector<std::pair<uint32_t, size_t>> received;
        bool readerOk = true;
        // The large frame carries 12000 bytes of text, about three times the pipe's room, so its
        // send can finish only while another thread drains the pipe.
        std::thread reader([&] {
            if (c.drainOnceFull) {
                auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                // Room left in the pipe means the writer has not filled it yet. The deadline lets
                // the reader go on even if that never happens.
                while (os::waitWritable(ends.writeFd, 0) && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            CzPipeChannel in(ends.readFd, 99); // a write end is needed but never used here
            for (size_t i = 0; i < std::size(frames) && readerOk; ++i) {
                CzMessage m;
                readerOk = receiveWithin(in, m) == 0;
                NzMessaging::CzCommandPtr command = readerOk ? m.takeCommand() : nullptr;
                // A dynamic_cast of a null pointer gives null, so a failed receive and a command
                // of another type both end the loop with readerOk false.
                auto* join = dynamic_cast<CmJoinGameCmd*>(command.get());
                readerOk = join != nullptr;
                if (readerOk)
                    received.emplace_back(join->requestId, join->m_checkString.length());
            }
        });
        CzMessage big = joinFrame(frames[1].first, frames[1].second);
        const int bigSent = writer.send(big, 20000);
        CzMessage last = joinFrame(frames[2].first, frames[2].second);
        const int lastSent = writer.send(last, 20000);
        // The join must come before the checks: received and readerOk have no lock, and leaving
        // the scope with the thread still joinable would end the process.
        reader.join();
        EXPECT_EQ(bigSent, 0) << "the large frame was not written whole";
        EXPECT_EQ(lastSent, 0);
        EXPECT_TRUE(readerOk);
        const std::vector<std::pair<uint32_t, size_t>> expected(std::begin(frames), std::end(frames));
        EXPECT_EQ(received, expected);
        os::closeFd(ends.readFd);
        os::closeFd(ends.writeFd);
    }
}

TEST_F(PipeChannelTest, ChannelWithoutHandlesFails)
{
    CzPipeChannel none;
    CzMessage m;
    CmQuitGame quit;
    m.setCommand(quit);
    EXPECT_EQ(none.send(m, 10), -1);
    EXPECT_EQ(none.receive(m), -1);
    // With 0 as first argument these free functions answer 0, where the methods of a channel
    // without handles answer -1.
    EXPECT_EQ(NzMessaging::readPipe(0, nullptr), 0);
    EXPECT_EQ(NzMessaging::writePipeAll(0, "x", 1, 10), 0);
}

}

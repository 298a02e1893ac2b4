/*
 * Takes commands through the frame format and back: they go into a CzMessage, encode turns it into
 * bytes, the bytes are appended to a CzByteQueue, and takeFrame reads one frame into a CzMessage
 * that hands the commands out in order. takeFrame gives 0 for a frame, -6 while more bytes are
 * needed and -1 for bytes it rejects. The tests vary the frame size, the way the bytes arrive, and
 * what happens to the queue between taking a frame and taking its commands.
 */
#include "foundation/commands/CmUserInfoOp.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/messaging/CzByteQueue.h"
#include "foundation/messaging/CzMessage.h"

#include "TestBytes.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using NzFoundation::CzByteStream;
using NzFoundation::CzString;
using NzMessaging::CzByteQueue;
using NzMessaging::CzMessage;
using NzMessaging::takeFrame;
using namespace foundation_test;

namespace {

class FrameTest : public ::testing::Test {
protected:
    // Runs once, before the suite's first test, so the command classes are registered before a
    // frame is decoded.
    static void SetUpTestSuite() { registerCommonCommands(); }
};

// Encodes the commands into one frame, in the order given. The pointers are borrowed and must stay
// valid for the length of the call. Despite its name, setCommand adds to the message and leaves
// the commands set earlier in place.
Bytes frameOf(uint32_t userId, std::vector<NzMessaging::CzCommand*> commands)
{
    CzMessage m;
    m.userId = userId;
    for (auto* c : commands)
        m.setCommand(*c);
    CzByteStream out(0);
    m.encode(out);
    return bytesOf(out);
}

Bytes quitFrame(uint32_t userId)
{
    CmQuitGame quit;
    return frameOf(userId, {&quit});
}

// The six bytes before a payload: two fixed bytes, then the length in little-endian order, so
// header(1) is AB 01 01 00 00 00.
Bytes header(uint32_t payloadLength) { return concat({{0xAB, 0x01}, u32le(payloadLength)}); }

TEST_F(FrameTest, TakeFrameResults)
{
    const Bytes quit = quitFrame(7);
    // A quit frame is 16 bytes, 6 of header and 10 of payload, so a frame with 2 more bytes behind
    // it leaves 2. The rows with -6 or -1 leave the queue at its full size. The length is judged
    // from the header alone: 4 MiB waits for its payload, while one byte more is refused at once.
    const struct {
        const char* name;
        Bytes queued;
        int result;
        size_t leftAfter;
    } cases[] = {
        {"empty", {}, -6, 0},
        {"five bytes", Bytes(quit.begin(), quit.begin() + 5), -6, 5},
        {"header without the whole payload", Bytes(quit.begin(), quit.end() - 1), -6, quit.size() - 1},
        {"one frame", quit, 0, 0},
        {"one frame and a part", concat({quit, {0xAB, 0x01}}), 0, 2},
        {"bad magic", concat({{0xAC}, Bytes(quit.begin() + 1, quit.end())}), -1, quit.size()},
        {"payload length 0", header(0), -1, 6},
        {"payload length bit 31", header(0x80000010u), -1, 6},
        {"payload above 4 MiB", header(4u * 1024 * 1024 + 1), -1, 6},
        {"payload of 4 MiB waits", header(4u * 1024 * 1024), -6, 6},
        {"payload without the flag", concat({header(1), {0x07}}), -1, 7},
        {"payload with a cut user id", concat({header(2), {0x80, 0x80}}), -1, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CzByteQueue queue;
        queue.append(c.queued.data(), c.queued.size());
        CzMessage m;
        bool badHeader = false;
        EXPECT_EQ(takeFrame(queue, m, &badHeader), c.result);
        EXPECT_EQ(queue.size(), c.leftAfter);
        // The flag is raised for the wrong first byte and stays false for the other -1 rows, so
        // the return value alone does not tell them apart.
        EXPECT_EQ(badHeader, std::string(c.name) == "bad magic");
        if (c.result == 0) {
            EXPECT_EQ(m.userId, 7u);
            EXPECT_EQ(m.type, 1);
            EXPECT_EQ(m.payloadLength, 10u);
            EXPECT_NE(m.takeCommand(), nullptr); // and given back to its pool
        }
    }
}

TEST_F(FrameTest, FramesThatArriveTogetherAreTakenOneByOne)
{
    CmSrvInfo srv;
    srv.chairId = 120003;
    CmJoinGameCmd join;
    join.m_nChairId = 120003;
    // The first frame holds two commands and the second one, so the test crosses a command
    // boundary as well as a frame boundary.
    const Bytes both = concat({frameOf(1, {&srv, &join}), quitFrame(2)});
    CzByteQueue queue;
    queue.append(both.data(), both.size());

    CzMessage m;
    ASSERT_EQ(takeFrame(queue, m), 0);
    EXPECT_EQ(m.userId, 1u);
    NzMessaging::CzCommandPtr first = m.takeCommand();
    NzMessaging::CzCommandPtr second = m.takeCommand();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->getClassId(), CmSrvInfo::runtimeClass().classId);
    EXPECT_EQ(second->getClassId(), CmJoinGameCmd::runtimeClass().classId);
    // A null pointer marks the end of a message's commands; the second frame is still waiting in
    // the queue.
    EXPECT_EQ(m.takeCommand(), nullptr);

    ASSERT_EQ(takeFrame(queue, m), 0);
    EXPECT_EQ(m.userId, 2u);
    EXPECT_EQ(takeFrame(queue, m), -6);
}

// Frames of every size in a row, small and huge; each decodes whole.
TEST_F(FrameTest, FramesOfAnySizeInARowDecodeWhole)
{
    CzByteQueue queue;
    std::vector<size_t> texts = {10, 2000, 90000, 40, 3000};
    for (size_t i = 0; i < texts.size(); ++i) {
        CmChat chat;
        chat.m_name = CzString(u"张三");
        // Each text has its own fill letter, 'a' to 'e', so characters left over from another
        // frame would show up as a mismatch.
        chat.m_text = CzString(std::u16string(texts[i], static_cast<char16_t>(u'a' + i)));
        Bytes frame = frameOf(static_cast<uint32_t>(i + 1), {&chat});
        queue.append(frame.data(), frame.size());
    }
    // One message object takes the five frames in turn, so it has to cope with a text of 90000
    // characters followed by one of 40.
    CzMessage m;
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i]);
        ASSERT_EQ(takeFrame(queue, m), 0);
        EXPECT_EQ(m.userId, i + 1);
        NzMessaging::CzCommandPtr c = m.takeCommand();
        auto* chat = dynamic_cast<CmChat*>(c.get());
        ASSERT_NE(chat, nullptr);
        EXPECT_EQ(std::u16string(chat->m_text.text()), std::u16string(texts[i], static_cast<char16_t>(u'a' + i)));
    }
    EXPECT_EQ(takeFrame(queue, m), -6);
}

// A frame is read in place in the queue; the message keeps its own copy, so
// what happens to the queue afterwards (bytes dropped, written over, moved by
// a growth) does not change the commands still to be read.
TEST_F(FrameTest, CommandsOutliveChangesToTheQueue)
{
    CmChat chat;
    chat.m_name = CzString(u"\u5F20\u4E09");
    chat.m_text = CzString(u"abc");
    CmThrownMsg notice;
    notice.m_msgId = 17;
    const Bytes frame = frameOf(9, {&chat, &notice});
    // The chat body written out by hand: marker, length, request and source ids,
    // seven u32 words (zero), the name in UTF-8, the text, the tail.
    const Bytes chatBody = concat({{0xDE, 2 + 28 + 7 + 4 + 4, 0, 0}, Bytes(28, 0),
                                   {6, 0xE5, 0xBC, 0xA0, 0xE4, 0xB8, 0x89}, {3, 'a', 'b', 'c'}, u32le(0)});
    // The second byte counts what follows it: 5 is 2 id bytes and 3 body bytes. For the chat body
    // above it is 2 + 28 + 7 + 4 + 4 = 45.
    const Bytes noticeBody = {0xDE, 5, 0, 0, 17, 0, 0};

    CzByteQueue queue;
    queue.append(frame.data(), frame.size());
    CzMessage m;
    ASSERT_EQ(takeFrame(queue, m), 0);
    // The bytes the frame lay in are dropped, then written over and moved.
    const Bytes other(64 * 1024, 0xEE);
    queue.append(other.data(), other.size());
    queue.append(frame.data(), frame.size());
    for (const Bytes& expected : {chatBody, noticeBody}) {
        NzMessaging::CzCommandPtr c = m.takeCommand();
        ASSERT_NE(c, nullptr);
        CzByteStream s(0);
        c->serialize(s);
        EXPECT_EQ(bytesOf(s), expected);
    }
    EXPECT_EQ(m.takeCommand(), nullptr);
    EXPECT_EQ(m.userId, 9u);
}

// A description of each command taken: user id of its frame, class and body bytes.
std::vector<std::string> drain(CzByteQueue& queue, int& errors)
{
    std::vector<std::string> out;
    CzMessage m;
    int r;
    // Running out of bytes (-6) is the normal end of this loop, and a frame that is still
    // incomplete stays queued for the next call. A different result adds one to errors, which is
    // not reset here, so a caller can keep one count over many calls.
    while ((r = takeFrame(queue, m)) == 0) {
        while (NzMessaging::CzCommandPtr c = m.takeCommand()) {
            CzByteStream s(0);
            c->serialize(s);
            out.push_back(std::to_string(m.userId) + ":" + c->getClassName() + ":"
                          + std::string(reinterpret_cast<const char*>(s.data()), s.size()));
        }
    }
    if (r != -6)
        ++errors;
    return out;
}

TEST_F(FrameTest, RandomSplitsYieldTheSameCommands)
{
    CmSrvInfo srv;
    srv.srvPort = 9001;
    srv.m_ticket = CzString(u"ticket");
    CmJoinGameCmd join;
    join.m_nChairId = 30002;
    join.m_checkString = CzString(u"ticket");
    CmChat chat;
    chat.m_text = CzString(std::u16string(300, u'\u4E2D')); // a frame above 256 bytes
    CmUserInfoOp info;
    info.m_mask = CmUserInfoOp::Base | CmUserInfoOp::Wealth;
    info.m_nikeName = CzString(u"\u738B");
    info.m_goldCredit = 1ull << 40;
    CmThrownMsg notice;
    notice.m_msgId = 3;
    // Four frames with 2 + 1 + 1 + 3 = 7 commands, the number asserted below.
    const Bytes stream = concat({frameOf(1, {&srv, &join}), frameOf(2, {&chat}), quitFrame(3),
                                 frameOf(400, {&info, &notice, &join})});

    CzByteQueue whole;
    whole.append(stream.data(), stream.size());
    int errors = 0;
    // The stream delivered in one piece gives the reference that the split deliveries have to
    // match.
    const std::vector<std::string> expected = drain(whole, errors);
    ASSERT_EQ(expected.size(), 7u);

    // The seed is fixed, so the same build draws the same splits on each run and a failing round
    // can be repeated.
    std::mt19937 random(20240601);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        CzByteQueue queue;
        std::vector<std::string> got;
        size_t pos = 0;
        while (pos < stream.size()) {
            size_t n = std::uniform_int_distribution<size_t>(1, 64)(random);
            // The last chunk is cut to what is left: with 10 bytes to go, a draw of 50 becomes 10.
            n = std::min(n, stream.size() - pos);
            queue.append(stream.data() + pos, n);
            pos += n;
            // Draining after each chunk lets takeFrame meet frames cut at arbitrary points, in the
            // header as well as in the payload.
            for (std::string& s : drain(queue, errors))
                got.push_back(std::move(s));
        }
        ASSERT_EQ(got, expected);
        EXPECT_EQ(errors, 0);
        EXPECT_EQ(queue.size(), 0u);
    }
}

}

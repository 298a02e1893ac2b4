/*
 * Sends frames over real TCP connections on the loopback address, with both ends in one process.
 * The fixture builds a connected client and server for each test; frames go out through send on
 * one and are polled for on the other until receive stops answering -6. The tests cover command
 * order, frames larger than the receive buffer, and the results that tell a peer's close (-5) from
 * other failures (-1). Large frames are written from a second thread so that reading can go on
 * meanwhile.
 */
#include "foundation/commands/CommonCommands.h"
#include "foundation/messaging/CzMsgChannel.h"
#include "foundation/messaging/CzSocket.h"
#include "platform/os/Net.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using NzFoundation::CzString;
using NzMessaging::CzMessage;
using NzMessaging::CzMsgChannel;
namespace net = platform::net;

namespace {

// Polls until something other than "no frame yet", with a generous deadline.
int receiveWithin(CzMsgChannel& channel, CzMessage& m, int seconds = 20)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int r;
    while ((r = channel.receive(m)) == -6 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Still -6 when the time ran out, so a comparison with 0 or -5 fails instead of waiting for
    // ever.
    return r;
}

class SocketChannelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerCommonCommands(); }

    void SetUp() override
    {
        // Port 0 lets the system pick a free port, so the test depends on no fixed number;
        // localPort then reads back which one it was.
        listener = net::listenTcp(net::loopbackAddress(), 0);
        ASSERT_GE(listener, 0);
        port = net::localPort(listener);
        // Connecting before accepting works in a single thread, because the kernel completes the
        // connection in the listener's queue and accept picks it up afterwards.
        ASSERT_EQ(client.connect(net::loopbackAddress(), port), 0);
        server = CzMsgChannel::adopt(net::acceptTcp(listener));
        ASSERT_TRUE(server.isValid());
    }
    // Also runs after tests that closed one or both channels themselves, so it relies on close
    // being repeatable.
    void TearDown() override
    {
        client.close();
        server.close();
        net::closeSocket(listener);
    }

    int listener = -1;
    uint16_t port = 0;
    CzMsgChannel client;
    CzMsgChannel server;
};

TEST_F(SocketChannelTest, FramesTravelBothWays)
{
    CmJoinGameCmd join;
    join.m_nChairId = 120003;
    join.m_checkString = CzString(u"ticket");
    CmChat chat; // big enough to arrive in several pieces and use the heap path
    chat.m_text = CzString(std::u16string(5000, u'\u4E2D'));
    CzMessage out;
    out.userId = 77;
    // Both commands travel in one frame: a single receive fetches them, and takeCommand hands them
    // out in the order they were set.
    out.setCommand(join);
    out.setCommand(chat);
    ASSERT_EQ(client.send(out, 5000), 0);

    CzMessage in;
    ASSERT_EQ(receiveWithin(server, in), 0);
    EXPECT_EQ(in.userId, 77u);
    NzMessaging::CzCommandPtr a = in.takeCommand();
    NzMessaging::CzCommandPtr b = in.takeCommand();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(static_cast<CmJoinGameCmd*>(a.get())->m_nChairId, 120003u);
    EXPECT_EQ(static_cast<CmChat*>(b.get())->m_text.length(), 5000u);

    CmThrownMsg reply;
    reply.sourceId = 5;
    CzMessage back;
    back.setCommand(reply);
    back.setCommand(reply);
    ASSERT_EQ(server.send(back, 5000), 0);
    CzMessage got;
    ASSERT_EQ(receiveWithin(client, got), 0);
    NzMessaging::CzCommandPtr r = got.takeCommand();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->sourceId, 5u);
}

TEST_F(SocketChannelTest, FramesOfEverySizeFollowEachOtherIntact)
{
    // Each row: a chat line of that many characters, then a small frame behind
    // it on the same channel; the reader must get both whole and in order.
    const size_t piece = CzMsgChannel::kLocalReceiveBuffer;
    // The characters used take three bytes each in UTF-8. The second row, piece / 3 + 1, is the
    // shortest text whose bytes exceed the local receive buffer; the third exceeds it in
    // characters too, and the last two need many reads.
    const size_t rows[] = {1, piece / 3 + 1, piece + 1, 3 * piece, 40000};
    uint32_t chair = 1;
    for (size_t length : rows) {
        SCOPED_TRACE(length);
        std::u16string text;
        // Cycling through 97 different characters makes a swapped or shifted piece change the
        // text, which a run of one character would hide.
        for (size_t i = 0; i < length; ++i)
            text += static_cast<char16_t>(u'\u4E00' + i % 97);
        CmChat chat;
        chat.m_text = CzString(text);
        CmJoinGameCmd join;
        // A new number for each row, so a frame left over from an earlier row cannot pass for this
        // one.
        join.m_nChairId = ++chair;
        int sentBig = -1, sentSmall = -1;
        // A large send may have to wait until the reader empties the socket, so sending and
        // receiving in one thread could stall. The send results are checked after the join, when
        // the thread no longer writes them.
        std::thread writer([&] {
            CzMessage big;
            big.setCommand(chat);
            sentBig = client.send(big, 20000);
            CzMessage small;
            small.setCommand(join);
            sentSmall = client.send(small, 20000);
        });
        CzMessage first, second;
        int gotFirst = receiveWithin(server, first);
        int gotSecond = receiveWithin(server, second);
        writer.join();
        ASSERT_EQ(sentBig, 0);
        ASSERT_EQ(sentSmall, 0);
        ASSERT_EQ(gotFirst, 0);
        ASSERT_EQ(gotSecond, 0);
        NzMessaging::CzCommandPtr a = first.takeCommand();
        ASSERT_NE(a, nullptr);
        // Null here shows that the small frame behind was not taken as part of this one.
        EXPECT_EQ(first.takeCommand(), nullptr);
        EXPECT_TRUE(static_cast<CmChat*>(a.get())->m_text == chat.m_text);
        NzMessaging::CzCommandPtr b = second.takeCommand();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(second.takeCommand(), nullptr);
        EXPECT_EQ(static_cast<CmJoinGameCmd*>(b.get())->m_nChairId, chair);
    }
}

// Both ways of connecting must refuse without touching the open socket: the descriptor stays the
// same and isConnected still answers 0, its value for an established connection.
TEST_F(SocketChannelTest, ConnectOnAValidChannelFailsAndKeepsTheConnection)
{
    const int fd = client.fd();
    EXPECT_EQ(client.connect(net::loopbackAddress(), port), -1);
    EXPECT_EQ(client.nonBlockConnect(net::loopbackAddress(), port), -1);
    EXPECT_EQ(client.fd(), fd);
    EXPECT_TRUE(client.isValid());
    EXPECT_EQ(client.isConnected(1000), 0);
    EXPECT_FALSE(client.isClosed());
}

TEST_F(SocketChannelTest, PeerCloseGivesMinusFiveAfterTheLastFrame)
{
    CmQuitGame quit;
    CzMessage out;
    out.setCommand(quit);
    ASSERT_EQ(server.send(out, 5000), 0);
    // TCP delivers data sent before an orderly close, so the client must get the frame first and
    // learn of the close afterwards.
    server.close();

    CzMessage in;
    EXPECT_EQ(receiveWithin(client, in), 0); // the frame sent before the close
    EXPECT_TRUE(client.isClosed());
    EXPECT_EQ(receiveWithin(client, in), -5);
    client.close();
    EXPECT_FALSE(client.isValid());
    EXPECT_EQ(client.fd(), -1);
    client.close(); // closing a closed channel only keeps fd -1
    // On a channel closed from this side the result is -1; -5 is kept for a close by the peer.
    EXPECT_EQ(client.receive(in), -1);
    EXPECT_EQ(client.send(out, 100), -1);
}

TEST_F(SocketChannelTest, GarbageFromThePeerIsAnError)
{
    // Writes on the server's descriptor directly, past the framing that the channel would add.
    NzMessaging::CzSocket raw(server.fd());
    size_t sent = 0;
    const uint8_t garbage[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
    ASSERT_EQ(raw.send(garbage, sizeof garbage, sent, 5000), 0);
    // The descriptor still belongs to server, which closes it in TearDown, so raw has to give it
    // up before going out of scope.
    raw.detach();
    CzMessage in;
    // The bytes must be rejected with -1 and not reported as -6, which would leave a reader
    // polling for the rest of a frame.
    EXPECT_EQ(receiveWithin(client, in), -1);
}

TEST(SocketChannel, NonBlockConnectByNameAndRefusedConnect)
{
    int listener = net::listenTcp(net::loopbackAddress(), 0);
    ASSERT_GE(listener, 0);
    uint16_t port = net::localPort(listener);

    CzMsgChannel byName;
    ASSERT_EQ(byName.nonBlockConnect("localhost", port), 0);
    int state = -2;
    // While -2 is returned the connection is still being made. Up to 200 waits of 100 ms allow
    // about 20 seconds.
    for (int i = 0; i < 200 && state == -2; ++i)
        state = byName.isConnected(100);
    EXPECT_EQ(state, 0);
    byName.close();
    net::closeSocket(listener); // nobody listens on the port any more

    CzMsgChannel refused;
    EXPECT_EQ(refused.connect(net::loopbackAddress(), port), -1);
    // A failed connect leaves no descriptor behind, so the channel looks as it did before the
    // call.
    EXPECT_EQ(refused.fd(), -1);
    EXPECT_EQ(CzMsgChannel::resolveHost(CzString(u"127.0.0.1")), net::loopbackAddress());
    EXPECT_EQ(CzMsgChannel::peerAddress(net::loopbackAddress()).text(), u"127.0.0.1");
}

}

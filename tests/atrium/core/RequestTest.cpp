// The requester: what goes on the wire for each request, the pending table
// (replies to their callback only, time-outs on the UI thread, removed
// callbacks never called) and the commands written into a game client's pipe.

#include "atrium/commands/LobbyCommands.h"
#include "atrium/commands/LocationListCommands.h"
#include "atrium/core/CuRequest.h"
#include "foundation/commands/CmUserInfoOp.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/core/CzLog.h"
#include "platform/os/Net.h"
#include "platform/os/Process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <set>
#include <thread>

using NzFoundation::CzString;
using NzMessaging::CzCommand;
using NzMessaging::CzCommandPtr;
using NzMessaging::CzMessage;
using NzMessaging::CzMsgChannel;
namespace net = platform::net;

namespace {

// Notes down each callback for later checks. It copies the class name and does not keep the
// command pointer.
struct Recorder : NzMessaging::IzCmdCallBack {
    struct Call {
        uint32_t sourceId;
        std::string className;
        bool timedOut;
        std::thread::id thread;
        std::chrono::steady_clock::time_point when;
    };
    // Has no lock, so callbacks must arrive on the thread that reads it. The stored thread id lets
    // a test check just that.
    std::vector<Call> calls;
    bool cmdCallBack(uint32_t sourceId, CzCommand* command, uint32_t, CzMsgChannel*, bool timedOut) override
    {
        // A null command, as a time-out may bring, is recorded with an empty class name.
        calls.push_back({sourceId, command ? command->getClassName() : "", timedOut, std::this_thread::get_id(),
                         std::chrono::steady_clock::now()});
        return true;
    }
};

// Joins the requester to a real loopback connection whose other end the test reads as the server,
// so the checks see the frames that were really sent.
class RequestTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        registerLobbyCommands();
        NzFoundation::CzLog::instance().setMode(NzFoundation::CzLogMode::Nothing);
    }
    void SetUp() override
    {
        listener = net::listenTcp(net::loopbackAddress(), 0);
        // Connecting before the accept works on one thread, because the system completes the
        // connection in the listener's queue.
        ASSERT_EQ(client.connect(net::loopbackAddress(), net::localPort(listener)), 0);
        server = CzMsgChannel::adopt(net::acceptTcp(listener));
        request.setChannel(client);
        // The user id the tests later expect in the frame header, except for a login.
        request.setFrameValue(300);
    }
    void TearDown() override
    {
        // The requester gives up the channel before it is closed below.
        request.takeChannel();
        client.close();
        server.close();
        net::closeSocket(listener);
    }

    // The next frame the server receives.
    bool serverFrame(CzMessage& m)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int r;
        // Only -6 is taken as "nothing yet" and tried again. Any other non-zero result ends the
        // wait at once and returns false, so a broken connection does not cost the full ten
        // seconds.
        while ((r = server.receive(m)) == -6 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return r == 0;
    }
    // Runs the UI queue until the recorder holds n calls.
    bool pumpUntil(Recorder& r, size_t n, int timeoutMs)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        // Callbacks for time-outs run inside runPending, on the calling thread, so without this
        // loop none would arrive. It returns early once n calls are there, so a test that expects
        // silence must ask for more calls than it wants.
        while (r.calls.size() < n && std::chrono::steady_clock::now() < end) {
            ui.runPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return r.calls.size() >= n;
    }

    // Time-outs count whole seconds of the wall clock: a request made just
    // after a second begins is due a whole second later, not earlier.
    static std::chrono::steady_clock::time_point startOfNextSecond()
    {
        // A request made at 10.95 s would be counted from second 10 and could come due at 11.00,
        // only 50 ms later. Starting at the turn of a second keeps the lower bound in the time-out
        // test valid.
        const std::time_t now = std::time(nullptr);
        while (std::time(nullptr) == now)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return std::chrono::steady_clock::now();
    }

    int listener = -1;
    CzMsgChannel client, server;
    CuUiQueue ui;
    // Built on the queue above, which is declared first and so outlives it.
    CuRequest request{ui};
};

}

TEST_F(RequestTest, ListRequestsSendAtMostTwoHundredIds)
{
    std::vector<uint32_t> ids(250);
    for (uint32_t i = 0; i < 250; ++i)
        ids[i] = 1000 + i;
    // The call succeeds although 50 of the 250 ids are left out. The ids start at 1000, so the
    // last one sent, at index 199, is 1199.
    ASSERT_TRUE(request.getUserSizeFromLocation(ids.data(), 250, nullptr, 8));
    CzMessage m;
    ASSERT_TRUE(serverFrame(m));
    EXPECT_EQ(m.userId, 300u);
    CzCommandPtr c = m.takeCommand();
    auto* sizes = dynamic_cast<CmGetUserSizeFromLocationId*>(c.get());
    ASSERT_NE(sizes, nullptr);
    EXPECT_EQ(sizes->count, 200u);
    EXPECT_EQ(sizes->locationIds[199], 1199u);

    EXPECT_FALSE(request.getUserSizeFromLocation(ids.data(), 0, nullptr, 8)) << "nothing to ask";
    EXPECT_FALSE(request.getUserSizeFromLocation(nullptr, 3, nullptr, 8));
    EXPECT_TRUE(request.getOneUserIdFormLocations(ids.data(), 0, nullptr, 10)) << "an empty list is sent as it is";
    ASSERT_TRUE(serverFrame(m));
    c = m.takeCommand();
    // Frames arrive in order, so finding this command next also shows that neither the two refused
    // calls nor the 50 ids left out produced a frame.
    ASSERT_NE(dynamic_cast<CmGetOneUserIdFormLocations*>(c.get()), nullptr);
}

TEST_F(RequestTest, UserInformationGoesInOneFrameWithOwnNumbers)
{
    Recorder owner;
    const uint32_t users[] = {5, 6, 7};
    ASSERT_TRUE(request.getUserInfo(users, 3, 21, 0, &owner, 10));
    // The table holds one entry for each user asked about, not one for the frame that carries
    // them.
    EXPECT_EQ(request.waitingCount(), 3u);
    CzMessage m;
    ASSERT_TRUE(serverFrame(m));
    std::set<uint32_t> numbers;
    std::vector<uint32_t> asked;
    // Each call takes the next command out of the frame, and a null pointer marks its end.
    while (CzCommandPtr c = m.takeCommand()) {
        auto* info = dynamic_cast<CmUserInfo*>(c.get());
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->infoMask, 21u);
        numbers.insert(info->requestId);
        asked.push_back(info->userId);
    }
    EXPECT_EQ(asked, (std::vector<uint32_t>{5, 6, 7}));
    EXPECT_EQ(numbers.size(), 3u);

    // The second reply reaches the callback, on the thread that dispatches.
    CmUserInfoOp reply;
    // The set is sorted, so this is the middle of the three numbers. Answering it first shows that
    // replies are matched by number and not by order of sending.
    reply.sourceId = *std::next(numbers.begin());
    // The reply is handed over directly, without the socket. The callback runs inside this call,
    // which is why the recorder can be checked on the next line.
    EXPECT_TRUE(request.dispatchReply(reply.sourceId, &reply, false));
    ASSERT_EQ(owner.calls.size(), 1u);
    EXPECT_EQ(owner.calls[0].className, "CmUserInfoOp");
    EXPECT_FALSE(request.dispatchReply(reply.sourceId, &reply, false)) << "answered once";
    EXPECT_FALSE(request.dispatchReply(0, &reply, false)) << "an unnumbered push is nobody's reply";

    request.removeCallBack(&owner);
    // The lowest number has not been answered yet, so the refusal below comes from the removal and
    // not from an earlier reply.
    reply.sourceId = *numbers.begin();
    EXPECT_FALSE(request.dispatchReply(reply.sourceId, &reply, false)) << "a removed owner hears nothing";
    EXPECT_EQ(owner.calls.size(), 1u);
}

// A whole friend list goes in frames the lobby server takes (16 KiB at
// most), every friend asked once, in order, each question numbered.
TEST_F(RequestTest, AThousandFriendsAreAskedInFramesUnderTheServersInputCap)
{
    std::vector<uint32_t> ids(1000);
    for (uint32_t i = 0; i < ids.size(); ++i)
        ids[i] = 5000 + i;
    Recorder owner;
    ASSERT_TRUE(request.getUserInfo(ids.data(), static_cast<uint32_t>(ids.size()), 21, 0, &owner, 10));
    EXPECT_EQ(request.waitingCount(), 1000u);
    std::vector<uint32_t> asked;
    std::set<uint32_t> numbers;
    // The number of frames is left open: the loop reads until every id has been seen, and a
    // missing frame fails in serverFrame after its ten seconds.
    while (asked.size() < ids.size()) {
        CzMessage m;
        ASSERT_TRUE(serverFrame(m));
        NzFoundation::CzByteStream encoded(1024);
        // The received message is encoded again to measure it. This has to happen before the loop
        // below takes the commands out.
        m.encode(encoded);
        EXPECT_LE(encoded.size(), 16u * 1024);
        while (CzCommandPtr c = m.takeCommand()) {
            auto* info = dynamic_cast<CmUserInfo*>(c.get());
            ASSERT_NE(info, nullptr);
            asked.push_back(info->userId);
            numbers.insert(info->requestId);
        }
    }
    // Comparing the whole lists catches a lost, repeated or reordered id at once. The set of
    // numbers shows separately that no two questions share one.
    EXPECT_EQ(asked, ids);
    EXPECT_EQ(numbers.size(), ids.size());
}

TEST_F(RequestTest, TimeOutsReachTheOwnerOnTheUiThreadOnly)
{
    // Each row makes one request with a 1 s time-out and states how many callbacks its owner
    // should get.
    struct Row {
        const char* name;
        bool connected;
        bool removeFirst;
        size_t calls;
    } rows[] = {
        {"a request nobody answers", true, false, 1},
        {"a login before the connection exists", false, false, 1},
        {"a removed owner", true, true, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Lives for one row only, so its pending entry must be gone, by time-out or by removal,
        // before the next row pumps the queue.
        Recorder owner;
        if (!row.connected)
            request.takeChannel();
        const auto asked = startOfNextSecond();
        // The login without a channel returns false yet stays registered, so its owner still hears
        // of the time-out. A quick join in the same state registers nothing.
        bool sent = row.connected ? request.locationChange(1001, &owner, 1)
                                  : request.login(CzString(u"a"), CzString(u"b"), 1, &owner, 1);
        EXPECT_EQ(sent, row.connected);
        if (row.removeFirst)
            request.removeCallBack(&owner);
        // With no calls expected, asking for 0 would return at once. Asking for 1 keeps the queue
        // running for the full 2500 ms, well past the moment the 1 s time-out would have fired.
        // The 30 s is only an upper limit for the other rows.
        pumpUntil(owner, std::max<size_t>(row.calls, 1), row.calls ? 30000 : 2500);
        ASSERT_EQ(owner.calls.size(), row.calls);
        if (row.calls) {
            // The start is noted slightly after the second has turned, so a correct time-out can
            // measure a little under 1000 ms. The 900 leaves room for that.
            EXPECT_GE(owner.calls[0].when - asked, std::chrono::milliseconds(900)) << "a 1 s time-out came early";
            EXPECT_TRUE(owner.calls[0].timedOut);
            EXPECT_EQ(owner.calls[0].thread, std::this_thread::get_id());
        }
        // Undoes the takeChannel of the unconnected row, so that the next row can send.
        request.setChannel(client);
    }
    CzMessage m;
    ASSERT_TRUE(serverFrame(m)); // the first row's move
}

TEST_F(RequestTest, QuickJoinWithoutConnectionRegistersNothing)
{
    Recorder owner;
    request.takeChannel();
    // Refused before anything enters the pending table, so the owner would get no time-out either.
    // The same call succeeds once the channel is back.
    EXPECT_FALSE(request.autoJoin(1001, 3, &owner, 10));
    EXPECT_EQ(request.waitingCount(), 0u);
    request.setChannel(client);
    EXPECT_TRUE(request.autoJoin(1001, 3, &owner, 10));
    EXPECT_EQ(request.waitingCount(), 1u);
    CzMessage m;
    ASSERT_TRUE(serverFrame(m));
    CzCommandPtr c = m.takeCommand();
    auto* quick = dynamic_cast<CmAutoEnterServiceLocation*>(c.get());
    ASSERT_NE(quick, nullptr);
    EXPECT_EQ(quick->locationId, 1001u);
    EXPECT_EQ(quick->chairCount, 3u);
}

TEST_F(RequestTest, LoginFrameCarriesNoUserAndAFailedSendLeavesTheChannelToItsOwner)
{
    Recorder owner;
    ASSERT_TRUE(request.login(CzString(u"demo"), CzString(u"pw"), 2, &owner, 30));
    CzMessage m;
    ASSERT_TRUE(serverFrame(m));
    // The fixture has set 300 as the frame value, but a login goes out with 0 in its place.
    EXPECT_EQ(m.userId, 0u);
    CzCommandPtr c = m.takeCommand();
    auto* login = dynamic_cast<CmLogin*>(c.get());
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->userName, CzString(u"demo"));
    EXPECT_EQ(login->domain, 2);

    // A peer that is gone: the send fails, the handler hears of it, and the
    // channel stays open for the thread that owns it.
    int failures = 0;
    // The handler refers to a local variable while the requester lives on in the fixture, so no
    // login may be sent after this test's body ends.
    request.setLoginSendFailedHandler([&](int) { ++failures; });
    server.close();
    bool sent = true;
    // The first sends after the peer has closed can still succeed, since the system only buffers
    // them and learns of the close later. Large passwords and repeated tries, at most 50 with 10
    // ms between them, bring the failure out.
    for (int i = 0; i < 50 && sent; ++i) {
        sent = request.login(CzString(u"demo"), CzString(std::u16string(60000, u'x')), 2, nullptr, 30);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(sent);
    EXPECT_GE(failures, 1);
    EXPECT_TRUE(client.isValid()) << "not closed under the reading thread";
}

TEST(RequestPipe, JoinGameWritesServerAndSeatInOneFrame)
{
    // This test does not use the fixture, so it has to register the commands itself.
    registerLobbyCommands();
    CuUiQueue ui;
    CuRequest request(ui);
    request.setFrameValue(300);
    platform::os::PipeEnds toClient, fromClient;
    ASSERT_TRUE(platform::os::createPipe(toClient, true));
    ASSERT_TRUE(platform::os::createPipe(fromClient, true));
    // Each pipe runs one way, so the ends are crossed: what the lobby writes to toClient the
    // client side reads, and the answers would come back through fromClient.
    NzMessaging::CzPipeChannel lobbySide(fromClient.readFd, toClient.writeFd);
    NzMessaging::CzPipeChannel clientSide(toClient.readFd, fromClient.writeFd);

    ASSERT_TRUE(request.joinGame(lobbySide, 0x0100007F, 9001, 10010002, 0, CzString()));
    CzMessage m;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Tries again on any non-zero result. If the time runs out, the message holds no commands and
    // the null checks below fail the test.
    while (clientSide.receive(m) != 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(m.userId, 300u) << "the client reads its own user id from the header";
    // The order counts: the server's details come first and the join second, both with the same
    // chair id.
    CzCommandPtr first = m.takeCommand();
    CzCommandPtr second = m.takeCommand();
    auto* srv = dynamic_cast<CmSrvInfo*>(first.get());
    auto* join = dynamic_cast<CmJoinGameCmd*>(second.get());
    ASSERT_NE(srv, nullptr);
    ASSERT_NE(join, nullptr);
    EXPECT_EQ(srv->chairId, 10010002u);
    EXPECT_EQ(srv->srvPort, 9001);
    EXPECT_EQ(join->m_nChairId, 10010002u);
    EXPECT_EQ(join->m_index, 0u);
    EXPECT_TRUE(join->m_checkString.empty());
    // Nothing follows the two commands. This also leaves the message empty before it is used again
    // for the quit.
    EXPECT_EQ(m.takeCommand(), nullptr);

    ASSERT_TRUE(request.quitGame(lobbySide));
    end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (clientSide.receive(m) != 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    CzCommandPtr quit = m.takeCommand();
    ASSERT_NE(dynamic_cast<CmQuitGame*>(quit.get()), nullptr);
    for (int fd : {toClient.readFd, toClient.writeFd, fromClient.readFd, fromClient.writeFd})
        platform::os::closeFd(fd);
}

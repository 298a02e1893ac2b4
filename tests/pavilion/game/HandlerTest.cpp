// The mahjong client's handlers without a window: scripted commands from the
// lobby and the game server, a table that records what it is asked, a
// loopback socket standing in for the game server and a pipe for the lobby.
#include "pavilion/game/CuMJClientCore.h"

#include "foundation/commands/CommonCommands.h"
#include "foundation/core/CzLog.h"
#include "foundation/messaging/CzMessage.h"
#include "pavilion/commands/MahjongCommands.h"
#include "pavilion/commands/MjPlayCommands.h"
#include "pavilion/commands/MjRequestCommands.h"
#include "pavilion/commands/MjResultCommands.h"
#include "pavilion/commands/MjStartCommands.h"
#include "pavilion/commands/MjTableStateCommands.h"
#include "platform/os/Net.h"
#include "platform/os/Process.h"

#include "WaitingCommands.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kOwn = 7, kRight = 8, kFront = 9, kLeft = 10;

// Records every operation by name; answers as scripted.
class RecordingTable : public IuMJTable {
public:
    std::vector<std::string> calls;
    bool noneSuccess = false;
    bool huPai = false;
    bool reconnectAnswer = true;

    bool has(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }

    void showFrame(bool show) override { calls.push_back("showFrame(" + std::to_string(show) + ")"); }
    void minimiseFrame() override { calls.push_back("minimiseFrame"); }
    void closeFrame() override { calls.push_back("closeFrame"); }
    void messageBox(const std::u16string&, const std::u16string&) override { calls.push_back("messageBox"); }
    bool askReconnect() override { calls.push_back("askReconnect"); return reconnectAnswer; }
    void reset() override { calls.push_back("reset"); }
    void resetWhenOneQuit() override { calls.push_back("resetWhenOneQuit"); }
    void setTakeOver(bool on, bool forced) override
    {
        calls.push_back("setTakeOver(" + std::to_string(on) + "," + std::to_string(forced) + ")");
    }
    void startTurnClock(uint16_t s, uint8_t type) override
    {
        calls.push_back("startTurnClock(" + std::to_string(s) + "," + std::to_string(type) + ")");
    }
    void stopTurnClock() override { calls.push_back("stopTurnClock"); }
    void hideTurnClock() override { calls.push_back("hideTurnClock"); }
    bool isNoneSuccess() override { return noneSuccess; }
    void hideClaimDialogs() override { calls.push_back("hideClaimDialogs"); }
    void showStartButton(bool show) override { calls.push_back("showStartButton(" + std::to_string(show) + ")"); }
    void offerZuoZhuang() override { calls.push_back("offerZuoZhuang"); }
    void offerLaZhuang() override { calls.push_back("offerLaZhuang"); }
    void offerZaiLa() override { calls.push_back("offerZaiLa"); }
    void hideDoubleWeight() override { calls.push_back("hideDoubleWeight"); }
    void offerPeng() override { calls.push_back("offerPeng"); }
    void offerPengGang() override { calls.push_back("offerPengGang"); }
    void offerHu() override { calls.push_back("offerHu"); }
    void handAddToHand(uint8_t t) override { calls.push_back("handAddToHand(" + std::to_string(t) + ")"); }
    bool handIsHuPai() override { return huPai; }
    void wallTakeOne() override { calls.push_back("wallTakeOne"); }
    void rivalDeliverOne(MjRival r) override { calls.push_back("rivalDeliverOne(" + std::to_string(int(r)) + ")"); }
    void rivalPlayOut(MjRival r, uint8_t t) override
    {
        calls.push_back("rivalPlayOut(" + std::to_string(int(r)) + "," + std::to_string(t) + ")");
    }
    void setLastDiscarder(uint8_t p) override { calls.push_back("setLastDiscarder(" + std::to_string(p) + ")"); }
    bool playZuoZhuangEffect(uint32_t) override { calls.push_back("playZuoZhuangEffect"); return true; }
    bool playLaZhuangEffect(uint32_t) override { calls.push_back("playLaZhuangEffect"); return true; }
    void speakCard(uint8_t code, bool, uint8_t seat) override
    {
        calls.push_back("speakCard(" + std::to_string(code) + "," + std::to_string(seat) + ")");
    }
};

class MjHandlerTest : public ::testing::Test {
public:
    void SetUp() override
    {
        registerCommonCommands();
        registerMahjongCommands();
        CmJoinGameCmdOp::setProcessSeatForm(4);
        ASSERT_TRUE(platform::os::createPipe(m_toLobby, true));
        ASSERT_TRUE(platform::os::createPipe(m_fromLobby, true));
        m_core.request().setLobbyPipe(NzMessaging::CzPipeChannel(m_fromLobby.readFd, m_toLobby.writeFd));
        m_lobbyEnd = NzMessaging::CzPipeChannel(m_toLobby.readFd, m_fromLobby.writeFd);
        m_core.context().ownUserId = kOwn;
    }

    void TearDown() override
    {
        if (m_server.isValid())
            m_server.close();
        if (m_listen >= 0)
            platform::net::closeSocket(m_listen);
        for (int fd : {m_toLobby.readFd, m_toLobby.writeFd, m_fromLobby.readFd, m_fromLobby.writeFd})
            platform::os::closeFd(fd);
    }

    // A loopback game server the core is connected to.
    void connectServer()
    {
        m_listen = platform::net::listenTcp(platform::net::loopbackAddress(), 0);
        ASSERT_GE(m_listen, 0);
        uint16_t port = platform::net::localPort(m_listen);
        NzMessaging::CzMsgChannel client;
        ASSERT_EQ(client.connect(platform::net::loopbackAddress(), port), 0);
        int fd = platform::net::acceptTcp(m_listen);
        ASSERT_GE(fd, 0);
        m_server = NzMessaging::CzMsgChannel::adopt(fd);
        CuMJWorkItem connected{CuMJWorkItem::Kind::Connected, nullptr, 0, client};
        m_core.process(connected);
        m_client = client;
    }
    // The network thread hands over the same channel again, as after a reconnect.
    void reconnectServer()
    {
        CuMJWorkItem connected{CuMJWorkItem::Kind::Connected, nullptr, 0, m_client};
        m_core.process(connected);
    }

    // Whether the client sent the server a command of that class, waiting briefly for it.
    bool clientSent(const std::string& name)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            if (std::find(m_sent.begin(), m_sent.end(), name) != m_sent.end())
                return true;
            NzMessaging::CzMessage message;
            if (m_server.receive(message) == 0) {
                while (auto c = message.takeCommand()) {
                    m_sent.push_back(c->getClassName());
                    if (auto* join = dynamic_cast<CmJoinGameCmd*>(c.get()))
                        m_lastJoinRequest = join->requestId;
                }
            } else {
                platform::net::waitReadable(m_server.fd(), 10);
            }
        }
        return false;
    }

    // The joins the server has received so far: what waits is read.
    size_t joinsReceived()
    {
        for (;;) {
            NzMessaging::CzMessage message;
            if (m_server.receive(message) == 0) {
                while (auto c = message.takeCommand()) {
                    m_sent.push_back(c->getClassName());
                    if (auto* join = dynamic_cast<CmJoinGameCmd*>(c.get()))
                        m_lastJoinRequest = join->requestId;
                }
                continue;
            }
            if (!platform::net::waitReadable(m_server.fd(), 100))
                break;
        }
        return static_cast<size_t>(std::count(m_sent.begin(), m_sent.end(), "CmJoinGameCmd"));
    }

    // The lobby's notices: class names, with the code for CmThrownMsg.
    std::vector<std::string> toLobby()
    {
        std::vector<std::string> out;
        for (const auto& c : testsupport::takeWaitingCommands(m_lobbyEnd)) {
            std::string name = c->getClassName();
            if (auto* t = dynamic_cast<CmThrownMsg*>(c.get()))
                name += " " + std::to_string(t->m_msgId);
            if (auto* op = dynamic_cast<CmJoinGameCmdOp*>(c.get()))
                name += " " + std::to_string(op->m_seats[0]) + std::to_string(op->m_seats[1]) +
                        std::to_string(op->m_seats[2]) + std::to_string(op->m_seats[3]);
            out.push_back(name);
        }
        return out;
    }

    // Runs a command as the network thread hands it over.
    void server(NzMessaging::CzCommand& command, uint32_t answering = 0)
    {
        command.sourceId = answering;
        feed(command, CuMJWorkItem::Kind::ServerCommand);
    }
    void lobby(NzMessaging::CzCommand& command, uint32_t headerUser = kOwn)
    {
        feed(command, CuMJWorkItem::Kind::PipeCommand, headerUser);
    }
    void feed(NzMessaging::CzCommand& command, CuMJWorkItem::Kind kind, uint32_t headerUser = 0)
    {
        // Through the codec, as the wire would carry it.
        NzMessaging::CzMessage message;
        message.userId = headerUser;
        message.setCommand(command);
        NzFoundation::CzByteStream bytes(64);
        message.encode(bytes);
        NzMessaging::CzMessage decoded;
        ASSERT_TRUE(decoded.decode(bytes.data() + NzMessaging::CzMessage::kHeaderSize,
                                   bytes.size() - NzMessaging::CzMessage::kHeaderSize));
        CuMJWorkItem item{kind, decoded.takeCommand(), headerUser, {}};
        ASSERT_TRUE(item.command);
        m_core.process(item);
    }

    // The lobby names the server (port 4321) and orders the join to chair 50001.
    void orderJoin(const char* ticket)
    {
        CmSrvInfo where;
        where.m_srvAddress = platform::net::loopbackAddress();
        where.srvPort = 4321;
        lobby(where);
        CmJoinGameCmd order;
        order.m_nChairId = 50001;
        order.m_index = 1;
        order.m_checkString = NzFoundation::CzString(ticket);
        lobby(order);
    }

    void seatEveryone()
    {
        CmArrangeInfoOp seats;
        uint32_t ids[4] = {kOwn, kRight, kFront, kLeft};
        std::copy(ids, ids + 4, seats.m_seatUserIds);
        server(seats);
    }

    RecordingTable m_table;
    uint32_t m_serverAddress = 0;
    uint16_t m_serverPort = 0;
    CuMJClientCore m_core{&m_table, {[this](uint32_t a, uint16_t p) { m_serverAddress = a, m_serverPort = p; },
                                     nullptr,
                                     [this](uint32_t ms, std::function<void()> then) {
                                         m_table.calls.push_back("pause " + std::to_string(ms));
                                         m_toldAtQuitPause = toLobby();
                                         then();
                                     }}};
    std::vector<std::string> m_toldAtQuitPause; // what the lobby had heard when the quit's wait began
    platform::os::PipeEnds m_toLobby, m_fromLobby;
    NzMessaging::CzPipeChannel m_lobbyEnd;
    int m_listen = -1;
    NzMessaging::CzMsgChannel m_server, m_client;
    std::vector<std::string> m_sent;
    uint32_t m_lastJoinRequest = 0;
};

}

TEST_F(MjHandlerTest, JoinVerifyAndReconnectFollowTheLobbyAndTheServer)
{
    std::string logged;
    NzFoundation::CzLog::instance().setConsoleSink([&](std::string_view line) { logged += line; });
    const char* ticket = "7.50001.99999999999.secretsecretsecret";

    orderJoin(ticket);
    EXPECT_EQ(m_serverPort, 4321);
    EXPECT_EQ(m_core.context().locationId, 50001u);
    EXPECT_EQ(m_core.context().roomLocationId, 5u);

    // The join goes out on the new channel, answered by the seat list.
    connectServer();
    ASSERT_TRUE(clientSent("CmJoinGameCmd"));
    CmJoinGameCmdOp seats;
    uint32_t ids[4] = {kOwn, kRight, kFront, kLeft};
    std::copy(ids, ids + 4, seats.m_seats);
    seats.m_userId = kOwn;
    seats.m_chairId = 50001;
    seats.m_chatRoomId = 5;
    server(seats, m_lastJoinRequest);
    EXPECT_TRUE(m_table.has("showStartButton(1)"));
    EXPECT_EQ(m_core.context().chatRoomId, 5u);
    // The lobby hears of the seat in its own form: the first seat only.
    EXPECT_EQ(toLobby(), (std::vector<std::string>{"CmJoinGameCmdOp 7000"}));
    EXPECT_EQ(m_core.context().rivalOf(kFront), MjRival::Front);

    CmWaitVerifyRequest wait;
    wait.m_expireSec = 30;
    server(wait);
    EXPECT_TRUE(m_table.has("showFrame(1)"));
    EXPECT_TRUE(m_table.has("startTurnClock(30,1)"));
    m_core.request().confirmVerifyGame(nullptr, 10);
    CmVerifyInfo verified;
    verified.m_value = kOwn;
    server(verified);
    EXPECT_TRUE(m_core.context().verified);

    // After a break the join is sent again; the seat is still held.
    m_core.context().joinAnswered = false;
    m_sent.clear();
    m_core.handlers().onConnected();
    ASSERT_TRUE(clientSent("CmJoinGameCmd"));
    CmNeedReconnect held;
    held.value1 = 50001;
    held.value2 = 5;
    server(held, m_lastJoinRequest);
    EXPECT_TRUE(clientSent("CmReconnect"));
    EXPECT_EQ(toLobby(), (std::vector<std::string>{"CmNeedReconnect"}));
    CmReconnectOp back;
    back.m_currentState = 2;
    back.m_takeOverState = 1;
    server(back);
    EXPECT_TRUE(clientSent("CmRetrieveCurrMJSetInfo"));
    EXPECT_TRUE(m_table.has("setTakeOver(1,0)"));

    // The seat ticket never reaches the log.
    NzFoundation::CzLog::instance().setConsoleSink(nullptr);
    EXPECT_EQ(logged.find("secret"), std::string::npos);
}

TEST_F(MjHandlerTest, TakeOverRepliesSetAutomaticPlayByTheirCodes)
{
    struct Case {
        const char* name;
        bool before;
        std::function<void(MjHandlerTest&)> reply;
        bool after;
        bool changed;
    } cases[] = {
        {"request granted", false, [](MjHandlerTest& t) { CmRequestTakeOverOp c; c.m_result = 0; t.server(c); }, true, true},
        {"request refused turns it off", true, [](MjHandlerTest& t) { CmRequestTakeOverOp c; c.m_result = 1; t.server(c); }, false, true},
        {"released", true, [](MjHandlerTest& t) { CmReleaseTakeOverOp c; c.m_result = 2; t.server(c); }, false, true},
        {"still taken over", true, [](MjHandlerTest& t) { CmReleaseTakeOverOp c; c.m_result = 3; t.server(c); }, true, true},
        {"release result 0 changes nothing", true, [](MjHandlerTest& t) { CmReleaseTakeOverOp c; c.m_result = 0; t.server(c); }, true, false},
        {"release result 1 changes nothing", false, [](MjHandlerTest& t) { CmReleaseTakeOverOp c; c.m_result = 1; t.server(c); }, false, false},
        {"the server's own decision", false, [](MjHandlerTest& t) { CmObligateTakeOver c; t.server(c); }, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_table.calls.clear();
        m_core.context().takeOverActive = c.before;
        c.reply(*this);
        EXPECT_EQ(m_core.context().takeOverActive, c.after);
        EXPECT_EQ(!m_table.calls.empty(), c.changed);
    }
}

TEST_F(MjHandlerTest, ADrawUnderTakeOverOffersNothingAndAnEmptyWallDeclaresADrawnGame)
{
    connectServer();
    seatEveryone();
    m_core.context().takeOverActive = true;
    m_table.noneSuccess = true;
    CmDeliverOneCard draw;
    draw.m_card = 5;
    draw.m_timeOut = 20;
    server(draw);
    EXPECT_TRUE(m_table.has("handAddToHand(5)"));
    EXPECT_TRUE(m_table.has("wallTakeOne"));
    EXPECT_FALSE(m_core.context().myTurn);
    EXPECT_FALSE(m_table.has("startTurnClock(20,3)"));

    // In person, the last tile with no win and no kong gives the hand up at once.
    m_core.context().takeOverActive = false;
    server(draw);
    EXPECT_TRUE(m_core.context().myTurn);
    EXPECT_TRUE(m_table.has("startTurnClock(20,3)"));
    EXPECT_TRUE(clientSent("CmNoneSuccess"));
}

TEST_F(MjHandlerTest, ClaimsAreOfferedAsTheServerSaysAndAnotherDrawHidesThem)
{
    seatEveryone();
    struct Case {
        const char* name;
        uint16_t offer;
        const char* shown;
    } cases[] = {{"peng or kong", 2, "offerPengGang"}, {"peng", 1, "offerPeng"}, {"nothing", 0, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_table.calls.clear();
        CmChooseRuleFired offer;
        offer.m_card = 12;
        offer.m_timeOut = 8;
        offer.m_ruleType = c.offer;
        server(offer);
        EXPECT_EQ(m_table.has("offerPengGang"), c.shown && std::string(c.shown) == "offerPengGang");
        EXPECT_EQ(m_table.has("offerPeng"), c.shown && std::string(c.shown) == "offerPeng");
        EXPECT_TRUE(m_table.has("startTurnClock(8,4)")); // the claim clock runs for every offer
    }
    // The right-hand player draws: the offer is gone.
    CmDeliverOneCardToUser other;
    other.m_value = kRight;
    server(other);
    EXPECT_TRUE(m_table.has("rivalDeliverOne(1)"));
    EXPECT_FALSE(m_core.context().myTurn);
    // A discard by a user outside the table changes no rival.
    m_table.calls.clear();
    CmPlayOneCardOp stranger;
    stranger.m_card = 3;
    stranger.m_userId = 99;
    server(stranger);
    EXPECT_EQ(m_core.context().lastDiscarderId, 99u);
    EXPECT_FALSE(m_table.has("setLastDiscarder(1)"));
    EXPECT_TRUE(m_table.has("hideClaimDialogs"));
}

TEST_F(MjHandlerTest, TheDealerWhoKeepsTheDealIsOfferedNothing)
{
    seatEveryone();
    CmMJDoubleWeightBegin begin;
    begin.m_hostId = kOwn;
    begin.m_windCode = 5;
    begin.m_timeOutSec = 26;
    server(begin);
    EXPECT_TRUE(m_table.has("offerZuoZhuang"));
    EXPECT_TRUE(m_table.has("startTurnClock(20,2)")); // six seconds short of the time-out
    m_table.calls.clear();
    server(begin); // the same wind code: the dealer keeps the deal
    EXPECT_FALSE(m_table.has("offerZuoZhuang"));
    EXPECT_TRUE(m_table.has("hideDoubleWeight"));
    EXPECT_TRUE(m_table.has("hideTurnClock"));
    EXPECT_EQ(m_core.context().handNumber, 2u);
    // A hand start is reported to the lobby each time.
    EXPECT_EQ(toLobby(), (std::vector<std::string>{"CmThrownMsg 3028", "CmThrownMsg 3028"}));

    // Another player's choice: its voice and effect; an unknown choice only the sitting voice.
    m_table.calls.clear();
    CmMJDoubleWeightOp pull;
    pull.m_playerId = kLeft;
    pull.m_doubleWeightType = 1;
    server(pull);
    EXPECT_TRUE(m_table.has("speakCard(63,3)"));
    EXPECT_TRUE(m_table.has("playLaZhuangEffect"));
    m_table.calls.clear();
    pull.m_doubleWeightType = 7;
    server(pull);
    EXPECT_EQ(m_table.calls, (std::vector<std::string>{"speakCard(62,3)"}));

    // A time-out below six seconds leaves the doubling clock no time, not a wrapped one.
    m_table.calls.clear();
    begin.m_timeOutSec = 5;
    server(begin);
    EXPECT_TRUE(m_table.has("startTurnClock(0,2)"));
}

// The dealer is offered the sit unless the hand before had the same wind
// code: the rows run in order on one client, the first on a fresh one.
TEST_F(MjHandlerTest, TheDealerIsOfferedTheSitUnlessTheLastHandHadHisWindCode)
{
    seatEveryone();
    struct Row {
        const char* name;
        int restoredWindCode; // a snapshot of the hand before; -1: none
        bool offered;
    } rows[] = {
        {"the first hand, East dealing in the East round", -1, true},
        {"after a restored hand with the same code", 0, false},
        {"after a restored hand with another code", 3, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.restoredWindCode >= 0) {
            CmRetrieveShowResultMJSetInfoOp snapshot;
            snapshot.m_header.m_hostId = kOwn;
            uint32_t ids[4] = {kOwn, kRight, kFront, kLeft};
            std::copy(ids, ids + 4, snapshot.m_header.m_seatUserIds);
            snapshot.m_header.m_windCode = static_cast<uint16_t>(row.restoredWindCode);
            snapshot.m_header.m_handNumber = 4;
            server(snapshot);
        }
        m_table.calls.clear();
        CmMJDoubleWeightBegin begin;
        begin.m_hostId = kOwn;
        begin.m_windCode = 0;
        begin.m_timeOutSec = 26;
        server(begin);
        EXPECT_EQ(m_table.has("offerZuoZhuang"), row.offered);
        EXPECT_EQ(m_table.has("hideDoubleWeight"), !row.offered);
    }
}

// What the doubling start offers and whether its clock stays: the rows run in
// order on one client, so "the same wind" is the row before's.
TEST_F(MjHandlerTest, TheDoublingStartOffersAChoiceOrHidesItsClock)
{
    seatEveryone();
    struct Row {
        const char* name;
        uint32_t dealer;
        uint16_t wind;
        bool matchRoom;
        const char* offer; // null: none
    } rows[] = {
        {"another player deals", kRight, 0, false, "offerLaZhuang"},
        {"the player deals with a new wind", kOwn, 1, false, "offerZuoZhuang"},
        {"the player keeps the deal in the same wind", kOwn, 1, false, nullptr},
        {"another player keeps the deal in the same wind", kRight, 1, false, "offerLaZhuang"},
        {"another player deals in a match room", kRight, 2, true, nullptr},
        {"the player deals with a new wind in a match room", kOwn, 3, true, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_core.context().roomLocationId = row.matchRoom ? 320 : 5;
        m_table.calls.clear();
        CmMJDoubleWeightBegin begin;
        begin.m_hostId = row.dealer;
        begin.m_windCode = row.wind;
        begin.m_timeOutSec = 26;
        server(begin);
        for (const char* offer : {"offerLaZhuang", "offerZuoZhuang"})
            EXPECT_EQ(m_table.has(offer), row.offer && std::string(row.offer) == offer) << offer;
        // Nothing to press: neither the dialog nor the clock shows.
        EXPECT_EQ(m_table.has("hideDoubleWeight"), row.offer == nullptr);
        EXPECT_EQ(m_table.has("hideTurnClock"), row.offer == nullptr);
    }
}

// The server lost the table (it restarted) and seats the returning player
// anew: the lost hand leaves the table, and the new table's first hand is
// not taken for the same wind as the lost one.
TEST_F(MjHandlerTest, ANewJoinClearsTheLostHandAndItsWind)
{
    orderJoin("");
    connectServer();
    CmJoinGameCmdOp seats;
    uint32_t ids[4] = {kOwn, kRight, kFront, kLeft};
    std::copy(ids, ids + 4, seats.m_seats);
    seats.m_userId = kOwn;
    seats.m_chairId = 50001;
    auto seated = [&] {
        ASSERT_TRUE(clientSent("CmJoinGameCmd"));
        server(seats, m_lastJoinRequest);
    };
    seated();

    // A hand runs with the player dealing in the East round.
    CmBeginGameProcess go;
    server(go);
    CmMJDoubleWeightBegin begin;
    begin.m_hostId = kOwn;
    begin.m_windCode = 0;
    begin.m_timeOutSec = 26;
    server(begin);
    ASSERT_TRUE(m_table.has("offerZuoZhuang"));
    CmMJDoubleWeightEnd end;
    server(end);
    ASSERT_TRUE(m_core.context().gameInProgress);

    // The link breaks, the server comes back without the table and seats him afresh.
    m_core.context().joinAnswered = false;
    m_sent.clear();
    m_table.calls.clear();
    m_core.handlers().onConnected();
    seated();
    EXPECT_TRUE(m_table.has("reset")) << "tiles and discards";
    EXPECT_TRUE(m_table.has("resetWhenOneQuit")) << "markers and clock";
    EXPECT_TRUE(m_table.has("hideDoubleWeight"));
    EXPECT_FALSE(m_core.context().gameInProgress);

    // The new table's first hand, again East dealing in the East round.
    m_table.calls.clear();
    server(go);
    server(begin);
    EXPECT_TRUE(m_table.has("offerZuoZhuang"));
    EXPECT_FALSE(m_table.has("hideTurnClock"));
}

TEST_F(MjHandlerTest, ClocksBelowTheirMarginGetNoTime)
{
    struct Case {
        uint16_t timeout;
        uint8_t type;
        uint16_t seconds;
    } cases[] = {{26, 2, 20}, {6, 2, 0}, {5, 2, 0}, {0, 2, 0}, {20, 3, 18}, {2, 3, 0}, {8, 4, 7}, {1, 4, 0}, {30, 1, 30}};
    for (const Case& c : cases)
        EXPECT_EQ(CuMJHandlers::clockSeconds(c.timeout, c.type), c.seconds) << c.timeout << " type " << int(c.type);
}

TEST_F(MjHandlerTest, OnlyCodesTheLobbyActsOnAreForwarded)
{
    struct Case {
        uint32_t code;
        bool forwarded;
    } cases[] = {{3090, false}, {3020, true}, {3021, true}, {1234, false}, {3017, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        CmThrownMsg notice;
        notice.m_msgId = c.code;
        server(notice);
        auto sent = toLobby();
        EXPECT_EQ(!sent.empty(), c.forwarded);
    }
}

TEST_F(MjHandlerTest, ABrokenConnectionAsksThePlayerWhileTheDialogIsEnabled)
{
    m_core.context().reconnectDialogEnabled = false;
    EXPECT_TRUE(m_core.onClosed());
    EXPECT_FALSE(m_table.has("askReconnect"));
    m_core.context().reconnectDialogEnabled = true;
    m_core.context().joinAnswered = true;
    EXPECT_TRUE(m_core.onClosed());
    EXPECT_FALSE(m_core.context().joinAnswered);
    EXPECT_TRUE(toLobby().empty()) << "a reconnect tells the lobby nothing";
    EXPECT_FALSE(m_table.has("pause 300"));

    // 退出 tells the lobby that the player quits, waits a moment, then
    // closes the frame (which may still ask him during a hand).
    m_table.reconnectAnswer = false;
    m_core.context().gameInProgress = true;
    m_table.calls.clear();
    EXPECT_FALSE(m_core.onClosed());
    EXPECT_EQ(m_table.calls, (std::vector<std::string>{"askReconnect", "pause 300", "closeFrame"}));
    EXPECT_EQ(m_toldAtQuitPause, (std::vector<std::string>{"CmQuitGame"})) << "the lobby is told before the close";
    EXPECT_TRUE(toLobby().empty()) << "told once";
}

// A broken link asks the player only while he holds a seat or his join is on
// its way; off every seat (unseated by the server, or his join refused) the
// client asks nothing and joins nothing on the next connect, until the
// lobby's next seat.
TEST_F(MjHandlerTest, OffEverySeatABrokenLinkAsksNothingUntilTheNextSeat)
{
    orderJoin("");
    connectServer();
    CmJoinGameCmdOp seats;
    uint32_t ids[4] = {kOwn, kRight, kFront, kLeft};
    std::copy(ids, ids + 4, seats.m_seats);
    seats.m_userId = kOwn;
    seats.m_chairId = 50001;
    ASSERT_TRUE(clientSent("CmJoinGameCmd"));
    server(seats, m_lastJoinRequest);

    CmUserLeaveThisTable unseated;
    unseated.m_userId = kOwn;
    unseated.m_chairId = 50001;
    unseated.m_leaveReason = 4;
    CmThrownMsg refused;
    refused.m_msgId = 3011;
    struct Row {
        const char* name;
        std::function<void()> before;
        bool asks;
    } rows[] = {
        {"seated", [] {}, true},
        {"unseated by the server", [&] { server(unseated); }, false},
        {"the next seat's join on its way", [&] {
             CmJoinGameCmd order;
             order.m_nChairId = 50002;
             order.m_index = 2;
             lobby(order);
         }, true},
        {"that join refused", [&] { server(refused, m_lastJoinRequest); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.before();
        m_core.context().joinAnswered = false;
        m_table.calls.clear();
        m_table.reconnectAnswer = true;
        EXPECT_TRUE(m_core.onClosed());
        EXPECT_EQ(m_table.has("askReconnect"), row.asks);
        // The thread connects again: only a seat to hold is joined (the
        // join leaves before onConnected returns).
        const size_t joins = joinsReceived();
        reconnectServer();
        EXPECT_EQ(joinsReceived() - joins, row.asks ? 1u : 0u);
    }
}

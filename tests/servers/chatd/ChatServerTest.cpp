// chatd on loopback: a server runs in-process on its own thread and the tests
// talk to it as chat panes do.
#include "ChatTestClient.h"
#include "LobbyTreeFiles.h"

#include "servers/chatd/ChatServer.h"

#include "foundation/commands/CommonCommands.h"

#include <gtest/gtest.h>

#include <ctime>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using chatd::ChatConfig;
using chatd::ChatServer;
using NzFoundation::CzString;

namespace {

// tableId counts only when table is true. Room 55 and table 55 of room 0 are therefore two
// different places, though the number is the same.
struct Place {
    bool table = false;
    uint32_t roomId = 0;
    uint32_t tableId = 0;
};
Place room(uint32_t id) { return Place{false, id, 0}; }
Place table(uint32_t roomId, uint32_t tableId) { return Place{true, roomId, tableId}; }

// Does not itself wait for an answer. A test in which another client acts next needs
// enterAndSettle, because the order between two connections is not fixed by the order of the
// calls.
void enter(ChatTestClient& client, Place place)
{
    if (place.table)
        client.enterTable(place.roomId, place.tableId);
    else
        client.enterRoom(place.roomId);
}

// Gives null for a missing command as well as for one of another type, so a single check against
// nullptr covers both. The result points into the command, so the caller has to keep the
// CzCommandPtr in a variable while using it.
const CmChat* asLine(const NzMessaging::CzCommandPtr& command)
{
    return dynamic_cast<const CmChat*>(command.get());
}

// Holds one server and the thread that runs it, new for each test. A test calls startServer before
// connect, since connect asks m_server for the port.
class ChatServerTest : public ::testing::Test {
protected:
    // Runs once, ahead of the first test of the suite, so the command types are registered before
    // any server or client exists.
    static void SetUpTestSuite() { registerCommonCommands(); }

    void startServer(ChatConfig config = {}, std::optional<servers::TicketKey> key = std::nullopt,
                     const std::string& locations = {})
    {
        // Port 0 lets the system choose a free port, which connect reads back from the server.
        // This and quiet overwrite whatever the caller's config says; its other settings are kept.
        config.port = 0;
        config.quiet = true;
        m_server = std::make_unique<ChatServer>(config, std::move(key));
        // The location tree is handed over before the server's thread starts, so no other thread
        // uses the server at that time.
        if (!locations.empty()) {
            ASSERT_TRUE(m_server->useLocations(locations));
        }
        // Listening is done on the test's thread rather than inside run, so the port is already
        // open when this function returns and a client may connect even if the new thread has not
        // been scheduled yet.
        ASSERT_TRUE(m_server->listen());
        m_thread = std::thread([this] { m_server->run(); });
    }

    void TearDown() override
    {
        // A test that started no server has nothing to stop. The order matters: stop comes first
        // because join waits for run to return, and the join has to happen before the members are
        // destroyed, since the thread uses m_server and a std::thread destroyed while joinable
        // terminates the program.
        if (m_server) {
            m_server->stop();
            m_thread.join();
        }
    }

    std::unique_ptr<ChatTestClient> connect(uint32_t userId, CzString name)
    {
        auto client = std::make_unique<ChatTestClient>(m_server->port(), userId, std::move(name));
        // EXPECT and not ASSERT, because the ASSERT macros of googletest return without a value
        // and do not compile in a function that returns one. The client is handed back even when
        // the connection failed.
        EXPECT_TRUE(client->connect());
        return client;
    }

    // Enters and waits for the echo of a line, so that the server has taken
    // the entry before anything the test does next.
    static void enterAndSettle(ChatTestClient& client, Place place)
    {
        enter(client, place);
        // This line also reaches whoever is already in the place. When two clients settle in the
        // same one, the first still has the second's ready to take before it can rely on next().
        CzString ready(u"ready");
        client.say(ready);
        ASSERT_TRUE(client.waitForLine(ready));
    }

    std::unique_ptr<ChatServer> m_server;
    std::thread m_thread;
};

// The listener's first answer decides each row. After the speaker's text the listener says a
// marker, which is echoed to it: if the text was delivered it arrives ahead of the marker, and if
// not the marker comes first. Non-delivery is thus proved without waiting for a timeout.
TEST_F(ChatServerTest, LineReachesTheMembersOfItsRoomOrTableOnly)
{
    startServer();
    struct Row {
        const char* name;
        Place speaker;
        Place listener;
        bool delivered;
    };
    const Row rows[] = {
        {"same room", room(7), room(7), true},
        {"another room", room(7), room(8), false},
        {"same table", table(0, 55), table(0, 55), true},
        {"another table", table(0, 55), table(0, 56), false},
        {"same table id in another room", table(1, 55), table(2, 55), false},
        {"a room and a table of the same id", room(55), table(0, 55), false},
    };
    // The counter runs on across the rows, so no user id is used twice: the first row takes 101
    // and 102, the sixth 111 and 112.
    uint32_t userId = 100;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto speaker = connect(++userId, CzString(u"说话人"));
        auto listener = connect(++userId, CzString(u"听众"));
        enterAndSettle(*speaker, row.speaker);
        enterAndSettle(*listener, row.listener);

        // Markup and quotes pass through untouched: escaping is the pane's job.
        CzString text(u"你好 <b>x</b> & ' \"");
        speaker->say(text);
        // The speaker's echo shows that the server has handled the text. Only then may the marker
        // be sent; otherwise it could overtake the text, which comes over another connection.
        ASSERT_TRUE(speaker->waitForLine(text));
        CzString marker(u"marker");
        listener->say(marker);

        auto first = listener->next();
        ASSERT_NE(asLine(first), nullptr);
        if (row.delivered) {
            EXPECT_EQ(asLine(first)->m_text, text);
            EXPECT_EQ(asLine(first)->m_name, speaker->name());
            // The words of a line are the user id, the room id and the table id, in that order.
            // For a room row the table word must be 0, as room() leaves it.
            EXPECT_EQ(asLine(first)->m_words[0], speaker->userId());
            EXPECT_EQ(asLine(first)->m_words[1], row.speaker.roomId);
            EXPECT_EQ(asLine(first)->m_words[2], row.speaker.tableId);
            EXPECT_TRUE(listener->waitForLine(marker));
        } else {
            EXPECT_EQ(asLine(first)->m_text, marker);
        }
    }
}

// The speaker forges parts of its own line, and the listener must still see user 11, room 3 and
// the name of the connection. In the last row the line claims room 99 and is delivered in room 3
// all the same. Only the text and m_tail are taken from the line as sent.
TEST_F(ChatServerTest, RelayedLineCarriesTheIdentityOfItsConnection)
{
    startServer();
    auto speaker = connect(11, CzString(u"甲"));
    auto listener = connect(12, CzString(u"乙"));
    enterAndSettle(*speaker, room(3));
    enterAndSettle(*listener, room(3));

    struct Row {
        const char* name;
        uint32_t headerUserId;
        uint32_t userWord;
        const char16_t* claimedName;
        uint32_t roomWord;
    };
    const Row rows[] = {
        {"frame header of another user", 12, 11, u"甲", 3},
        {"user word of another user", 11, 12, u"甲", 3},
        {"another name", 11, 11, u"乙", 3},
        {"all of them, and another room", 12, 12, u"乙", 99},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CmChat line;
        line.m_words[0] = row.userWord;
        line.m_words[1] = row.roomWord;
        line.m_name = CzString(row.claimedName);
        // The row's name serves as the text, so every row waits for a different line and cannot be
        // satisfied by one from an earlier row.
        line.m_text = CzString(row.name);
        line.m_tail = 42;
        // The second argument is the user id for the frame header, which is separate from the user
        // word inside the line; the rows forge them independently.
        ASSERT_EQ(speaker->send(line, row.headerUserId), 0);

        ASSERT_TRUE(speaker->waitForLine(line.m_text));
        auto got = listener->next();
        ASSERT_NE(asLine(got), nullptr);
        EXPECT_EQ(asLine(got)->m_text, line.m_text);
        EXPECT_EQ(asLine(got)->m_words[0], 11u);
        EXPECT_EQ(asLine(got)->m_words[1], 3u);
        EXPECT_EQ(asLine(got)->m_name, CzString(u"甲"));
        EXPECT_EQ(asLine(got)->m_tail, 42u);
    }
}

TEST_F(ChatServerTest, MemberOfRoomAndTableSpeaksWhereTheLineSays)
{
    startServer();
    auto both = connect(21, CzString(u"both"));
    auto inRoom = connect(22, CzString(u"room"));
    auto atTable = connect(23, CzString(u"table"));
    // The client with both memberships settles first, so its ready lines have gone round before
    // the other two enter. Those two do not hear each other, which leaves nothing waiting for them
    // when the rows begin with next().
    enterAndSettle(*both, room(4));
    enterAndSettle(*both, table(4, 9));
    enterAndSettle(*inRoom, room(4));
    enterAndSettle(*atTable, table(4, 9));
    ASSERT_TRUE(both->waitForLine(CzString(u"ready")));

    struct Row {
        const char* name;
        uint32_t tableWord;
        bool roomHears;
    };
    const Row rows[] = {{"line naming the table", 9, false}, {"line naming no table", 0, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Setting the client's tableId changes only what its next line names; both memberships
        // stay. With 9 the line belongs to the table, with 0 to the room.
        both->tableId = row.tableWord;
        CzString text(row.name);
        both->say(text);
        ASSERT_TRUE(both->waitForLine(text));
        CzString marker(u"marker");
        inRoom->say(marker);
        atTable->say(marker);
        auto roomFirst = inRoom->next();
        auto tableFirst = atTable->next();
        ASSERT_NE(asLine(roomFirst), nullptr);
        ASSERT_NE(asLine(tableFirst), nullptr);
        // Exactly one of the two hears the text. The other finds its own marker first, as in the
        // test of rooms and tables above.
        EXPECT_EQ(asLine(roomFirst)->m_text, row.roomHears ? text : marker);
        EXPECT_EQ(asLine(tableFirst)->m_text, row.roomHears ? marker : text);
        // The one that heard the text has its marker still to come. It is taken here, or the next
        // row would read it as its first answer.
        if (row.roomHears)
            EXPECT_TRUE(inRoom->waitForLine(marker));
        else
            EXPECT_TRUE(atTable->waitForLine(marker));
    }
}

TEST_F(ChatServerTest, ExitStopsTheLines)
{
    startServer();
    struct Row {
        const char* name;
        Place place;
    };
    const Row rows[] = {{"room", room(5)}, {"table", table(0, 5)}};
    uint32_t userId = 300;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto leaver = connect(++userId, CzString(u"leaver"));
        auto stayer = connect(++userId, CzString(u"stayer"));
        enterAndSettle(*leaver, row.place);
        enterAndSettle(*stayer, row.place);
        // The stayer entered second, so its ready went to the leaver too. It has to be taken here
        // for the refusal to be the next thing the leaver receives.
        ASSERT_TRUE(leaver->waitForLine(CzString(u"ready")));

        if (row.place.table)
            leaver->exitTable(row.place.roomId, row.place.tableId);
        else
            leaver->exitRoom(row.place.roomId);
        // Taken in order after the exit: refused, nothing entered any more.
        leaver->say(CzString(u"after exit"));
        auto refusal = leaver->next();
        auto* error = dynamic_cast<const CmChatError*>(refusal.get());
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->m_code, ChatServer::kErrorNotEntered);

        CzString hello(u"hello");
        stayer->say(hello);
        ASSERT_TRUE(stayer->waitForLine(hello));
        // This line is refused as well. If the leaver were still a member, the stayer's hello
        // would lie ahead of that refusal, and the cast below would give null.
        leaver->say(CzString(u"marker"));
        auto next = leaver->next();
        EXPECT_NE(dynamic_cast<const CmChatError*>(next.get()), nullptr) << "the leaver still hears the room";
    }
}

// A member that drops its connection without an exit must not hinder the others. The same user id
// then comes back on a new connection and has to enter again before it can speak at the table.
TEST_F(ChatServerTest, LostConnectionLeavesAndReconnectEntersAgain)
{
    startServer();
    auto leaver = connect(41, CzString(u"走"));
    auto stayer = connect(42, CzString(u"留"));
    enterAndSettle(*leaver, table(0, 77));
    enterAndSettle(*stayer, table(0, 77));
    leaver->disconnect();

    // Lines to a table whose other member vanished still go round.
    for (const char16_t* text : {u"one", u"two"}) {
        stayer->say(CzString(text));
        ASSERT_TRUE(stayer->waitForLine(CzString(text)));
    }

    auto back = connect(41, CzString(u"走"));
    enterAndSettle(*back, table(0, 77));
    // Takes the returned client's ready, so that the next line the stayer receives is the text.
    ASSERT_TRUE(stayer->waitForLine(CzString(u"ready")));
    CzString text(u"我回来了");
    back->say(text);
    auto got = stayer->next();
    ASSERT_NE(asLine(got), nullptr);
    EXPECT_EQ(asLine(got)->m_text, text);
    EXPECT_EQ(asLine(got)->m_words[0], 41u);
}

TEST_F(ChatServerTest, BadInputIsRefused)
{
    startServer();
    // ChatError means a refusal with the given code, Closed that the server ends the connection,
    // Ignored that no answer comes at all, and Relayed that the line goes round. code is read only
    // for ChatError, relayedText only for Relayed.
    enum class Outcome { ChatError, Closed, Ignored, Relayed };
    struct Row {
        const char* name;
        const char16_t* clientName;
        bool enterFirst;
        std::function<void(ChatTestClient&)> act;
        Outcome outcome;
        uint32_t code;
        std::u16string relayedText = {}; // what a relayed line must carry
    };
    // The default config allows 200 characters of text. The pair sits on both sides of that limit:
    // 200 is relayed whole, 201 is refused and not cut.
    const std::u16string atCap(200, u'长');
    const std::u16string overCap(201, u'长');
    const Row rows[] = {
        {"line before entering", u"a", false, [](ChatTestClient& c) { c.say(CzString(u"hi")); }, Outcome::ChatError,
         ChatServer::kErrorNotEntered},
        {"line after entering room 0", u"a", false,
         [](ChatTestClient& c) {
             // Room 0 does not count as a place, so the client is still outside after this and
             // gets the same refusal as one that never tried to enter.
             c.enterRoom(0);
             c.say(CzString(u"hi"));
         },
         Outcome::ChatError, ChatServer::kErrorNotEntered},
        {"text over the cap", u"a", true, [&](ChatTestClient& c) { c.say(CzString(overCap)); }, Outcome::ChatError,
         ChatServer::kErrorTooLong},
        {"text at the cap", u"a", true, [&](ChatTestClient& c) { c.say(CzString(atCap)); }, Outcome::Relayed, 0,
         atCap},
        {"name over the cap is cut", u"12345678901234567890123456789012345", true,
         [](ChatTestClient& c) { c.say(CzString(u"hi")); }, Outcome::Relayed, 0, u"hi"},
        {"name cut before a surrogate pair", u"1234567890123456789012345678901\U0001F600", true,
         [](ChatTestClient& c) { c.say(CzString(u"hi")); }, Outcome::Relayed, 0, u"hi"},
        {"empty line", u"a", true, [](ChatTestClient& c) { c.say(CzString(u"")); }, Outcome::Ignored, 0},
        {"command of another service", u"a", true,
         [](ChatTestClient& c) {
             // A command that has nothing to do with chat is dropped without an answer, and the
             // connection stays open.
             CmQuitGame quit;
             c.send(quit);
         },
         Outcome::Ignored, 0},
        {"exit of a room not entered", u"a", true, [](ChatTestClient& c) { c.exitRoom(999); }, Outcome::Ignored, 0},
        {"one refusal too many", u"a", true,
         [](ChatTestClient& c) {
             NzMessaging::CzMessage message;
             message.userId = c.userId();
             CmChatExitRoom exit;
             exit.m_value = 999;
             // The <= makes this kMaxRefusals + 1 exits in one message. A single exit of a room
             // not entered gets no answer, as the row before shows, but it is counted, and the one
             // beyond the limit closes the connection.
             for (uint32_t i = 0; i <= ChatServer::kMaxRefusals; ++i)
                 message.setCommand(exit);
             c.sendMessage(message);
         },
         Outcome::Closed, 0},
        {"garbage bytes", u"a", true, [](ChatTestClient& c) { c.sendRaw({0x00, 0x13, 0x37, 0xFF, 0xFF, 0xFF, 0xFF}); },
         Outcome::Closed, 0},
        {"frame announcing more than 4 MiB", u"a", true,
         [](ChatTestClient& c) { c.sendRaw({0xAB, 0x01, 0xFF, 0xFF, 0xFF, 0x7F, 0x01, 0x00}); }, Outcome::Closed, 0},
        {"frame announcing 4 MiB less one (chat lines are small)", u"a", true,
         [](ChatTestClient& c) {
             std::vector<uint8_t> start = {0xAB, 0x01, 0xFF, 0xFF, 0x3F, 0x00};
             // Only 64 KiB follow the start, far less than the frame announces. The server has to
             // close without waiting for the rest, which never comes.
             start.resize(start.size() + 64 * 1024, 0);
             c.sendRaw(start);
         },
         Outcome::Closed, 0},
        {"first frame without a user id", u"a", false,
         [](ChatTestClient& c) {
             CmChatEnterRoom enter;
             enter.m_value = 6;
             // The 0 replaces the client's own id in the frame header. The entry itself is well
             // formed, so the missing user id is what closes the connection.
             c.send(enter, 0);
         },
         Outcome::Closed, 0},
    };
    uint32_t userId = 500;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto client = connect(++userId, CzString(row.clientName));
        if (row.enterFirst)
            enter(*client, room(6));
        // The entry above needs no settling, since it and the act travel over one connection and
        // are taken in order.
        row.act(*client);
        switch (row.outcome) {
        case Outcome::ChatError: {
            auto got = client->next();
            auto* error = dynamic_cast<const CmChatError*>(got.get());
            ASSERT_NE(error, nullptr);
            EXPECT_EQ(error->m_code, row.code);
            break;
        }
        case Outcome::Closed:
            EXPECT_TRUE(client->waitClosed());
            // Leaves the loop body at once, because the check after the switch needs a connection
            // that is still open.
            continue;
        case Outcome::Relayed: {
            auto got = client->next();
            ASSERT_NE(asLine(got), nullptr);
            EXPECT_EQ(asLine(got)->m_text.text(), row.relayedText);
            const std::u16string& name = asLine(got)->m_name.text();
            // A name may come back shortened but not altered. The 35-character name must end up as
            // a prefix of at most 32. The other long one has 31 digits and then a surrogate pair,
            // 33 units in all, so a plain cut at 32 would keep only the first half of the pair.
            EXPECT_EQ(name, client->name().text().substr(0, name.size()));
            EXPECT_LE(name.size(), 32u);
            EXPECT_FALSE(!name.empty() && name.back() >= 0xD800 && name.back() <= 0xDBFF) << "half a surrogate pair";
            break;
        }
        case Outcome::Ignored: {
            // There is no answer to wait for, so a marker is said and must be the first thing that
            // comes back.
            CzString marker(u"marker");
            client->say(marker);
            auto got = client->next();
            ASSERT_NE(asLine(got), nullptr);
            EXPECT_EQ(asLine(got)->m_text, marker);
            break;
        }
        }
        // Refused input leaves the connection open and usable.
        enter(*client, room(6));
        CzString after(u"after");
        client->say(after);
        EXPECT_TRUE(client->waitForLine(after));
    }
}

TEST_F(ChatServerTest, ManyLinesInOneFrameAreCutToTheBudget)
{
    ChatConfig config;
    // With a burst of 3 and one more line per second, the 20 lines sent at once cannot all pass.
    config.lineBurst = 3;
    config.linesPerSecond = 1;
    startServer(config);
    auto speaker = connect(61, CzString(u"话多"));
    enter(*speaker, room(9));

    constexpr int kLines = 20;
    NzMessaging::CzMessage message;
    message.userId = 61;
    CmChat line;
    line.m_name = speaker->name();
    line.m_words[1] = 9;
    // Each setCommand adds a further command to the same message, so a single frame carries all 20
    // lines.
    for (int i = 0; i < kLines; ++i) {
        line.m_text = CzString(std::to_string(i).c_str());
        message.setCommand(line);
    }
    ASSERT_EQ(speaker->sendMessage(message), 0);

    int relayed = 0;
    int refused = 0;
    // Every line has to be answered, either relayed or refused as too fast. If an answer is
    // missing, the ASSERT ends the test instead of letting the loop go on.
    while (relayed + refused < kLines) {
        auto got = speaker->next();
        ASSERT_NE(got, nullptr);
        if (asLine(got))
            ++relayed;
        else if (auto* error = dynamic_cast<const CmChatError*>(got.get()); error && error->m_code == ChatServer::kErrorTooFast)
            ++refused;
    }
    // A lower bound and not an exact count, because the budget may grow a little while the frame
    // is being handled.
    EXPECT_GE(relayed, 3);
    EXPECT_GT(refused, 0);
}

}

namespace {

// Built from fixed bytes, so each call gives the same key and the tickets signed in a test match
// the key its server was started with.
servers::TicketKey chatKey()
{
    uint8_t bytes[servers::TicketKey::kSize];
    for (size_t i = 0; i < sizeof bytes; ++i)
        bytes[i] = static_cast<uint8_t>(200 - i);
    return servers::TicketKey::fromBytes(bytes);
}

// Ticket expiry is counted in seconds of the system clock; 600 ahead is far longer than a test
// takes.
uint64_t inTenMinutes()
{
    return static_cast<uint64_t>(std::time(nullptr)) + 600;
}

// A line said after entering comes back when the entry was admitted, and
// the refusal of the ticket when it was not.
void expectAdmitted(ChatTestClient& pane, bool admitted)
{
    CzString hello(u"你好");
    pane.say(hello);
    if (admitted) {
        EXPECT_TRUE(pane.waitForLine(hello));
        return;
    }
    // A refused entry is answered before the line said after it, so the first answer must be the
    // one about the ticket, not the one about speaking without having entered.
    NzMessaging::CzCommandPtr first = pane.next();
    auto* error = dynamic_cast<const CmChatError*>(first.get());
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->m_code, ChatServer::kErrorNoTicket);
}

// Builds the command by hand to put the ticket in, always with room 0. It also sets the pane's
// tableId, so that what the pane says next names this table. It does not wait, so the caller finds
// out through a later line whether the entry was admitted.
void enterTable(ChatTestClient& pane, uint32_t tableId, const std::string& ticket)
{
    CmChatEnterTable enter;
    enter.m_first = 0;
    enter.m_second = tableId;
    enter.m_ticket = CzString(ticket.c_str());
    pane.send(enter);
    pane.tableId = tableId;
}

// With the shared key, a pane enters only the table its own seat ticket names.
TEST_F(ChatServerTest, EnteringTakesTheUsersTicketForThatTable)
{
    const servers::TicketKey key = chatKey();
    startServer({}, key);

    const uint64_t later = inTenMinutes();
    const uint64_t past = static_cast<uint64_t>(std::time(nullptr)) - 10;
    uint8_t otherBytes[servers::TicketKey::kSize] = {};
    const servers::TicketKey otherKey = servers::TicketKey::fromBytes(otherBytes);
    // All rows enter table 7 as user 71. A ticket holds the user id, the chair id and the expiry,
    // and without a location tree the chair id is table x 10000 + seat: 70002 is seat 2 of table
    // 7, while 80002 belongs to table 8.
    struct Row {
        const char* name;
        std::string ticket;
        bool admitted;
    } rows[] = {
        {"own ticket for the table", key.sign({71, 7 * 10000 + 2, later}), true},
        {"no ticket", "", false},
        {"another user's ticket", key.sign({72, 7 * 10000 + 1, later}), false},
        {"a ticket for another table", key.sign({71, 8 * 10000 + 2, later}), false},
        {"an expired ticket", key.sign({71, 7 * 10000 + 2, past}), false},
        {"a ticket signed with another key", otherKey.sign({71, 7 * 10000 + 2, later}), false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A new connection for each row, so the admission of the first row cannot help the ones
        // after it.
        auto pane = connect(71, CzString(u"甲"));
        enterTable(*pane, 7, r.ticket);
        expectAdmitted(*pane, r.admitted);
    }
}

// The others see the nickname the lobby signed into the speaker's ticket,
// whatever name the line claims.
TEST_F(ChatServerTest, RelayedNameIsTheOneTheTicketNames)
{
    const servers::TicketKey key = chatKey();
    startServer({}, key);
    auto listener = connect(104, CzString(u"听众"));
    enterTable(*listener, 7, key.issue(104, "听众", 7 * 10000 + 1, inTenMinutes()));
    // Settled by hand, because enterAndSettle has no way to pass a ticket.
    CzString ready(u"ready");
    listener->say(ready);
    ASSERT_TRUE(listener->waitForLine(ready));

    struct Row {
        const char* name;
        uint32_t userId;
        std::string nickname; // in the ticket
        const char16_t* claimed;
        const char16_t* relayed;
    };
    // Each speaker connects under the claimed name, and the listener must see the relayed one.
    // Without a nickname in the ticket the name is made from the user id, so 106 becomes 玩家106;
    // one of 40 letters is cut to the cap.
    const Row rows[] = {
        {"a Latin nickname", 103, "Bob", u"Alice", u"Bob"},
        {"a Chinese nickname with dots", 105, "小.明", u"Alice", u"小.明"},
        {"no nickname in the ticket", 106, "", u"Alice", u"玩家106"},
        {"a nickname over the cap is cut", 107, std::string(40, 'n'), u"n", u"nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto speaker = connect(r.userId, CzString(r.claimed));
        enterTable(*speaker, 7, key.issue(r.userId, r.nickname, 7 * 10000 + 2, inTenMinutes()));
        // The speakers say no ready, so the row's text is the next line the listener gets.
        CzString text(r.name);
        speaker->say(text);
        ASSERT_TRUE(speaker->waitForLine(text));
        auto got = listener->next();
        ASSERT_NE(asLine(got), nullptr);
        EXPECT_EQ(asLine(got)->m_text, text);
        EXPECT_EQ(asLine(got)->m_words[0], r.userId);
        EXPECT_EQ(asLine(got)->m_name, CzString(r.relayed));
    }
}

}

namespace {

// Tables of the lobby's location tree are named as gamed names them: a seat
// ticket admits the chat of its chair's table, not another table's, and the
// lobby's room ticket admits the room.
TEST_F(ChatServerTest, TablesOfTheLocationTreeAdmitTheirSeatedPlayers)
{
    testsupport::TempFolder dir("chatd");
    const servers::TicketKey key = chatKey();
    startServer({}, key, testsupport::writeLobbyTree(dir));
    // The room's ticket carries 1001 x 10000 = 10010000, the very number of kTable0, and still
    // must not admit that table, because it names no chair. For the fourth row, 10010004 / 10000
    // and 10010006 / 10000 both give 1001, so the table x 10000 + seat reading would admit it;
    // with the tree loaded it must be refused.
    constexpr uint32_t kRoom = 1001, kTable0 = 10010000, kTable1 = 10010004;
    struct Row {
        const char* name;
        bool table;
        uint32_t id;      // the table or room entered
        uint32_t chairId; // of the ticket
        bool admitted;
    } rows[] = {
        {"a chair of the table", true, kTable1, kTable1 + 2, true},
        {"a chair of the other table", true, kTable1, kTable0 + 2, false},
        {"the room's ticket names no chair", true, kTable0, kRoom * 10000, false},
        {"a chair id read as table x 10000 + seat", true, kTable1 / 10000, kTable1 + 2, false},
        {"the room's ticket in the room", false, kRoom, kRoom * 10000, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto pane = connect(81, CzString(u"乙"));
        std::string ticket = key.issue(81, "乙", r.chairId, inTenMinutes());
        if (r.table) {
            enterTable(*pane, r.id, ticket);
        } else {
            // The entry is built here because the room, too, asks for a ticket when the server has
            // a key.
            CmChatEnterRoom enter;
            enter.m_value = r.id;
            enter.m_ticket = CzString(ticket.c_str());
            pane->send(enter);
        }
        expectAdmitted(*pane, r.admitted);
    }
}

}

namespace {

// A pane must enter a room or table with a valid ticket in time; speaking a
// frame with a user id is not enough. One that entered is kept.
TEST_F(ChatServerTest, PanesThatNeverEnterAreClosed)
{
    const servers::TicketKey key = chatKey();
    ChatConfig config;
    // Shortened to 300 ms so that the rows which must be closed end quickly.
    config.limits.settleDeadlineMs = 300;
    startServer(config, key);
    struct Row {
        const char* name;
        std::string ticket; // empty: nothing but a line is sent
        bool closed;
    } rows[] = {
        {"silent", "", true},
        {"a ticket for another user", key.sign({72, 7 * 10000 + 2, inTenMinutes()}), true},
        {"entered with its ticket", key.sign({71, 7 * 10000 + 2, inTenMinutes()}), false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto pane = connect(71, CzString(u"甲"));
        // With an empty ticket the test sends nothing after connecting. The other two rows both
        // ask for table 7 and differ only in the user their ticket names.
        if (!r.ticket.empty())
            enterTable(*pane, 7, r.ticket);
        // Panes that must be closed get up to 5000 ms, which leaves room for a slow machine. The
        // one that entered is watched for 1000 ms, more than three times the deadline, so a close
        // at the deadline would be noticed.
        EXPECT_EQ(pane->waitClosed(r.closed ? 5000 : 1000), r.closed);
    }
}

}

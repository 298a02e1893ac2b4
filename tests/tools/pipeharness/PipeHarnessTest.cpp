// The harness starts a client exactly as the lobby does and reads back what it
// says; the fake client echoes what arrived, so every field is checked at the
// far end of the pipes.
#include "LobbyPipeHarness.h"
#include "TempFolder.h"

#include "foundation/commands/CommonCommands.h"
#include "platform/os/Net.h"
#include "platform/os/Process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

using namespace pipeharness;

namespace {

// Every call builds the same key from the bytes 1, 8, 15 and so on. A test can thus hand one copy
// to the harness and check the resulting tickets with another.
servers::TicketKey testKey()
{
    uint8_t bytes[servers::TicketKey::kSize];
    for (size_t i = 0; i < sizeof bytes; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    return servers::TicketKey::fromBytes(bytes);
}

// The tests look for these values at the far end: table 12 and seat 2 come back as chair 120002,
// and the port as the code of the ticket notice. No nickname is set, so that the fallback to the
// login name is tested.
HarnessOptions fakeOptions()
{
    HarnessOptions o;
    o.clientPath = FAKE_CLIENT_PATH;
    o.loginName = "player1";
    o.launchParameter = "1";
    o.userId = 4242;
    o.serverAddress = platform::net::loopbackAddress();
    o.serverPort = 17001;
    o.tableId = 12;
    o.seatIndex = 2;
    return o;
}

// Waits up to ten seconds for the client's next command. It uses EXPECT because gtest's ASSERT
// macros cannot be used in a function that returns a value, so the calling test runs on after a
// failure.
ClientCommand expectCommand(LobbyPipeHarness& harness)
{
    ClientCommand c;
    EXPECT_EQ(harness.next(c, 10000), NextResult::Command);
    return c;
}

}

TEST(GameClientLaunch, CommandLineAsTheLobbyWritesIt)
{
    struct Case {
        const char* name;
        const char* parameter;
        const char* line;
        std::vector<std::string> argv;
    } cases[] = {
        {"name and parameter", "player1 1", " player1 1 -r412 -w396", {"/bin/x", "player1", "1", "-r412", "-w396"}},
        {"no parameter", "", " -r412 -w396", {"/bin/x", "-r412", "-w396"}},
        {"Chinese name", "\xE7\x8E\xA9\xE5\xAE\xB6 7", " \xE7\x8E\xA9\xE5\xAE\xB6 7 -r412 -w396",
         {"/bin/x", "\xE7\x8E\xA9\xE5\xAE\xB6", "7", "-r412", "-w396"}},
    };
    // The two forms must agree on the same input. The line keeps a leading blank and leaves out
    // the program, while the argument list starts with the program and is split at blanks. An
    // empty parameter must add no empty argument.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NzMessaging::gameClientCommandLine(c.parameter, 412, 396), c.line);
        EXPECT_EQ(NzMessaging::gameClientArguments("/bin/x", c.parameter, 412, 396), c.argv);
    }
}

TEST(GameClientLaunch, ARecordOfNoProcessIsNotAlive)
{
    NzMessaging::GameProcessInfo zeroed;
    EXPECT_FALSE(zeroed.isAlive());
    NzMessaging::GameProcessInfo failed = NzMessaging::launchGameClient("/nonexistent/client", "p 1");
    // A launch that fails must leave process id 0, the same state as a zeroed record, so isAlive()
    // is false for both.
    EXPECT_EQ(failed.processId, 0);
    EXPECT_FALSE(failed.isAlive());
    failed.closeLobbyEnds();
}

TEST(LobbyPipeHarness, SendsServerAndSeatInOneFrameAndReadsTheReplies)
{
    LobbyPipeHarness harness(testKey());
    std::string error;
    ASSERT_TRUE(harness.start(fakeOptions(), error)) << error;

    // What the client found on its command line, and that both its ends are non-blocking.
    ClientCommand started = expectCommand(harness);
    ASSERT_TRUE(started.is(CmThrownMsg::runtimeClass()));
    auto& hello = static_cast<CmThrownMsg&>(*started.command);
    // 7003 is 7000 plus 1 for a non-blocking read end plus 2 for a non-blocking write end; 7001 or
    // 7002 would mean that one of them blocks.
    EXPECT_EQ(hello.m_msgId, 7003u);
    EXPECT_EQ(hello.text1.utf8(), "player1");
    // The pipe numbers differ from run to run, so only the start is compared; rfind with position
    // 0 matches nowhere but at the beginning.
    EXPECT_EQ(hello.text2.utf8().rfind("1 -r", 0), 0u) << hello.text2.utf8();

    ClientCommand joined = expectCommand(harness);
    ASSERT_TRUE(joined.is(CmJoinGameCmdOp::runtimeClass()));
    auto& reply = static_cast<CmJoinGameCmdOp&>(*joined.command);
    EXPECT_EQ(joined.headerUserId, 4242u);
    EXPECT_EQ(reply.m_seats[2], 4242u) << "the header user id of the lobby's frame";
    // The chair id is table * 10000 + seat: 12 * 10000 + 2 = 120002.
    EXPECT_EQ(reply.m_chairId, 120002u);
    // The fake client puts the number of commands it took from the frame into the room field, so 2
    // proves both came together. Sent as separate frames they would give 1.
    EXPECT_EQ(reply.m_chatRoomId, 2u) << "CmSrvInfo and CmJoinGameCmd travel in one frame";

    ClientCommand echoed = expectCommand(harness);
    ASSERT_TRUE(echoed.is(CmThrownMsg::runtimeClass()));
    auto& tickets = static_cast<CmThrownMsg&>(*echoed.command);
    EXPECT_EQ(tickets.m_msgId, 17001u);
    // text1 is the ticket from CmSrvInfo and text2 the check string from CmJoinGameCmd; the lobby
    // side must put the same ticket into both.
    EXPECT_EQ(tickets.text1.utf8(), harness.lastTicket());
    EXPECT_EQ(tickets.text2.utf8(), harness.lastTicket());
    auto claim = testKey().verify(tickets.text2.utf8(), static_cast<uint64_t>(std::time(nullptr)));
    ASSERT_TRUE(claim) << "the game server accepts the ticket";
    EXPECT_EQ(claim->userId, 4242u);
    EXPECT_EQ(claim->chairId, 120002u);
    EXPECT_EQ(claim->nickname, "player1") << "the login name unless a nickname is given";

    // A move to another seat carries a ticket for that chair.
    ASSERT_TRUE(harness.sendJoin(7, 1));
    ClientCommand moved = expectCommand(harness);
    ASSERT_TRUE(moved.is(CmJoinGameCmdOp::runtimeClass()));
    EXPECT_EQ(static_cast<CmJoinGameCmdOp&>(*moved.command).m_chairId, 70001u);
    ClientCommand movedTicket = expectCommand(harness);
    auto movedClaim = testKey().verify(static_cast<CmThrownMsg&>(*movedTicket.command).text2.utf8(),
                                       static_cast<uint64_t>(std::time(nullptr)));
    ASSERT_TRUE(movedClaim);
    EXPECT_EQ(movedClaim->chairId, 70001u);

    ASSERT_TRUE(harness.sendQuit());
    ClientCommand leaving = expectCommand(harness);
    ASSERT_TRUE(leaving.is(CmThrownMsg::runtimeClass()));
    EXPECT_EQ(static_cast<CmThrownMsg&>(*leaving.command).m_msgId, 2008u);
    // The notice 2008 comes before CmQuitGame, so this read must follow the one above.
    EXPECT_TRUE(expectCommand(harness).is(CmQuitGame::runtimeClass()));

    ClientCommand none;
    // Once the client has exited, the harness must report the closed pipe instead of running into
    // the time limit. Only then is the exit code collected, 0 for a client that was told to quit.
    EXPECT_EQ(harness.next(none, 10000), NextResult::Closed);
    EXPECT_EQ(harness.wait(10000), 0);
    EXPECT_FALSE(harness.isAlive());
}

TEST(LobbyPipeHarness, TerminatesAClientAndReportsHowItEnded)
{
    LobbyPipeHarness harness(testKey());
    std::string error;
    ASSERT_TRUE(harness.start(fakeOptions(), error)) << error;
    // Reading the first notice shows that the client is up and running before it is terminated.
    EXPECT_TRUE(expectCommand(harness).is(CmThrownMsg::runtimeClass()));
    EXPECT_TRUE(harness.isAlive());
    harness.terminate();
    // A death by signal is reported as a shell does it, 128 plus the signal number, here 143.
    EXPECT_EQ(harness.wait(10000), 128 + 15); // ended by SIGTERM
    EXPECT_FALSE(harness.isAlive());
}

TEST(LobbyPipeHarness, NothingToReadTimesOut)
{
    LobbyPipeHarness harness(testKey());
    std::string error;
    ASSERT_TRUE(harness.start(fakeOptions(), error)) << error;
    // Without further input the fake client sends three commands: its start notice, the join reply
    // and the ticket notice. All must be taken first, or next() would return one of them instead
    // of timing out.
    for (int i = 0; i < 3; ++i)
        expectCommand(harness);
    ClientCommand none;
    auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(harness.next(none, 200), NextResult::TimedOut);
    // Only the lower bound is checked, since a busy machine may take longer than 200 ms to return.
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(200));
}

TEST(LobbyPipeHarness, AClientThatCannotStartIsReported)
{
    LobbyPipeHarness harness(testKey());
    HarnessOptions options = fakeOptions();
    options.clientPath = "/nonexistent/client";
    std::string error;
    EXPECT_FALSE(harness.start(options, error));
    // The message must name the program that could not be started; its other wording is left open.
    EXPECT_NE(error.find("/nonexistent/client"), std::string::npos);
    EXPECT_FALSE(harness.isAlive());
}

// The program: one line per command, the lobby's quit from standard input,
// and the client's exit code.
TEST(PipeHarnessProgram, PrintsOneLinePerCommandAndTheExit)
{
    testsupport::TempFolder folder("pipeharness");
    std::string dir = folder.path().string();
    std::string out = folder.file("out.txt");
    // In a shell pipeline the status is that of the last command, so system() returns the
    // harness's result and not printf's. Error output goes into the same file, where any stray
    // message would upset the count of six lines below.
    std::string command = "printf 'quit\\n' | " HARNESS_PATH " --client " FAKE_CLIENT_PATH
                          " --login player1 --nickname Ann --user-id 4242 --port 17001 --table 12 --seat 2 --ticket-key "
                          + dir + "/key > " + out + " 2>&1";
    int status = std::system(command.c_str());
    std::ifstream in(out);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(lines.size(), 6u);
    // No launch parameter is passed here, so the pipe switches follow the login name directly.
    EXPECT_EQ(lines[0].rfind("CmThrownMsg code=7003 text1=\"player1\" text2=\"-r", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "CmJoinGameCmdOp seats=0,0,4242,0 user=4242 chair=120002 room=2 header=4242");
    // The ticket names the user, the nickname (hex of "Ann"), the chair.
    EXPECT_EQ(lines[2].rfind("CmThrownMsg code=17001 text1=\"4242.416e6e.120002.", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3], "CmThrownMsg code=2008 header=4242");
    EXPECT_EQ(lines[4], "CmQuitGame header=4242");
    EXPECT_EQ(lines[5], "exit 0");
}

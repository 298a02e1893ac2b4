// Launching a real game client with the pipe pair: its command line, the
// first commands it receives, its answer over the pipe, and its liveness.

#include "atrium/core/CuRequest.h"
#include "atrium/core/GameProcessInfo.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/messaging/CzPipeChannel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using NzFoundation::CzString;

TEST(GameLaunch, CommandLines)
{
    const std::string param = "player1 1";
    // The first number goes behind -r and the second behind -w. The text begins with a blank in
    // both forms, so it can follow a program name directly.
    EXPECT_EQ(gameCommandLine(&param, 412, 396), " player1 1 -r412 -w396");
    EXPECT_EQ(gameCommandLine(nullptr, 412, 396), " -r412 -w396");
    // The leading blank must not produce an empty first word.
    EXPECT_EQ(commandLineWords(" player1 1 -r412 -w396"),
              (std::vector<std::string>{"player1", "1", "-r412", "-w396"}));
    EXPECT_EQ(gameClientParameter("player1", "1"), "player1 1");

    // What the child reads back after joining its words with blanks.
    std::string joined;
    for (const std::string& w : commandLineWords(gameCommandLine(&param, 7, 9)))
        joined += (joined.empty() ? "" : " ") + w;
    int r = 0, w = 0;
    // Widening character by character is enough because the words are plain ASCII. The handles are
    // found behind the other parameters, so their place in the text does not matter.
    ASSERT_TRUE(NzMessaging::parsePipeHandles(std::u16string(joined.begin(), joined.end()), r, w));
    EXPECT_EQ(r, 7);
    EXPECT_EQ(w, 9);
}

TEST(GameLaunch, ARealChildTalksOverThePipesAndEnds)
{
    registerCommonCommands();
    GameProcessInfo none;
    EXPECT_FALSE(none.isAlive()) << "a zeroed record";

    const std::string param = gameClientParameter("player1", "1");
    GameProcessInfo game = launchGameClient(PIPE_CHILD_PATH, &param);
    // Stops the test if the child did not start, because everything that follows talks to it.
    ASSERT_GT(game.processId, 0);
    EXPECT_TRUE(game.isAlive());
    EXPECT_GT(game.lobbyRead, 0);
    EXPECT_GT(game.lobbyWrite, 0);

    CuUiQueue ui;
    CuRequest request(ui);
    request.setFrameValue(300);
    // Uses the lobby's own two ends from the launch record: reading what the child writes and
    // writing what it reads.
    NzMessaging::CzPipeChannel pipe(game.lobbyRead, game.lobbyWrite);
    ASSERT_TRUE(request.joinGame(pipe, 0x0100007F, 9001, 120003, 2, CzString(u"ticket")));

    // The child answers the join with the chair id plus one and the check string.
    NzMessaging::CzMessage in;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int r;
    // The result -6 means that nothing has arrived yet, so it is polled again. Any other result
    // ends the loop, and a child that stays silent fails the check below after 20 seconds instead
    // of hanging the test.
    while ((r = pipe.receive(in)) == -6 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(r, 0);
    NzMessaging::CzCommandPtr answer = in.takeCommand();
    // The cast gives null both for a missing command and for one of another type, so the next
    // check covers the two cases.
    auto* thrown = dynamic_cast<CmThrownMsg*>(answer.get());
    ASSERT_NE(thrown, nullptr);
    EXPECT_EQ(thrown->m_msgId, 120004u);
    EXPECT_EQ(thrown->text1, CzString(u"ticket"));

    ASSERT_TRUE(request.quitGame(pipe));
    end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The child exits on its own time after the quit command, so its end is awaited rather than
    // expected at once.
    while (game.isAlive() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(game.isAlive()) << "an exited client is not alive";
    // Comes after the last use of the channel, which works on these same descriptors.
    game.closePipes();
}

TEST(GameLaunch, AProgramThatDoesNotStartLeavesNothingOpen)
{
    // No parameter is passed, which is allowed. Once a start has failed, both pipe fields read 0,
    // the value that stands for no open pipe.
    GameProcessInfo game = launchGameClient("/nonexistent/lord", nullptr);
    EXPECT_FALSE(game.isAlive());
    EXPECT_EQ(game.lobbyRead, 0);
    EXPECT_EQ(game.lobbyWrite, 0);
}

TEST(GameLaunch, EndingTheLobbysOwnClient)
{
    const std::string param = "p 1";
    GameProcessInfo game = launchGameClient(PIPE_CHILD_PATH, &param);
    ASSERT_TRUE(game.isAlive());
    // Ends the process without a quit command and leaves the read end at 0, so no separate
    // closePipes call follows here.
    game.end(3000);
    EXPECT_FALSE(game.isAlive());
    EXPECT_EQ(game.lobbyRead, 0);
}

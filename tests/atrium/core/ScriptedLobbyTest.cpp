// The scripted lobby against a scripted lobby server: log in, walk to a
// chair, launch a real child as the game client with the seat ticket, and
// see its answer come back over the pipe. Also the launch parameter switches.

#include "atrium/commands/LobbyCommands.h"
#include "atrium/core/CuHallContext.h"
#include "atrium/core/CuScriptedLobby.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/core/CzLog.h"

#include "FakeLobbyServer.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

using NzFoundation::CzString;
using NzMessaging::CzCommand;
using Answer = CuScriptedLobby::Answer;

namespace {

// The demo lobby; chairs other than 10010002 are refused with 2005.
void lobbyScript(CzCommand& command, uint32_t, std::vector<NzMessaging::CzMessage>& out)
{
    lobbytest::demoLobbyAnswer(command, out, u"300.10010002.99.ab", 2005);
}

}

TEST(ScriptedLobby, LogsInSitsDownAndLaunchesTheGameClient)
{
    NzFoundation::CzLog::instance().setMode(NzFoundation::CzLogMode::Nothing);
    testsupport::TempFolder dir;
    dir.write("LocationCfg/room.xml", R"(<config><locations><location attribute="table" count="1">
      <location attribute="chair" capacity="1" count="3"/></location></locations></config>)");
    dir.write("LocationCfg/locations.xml", R"(<config><locations>
      <location attribute="room" ids="1001" count="1"><location url="LocationCfg/room.xml" ids="1001"/></location>
      </locations></config>)");
    lobbytest::FakeLobbyServer server(lobbyScript);
    NzFoundation::AtriumConfig config;
    config.serverIp = CzString(u"127.0.0.1");
    config.serverPort = server.port();

    CuScriptedLobby lobby(config, dir.path().string());
    ASSERT_TRUE(lobby.waitConnected(10000));
    EXPECT_FALSE(lobby.login("demo", "wrong", 1, 10000));
    EXPECT_EQ(lobby.lastAnswer().kind, Answer::Refused);
    EXPECT_EQ(lobby.lastAnswer().code, 2001u);
    ASSERT_TRUE(lobby.login("demo", "secret", 1, 10000));
    EXPECT_EQ(lobby.ownUserId(), 300u);

    EXPECT_EQ(lobby.moveTo(1001, 10000).kind, Answer::Moved);
    EXPECT_EQ(lobby.moveTo(1002, 10000).code, 2005u);
    Answer seat = lobby.moveTo(10010002, 10000);
    ASSERT_EQ(seat.kind, Answer::Seated);
    EXPECT_EQ(seat.serverPort, 9001);
    EXPECT_EQ(seat.ticket, CzString(u"300.10010002.99.ab"));
    EXPECT_EQ(lobby.seatIndexOf(10010002), 1) << "the second chair of its table";

    ASSERT_TRUE(lobby.launchGame(PIPE_CHILD_PATH, "1"));
    EXPECT_TRUE(lobby.core().game().isAlive());
    // The test child answers the join with a CmThrownMsg: it came back through the message thread.
    EXPECT_TRUE(lobby.waitForPipeCommand("CmThrownMsg", 20000));
    EXPECT_EQ(server.received(), (std::vector<std::string>{"CmLogin", "CmLogin", "CmLocationChange",
                                                           "CmLocationChange", "CmLocationChange"}));
}

TEST(HallContext, LaunchParameterSwitches)
{
    struct Row {
        const char16_t* text;
        bool stored;
        const char16_t* domain; // "/d" read with the default "1"
        const char16_t* plain;  // the words before the first switch
    } rows[] = {
        {u"/d 3", true, u"3", u""},
        {u"/d", false, u"1", u""},
        {u"", false, u"1", u""},
        {u"abc /d 2 x", true, u"2 x", u"abc"},
        {u"/d 2  x", true, u"2 x", u""},
        {u"/d 1 /d 4", true, u"1 4", u""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(CzString(row.text).utf8());
        CuHallContext hall{NzFoundation::AtriumConfig()};
        EXPECT_EQ(hall.parseParams(CzString(row.text)), row.stored);
        EXPECT_EQ(hall.domainParam(), CzString(row.domain));
        EXPECT_EQ(hall.getParam(CzString(), CzString()), CzString(row.plain));
    }
}

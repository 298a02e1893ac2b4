// The user states of group 16 as the others in a room hear them while a
// player moves: online in the room, waiting on a chair, playing while the
// game server says his hand runs, online again when he stands up or goes
// back to the city map, waiting in a match and in a match in a match room,
// offline only when his connection goes. A question about him answers the
// same state as the last push.
#include "LobbyFixture.h"

#include "servers/common/LinkCommands.h"

#include "atrium/commands/LobbyCommands.h"
#include "foundation/commands/CmUserInfoOp.h"
#include "foundation/commands/CommonCommands.h"

#include <ctime>

namespace {

using lobbyd::LobbyServer;

class LobbyUserStatesTest : public LobbyFixture {
protected:
    static constexpr uint32_t kMatchRoom = 301;
    static constexpr uint32_t kMatchChair = 3010001;

    void SetUp() override
    {
        LobbyFixture::SetUp();
        // A match room of the landlord service beside the usual tree.
        m_dir.write("LocationCfg/room_match.xml", R"(<config><locations>
          <location attribute="table" name="赛桌" count="1"><location attribute="chair" capacity="1" count="3"/></location>
          </locations></config>)");
        const std::string extra = m_dir.write("LocationCfg/matches.xml", R"(<config><locations>
          <location attribute="MATCH" name="比赛" ids="3" count="1">
            <location attribute="zone" name="斗地主比赛" ids="30" count="1" serviceType="1">
              <location attribute="room" name="比赛一" ids="301" count="1" limit="100">
                <location url="LocationCfg\room_match.xml" ids="301" count="1"/>
              </location>
            </location>
          </location></locations></config>)");
        ASSERT_TRUE(m_tree.load(extra.c_str(), m_dir.path().string()));
    }

    // The landlord game server's link, as gamed makes it.
    std::unique_ptr<LobbyTestClient> link()
    {
        auto c = client();
        CmLinkHello hello;
        hello.source = NzFoundation::CzString("lord@127.0.0.1:7101");
        hello.proof = NzFoundation::CzString(key().issue(0, "", 0, static_cast<uint64_t>(std::time(nullptr)) + 60).c_str());
        auto welcome = c->reply(c->send(hello, 0));
        EXPECT_TRUE(dynamic_cast<CmLinkWelcome*>(welcome.get()));
        return c;
    }
    static void tellPlaying(LobbyTestClient& link, uint32_t user, uint32_t chair, bool running)
    {
        CmLinkPlaying playing;
        playing.running = running ? 1 : 0;
        playing.players.push_back({user, chair});
        link.send(playing, 0);
    }
    // The next state the listener hears of the subject; 0 when none comes.
    static uint8_t heard(LobbyTestClient& listener, uint32_t subject)
    {
        while (auto push = listener.nextOf<CmUserInfoOp>(5000))
            if (push->m_userId == subject && (push->m_mask & CmUserInfoOp::Group16))
                return push->m_group16;
        return 0;
    }
    static uint8_t asked(LobbyTestClient& asker, uint32_t subject)
    {
        CmUserInfo ask;
        ask.userId = subject;
        ask.infoMask = CmUserInfoOp::Group16;
        auto answer = asker.reply(asker.send(ask));
        auto* info = dynamic_cast<CmUserInfoOp*>(answer.get());
        return info ? info->m_group16 : 0;
    }
};

TEST_F(LobbyUserStatesTest, StatesFollowThePlayersMoves)
{
    start();
    auto alice = player("alice");
    auto bob = player("bob_1");
    auto carol = player("carol");
    auto lord = link();
    ASSERT_TRUE(bob->move(kRoom));
    ASSERT_TRUE(carol->move(kMatchRoom));
    const uint32_t chair = kTable1 + 1;

    struct Step {
        const char* name;
        std::function<void()> act;
        LobbyTestClient* listener;
        uint8_t state;
    };
    const Step steps[] = {
        {"enters the room", [&] { ASSERT_TRUE(alice->move(kRoom)); }, bob.get(), LobbyServer::kOnline},
        {"sits down", [&] { ASSERT_TRUE(alice->move(chair)); }, bob.get(), LobbyServer::kWaiting},
        {"his hand starts", [&] { tellPlaying(*lord, alice->userId, chair, true); }, bob.get(), LobbyServer::kPlaying},
        {"his hand ends", [&] { tellPlaying(*lord, alice->userId, chair, false); }, bob.get(), LobbyServer::kWaiting},
        {"stands up", [&] { ASSERT_TRUE(alice->move(kRoom)); }, bob.get(), LobbyServer::kOnline},
        // Out of the room to the city map he is still online, not gone.
        {"goes to the city map", [&] { ASSERT_TRUE(alice->move(0)); }, bob.get(), LobbyServer::kOnline},
        {"enters a match room", [&] { ASSERT_TRUE(alice->move(kMatchRoom)); }, carol.get(), LobbyServer::kOnline},
        {"sits down for a match", [&] { ASSERT_TRUE(alice->move(kMatchChair)); }, carol.get(),
         LobbyServer::kWaitingInMatch},
        {"the match hand starts", [&] { tellPlaying(*lord, alice->userId, kMatchChair, true); }, carol.get(),
         LobbyServer::kInMatch},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(heard(*step.listener, alice->userId), step.state);
        EXPECT_EQ(asked(*step.listener, alice->userId), step.state);
    }
    alice->disconnect();
    EXPECT_EQ(heard(*carol, alice->userId), LobbyServer::kOffline);
    EXPECT_EQ(asked(*carol, alice->userId), LobbyServer::kOffline);
}

}

// The user states of group 16 as the others in a room hear them while a
// player moves: online in the room, waiting on a chair, playing while the
// game server says his hand runs, online again when he stands up or goes
// back to the city map, offline only when his connection goes. A question
// about him answers the same state as the last push.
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
    // The landlord game server's link, as gamed makes it.
    std::unique_ptr<LobbyTestClient> link()
    {
        auto c = LobbyFixture::link("lord@127.0.0.1:7101");
        EXPECT_TRUE(c);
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
};

TEST_F(LobbyUserStatesTest, StatesFollowThePlayersMoves)
{
    start();
    auto alice = player("alice");
    auto bob = player("bob_1");
    auto lord = link();
    ASSERT_TRUE(bob->move(kRoom));
    const uint32_t chair = kTable1 + 1;

    struct Step {
        const char* name;
        std::function<void()> act;
        uint8_t state;
    };
    const Step steps[] = {
        {"enters the room", [&] { ASSERT_TRUE(alice->move(kRoom)); }, LobbyServer::kOnline},
        {"sits down", [&] { ASSERT_TRUE(alice->move(chair)); }, LobbyServer::kWaiting},
        {"his hand starts", [&] { tellPlaying(*lord, alice->userId, chair, true); }, LobbyServer::kPlaying},
        {"his hand ends", [&] { tellPlaying(*lord, alice->userId, chair, false); }, LobbyServer::kWaiting},
        {"stands up", [&] { ASSERT_TRUE(alice->move(kRoom)); }, LobbyServer::kOnline},
        // Out of the room to the city map he is still online, not gone.
        {"goes to the city map", [&] { ASSERT_TRUE(alice->move(0)); }, LobbyServer::kOnline},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(heard(*bob, alice->userId), step.state);
        EXPECT_EQ(bob->askState(alice->userId), step.state);
    }
    // Back in the room and gone: offline, also to a question.
    ASSERT_TRUE(alice->move(kRoom));
    EXPECT_EQ(heard(*bob, alice->userId), LobbyServer::kOnline);
    alice->disconnect();
    EXPECT_EQ(heard(*bob, alice->userId), LobbyServer::kOffline);
    EXPECT_EQ(bob->askState(alice->userId), LobbyServer::kOffline);
}

}

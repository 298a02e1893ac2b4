// lobbyd's work budget against what the lobby itself sends: its friend list
// asked about in full twice in a row fits, a client that keeps asking does
// not. The questions are answered as lobbyd answers them about a user who is
// not online (a command's unit and a look-up in the store), but at once, so
// the test depends on the budget alone and not on how fast the store is.
#include "FrameTestClient.h"

#include "servers/common/FrameServer.h"
#include "servers/lobbyd/LobbyConfig.h"

#include "atrium/commands/LobbyCommands.h"
#include "foundation/commands/CmUserInfoOp.h"
#include "foundation/commands/CommonCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

class StoreAnswers : public servers::FrameServerHandler {
public:
    servers::FrameServer* server = nullptr;
    void onCommand(servers::FrameConnection& conn, NzMessaging::CzCommand& command, uint32_t) override
    {
        auto* ask = dynamic_cast<CmUserInfo*>(&command);
        if (!ask || !server->charge(conn, lobbyd::kStoreLookupCost))
            return;
        CmUserInfoOp reply;
        reply.sourceId = ask->requestId;
        reply.m_userId = ask->userId;
        server->send(conn, reply);
    }
    void onClosed(servers::FrameConnection&) override {}
};

TEST(LobbyWorkBudget, AFriendListAskedTwiceFitsAndAFloodOfThemDoesNot)
{
    registerLobbyCommands();
    struct Row {
        const char* name;
        uint32_t friends; // none of them online
        uint32_t asks;
        int gapMs; // from one ask to the next
        bool closed;
    };
    const Row rows[] = {
        {"a full list twice, a quarter second apart", kMaxFriends, 2, 250, false},
        {"a full list twice, a second apart", kMaxFriends, 2, 1000, false},
        {"700 friends twice, a quarter second apart", 700, 2, 250, false},
        {"a full list three times, a quarter second apart", kMaxFriends, 3, 250, true},
        {"a full list ten times at once", kMaxFriends, 10, 0, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        StoreAnswers handler;
        servers::FrameServerOptions options;
        options.name = "lobbyd";
        options.quiet = true;
        options.limits = lobbyd::LobbyConfig::lobbyLimits();
        servers::FrameServer server(handler, options);
        handler.server = &server;
        ASSERT_TRUE(server.listen("127.0.0.1", 0));
        std::thread loop([&] { server.run(); });
        FrameTestClient owner(server.port());
        ASSERT_TRUE(owner.connect());
        const uint32_t expected = r.friends * r.asks;
        std::set<uint32_t> answered;
        auto take = [&](int waitMs) {
            while (answered.size() < expected)
                if (auto a = owner.next(waitMs); a && dynamic_cast<CmUserInfoOp*>(a.get()))
                    answered.insert(a->sourceId);
                else if (!a)
                    break;
        };
        const auto began = Clock::now();
        uint32_t request = 1;
        for (uint32_t ask = 0; ask < r.asks; ++ask) {
            // As the lobby sends it: frames of 512 questions at most.
            for (uint32_t first = 0; first < r.friends; first += 512) {
                NzMessaging::CzMessage frame;
                for (uint32_t i = first; i < std::min(r.friends, first + 512); ++i) {
                    CmUserInfo question;
                    question.requestId = request++;
                    question.userId = 100000 + i;
                    question.infoMask = CmUserInfoOp::Base | CmUserInfoOp::Group2 | CmUserInfoOp::Wealth
                        | CmUserInfoOp::Group16;
                    frame.setCommand(question);
                }
                if (owner.sendMessage(frame) != 0)
                    break;
            }
            // The lobby's pace: the next ask this long after the first.
            for (auto next = began + std::chrono::milliseconds(r.gapMs * (ask + 1)); Clock::now() < next;)
                take(10);
        }
        take(30000);
        const bool closed = owner.waitClosed(r.closed ? 30000 : 300);
        std::printf("friend list %s: %zu of %u answered, %s\n", r.name, answered.size(), expected,
                    closed ? "closed" : "still connected");
        EXPECT_EQ(closed, r.closed);
        if (r.closed)
            EXPECT_LT(answered.size(), expected);
        else
            EXPECT_EQ(answered.size(), expected);
        server.stop();
        loop.join();
    }
}

}

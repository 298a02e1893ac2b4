// Leaving a table between hands, in every game gamed hosts (one game a
// process: the games' commands share names, so each runs under a filter of
// its own).
#include "GamedTestFixture.h"

#include "foundation/commands/CommonCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using gamedtest::kHandTimeoutMs;

}

namespace {

// Every game's table between hands: the player who quits hears the notice of
// his own leave as the others do (his table leaves his screen on it); a join
// to another table from the same connection leaves the old chair with the
// same notice, heard before the new seat list, so that a client can tell it
// from a leave of the new chair.
class GamedOwnLeaveTest : public gamedtest::GamedTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(GamedOwnLeaveTest, TheQuitterHearsHisOwnLeaveAndAMoveLeavesTheOldChairFirst)
{
    start(fullTableConfig(), GetParam()); // no server-side players: no hand starts
    struct Heard {
        std::vector<std::pair<uint32_t, uint32_t>> leaves; // user, chair
        std::vector<std::string> order;                  // "leave" and "seats", as they came
    };
    Heard quitterHeard, otherHeard;
    auto listen = [](Heard& h) {
        return [&h](NzMessaging::CzCommand& command) {
            if (auto* leave = dynamic_cast<CmUserLeaveThisTable*>(&command)) {
                h.leaves.emplace_back(leave->m_userId, leave->m_chairId);
                h.order.push_back("leave");
                EXPECT_EQ(leave->m_leaveReason, 0u);
            } else if (dynamic_cast<CmJoinGameCmdOp*>(&command)) {
                h.order.push_back("seats");
            }
        };
    };
    auto quitter = player(950, 30, 0), other = player(951, 30, 1);
    quitter->autoReady = other->autoReady = false;
    quitter->onCommand = listen(quitterHeard);
    other->onCommand = listen(otherHeard);
    auto seatLists = [](const Heard& h) { return std::count(h.order.begin(), h.order.end(), "seats"); };
    ASSERT_TRUE(pollAll({quitter.get(), other.get()}, [&] { return seatLists(quitterHeard) + seatLists(otherHeard) >= 3; },
                        kHandTimeoutMs));

    const std::pair<uint32_t, uint32_t> left{950, 300000};
    quitter->quit();
    ASSERT_TRUE(pollAll({quitter.get(), other.get()}, [&] { return !quitterHeard.leaves.empty() && !otherHeard.leaves.empty(); },
                        kHandTimeoutMs));
    EXPECT_EQ(quitterHeard.leaves, (std::vector<std::pair<uint32_t, uint32_t>>{left}));
    EXPECT_EQ(otherHeard.leaves, (std::vector<std::pair<uint32_t, uint32_t>>{left}));

    // Seated again, then moved to table 31 from the same connection.
    const auto othersLists = seatLists(otherHeard), ownLists = seatLists(quitterHeard);
    quitter->join(30, 0);
    ASSERT_TRUE(pollAll({quitter.get(), other.get()},
                        [&] { return seatLists(otherHeard) > othersLists && seatLists(quitterHeard) > ownLists; },
                        kHandTimeoutMs));
    quitterHeard = {};
    quitter->join(31, 1);
    ASSERT_TRUE(pollAll({quitter.get(), other.get()}, [&] { return seatLists(quitterHeard) >= 1 && otherHeard.leaves.size() >= 2; },
                        kHandTimeoutMs));
    EXPECT_EQ(quitterHeard.leaves, (std::vector<std::pair<uint32_t, uint32_t>>{left}));
    EXPECT_EQ(quitterHeard.order, (std::vector<std::string>{"leave", "seats"}));
    EXPECT_EQ(quitter->seatUsers[1], 950u);
}

INSTANTIATE_TEST_SUITE_P(EveryGame, GamedOwnLeaveTest, ::testing::Values("lord", "pig", "crest", "ladder", "dice", "mahjong"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}

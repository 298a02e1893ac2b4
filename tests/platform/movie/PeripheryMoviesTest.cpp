// The lobby periphery's stand-ins: the match room's card and information
// file (well-formed, hostile and truncated texts), its buttons; the exit
// lottery's spins, machine file and buttons; the mini games (one played to
// its end, the others a panel that closes).
#include "MovieCallRecorder.h"
#include "TempFolder.h"
#include "platform/movie/MatchRoomMovie.h"
#include "platform/movie/MiniGameMovie.h"
#include "platform/movie/SlotsLotteryMovie.h"
#include "platform/window/WindowMessages.h"

#include <gtest/gtest.h>

#include <map>

using namespace platform::movie;
using platform::window::MsgLButtonDown;
using platform::window::MsgLButtonUp;

namespace {

template <class T>
T* loadStandIn(MovieHost& host, MovieCallRecorder& calls, const std::string& path, int32_t w, int32_t h,
               const std::string& file = {})
{
    host.setEvents(&calls);
    host.setSize(w, h);
    host.load(path, file);
    host.advance(10); // it reports its creation
    calls.names.clear();
    return dynamic_cast<T*>(host.standIn());
}

void click(MovieHost& host, const platform::gfx::Rect& r)
{
    host.mouse(MsgLButtonDown, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    host.mouse(MsgLButtonUp, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// Finds a button by the call it makes, so the tests do not depend on the layout. The result refers
// into the movie's own list of buttons.
const platform::gfx::Rect& buttonRect(const MovieButtons& buttons, const std::string& call)
{
    for (const MovieButtons::Button& b : buttons.buttons())
        if (b.call == call)
            return b.rect;
    // Marks the test as failed but lets it go on. The empty rectangle is static because a
    // reference is returned and has to outlive this function; a click on it lands at 0, 0.
    ADD_FAILURE() << "no button calls " << call;
    static const platform::gfx::Rect none{};
    return none;
}

TEST(MatchRoomMovieTest, ReadsThePlayersCardAndTheRoomsInformation)
{
    struct Row {
        const char* name;
        std::string xml;
        bool parses;
        std::string nickname;
        int32_t stage;
        std::string stageText;
    };
    // A bad stage does not spoil the card: x9 and -3 both read as stage 0 and the document still
    // parses. Another root, a cut text or no XML at all makes the read fail and leaves the fields
    // at their defaults.
    const Row players[] = {
        {"the card as the lobby writes it",
         "<match_user><nickName name=\"\" value=\"阿明\" /><matchEquipmentId name=\"\" value=\"3\" />"
         "<empiricalValue name=\"ZR券：\" value=\"1,200\" /><wealth name=\"筹码：\" value=\"5,000\" />"
         "<match_state name=\"\" value=\"第二关参赛权\" /></match_user>",
         true, "阿明", 3, "第二关参赛权"},
        {"a stage that is no number", "<match_user><matchEquipmentId value=\"x9\"/></match_user>", true, "", 0, ""},
        {"a negative stage", "<match_user><matchEquipmentId value=\"-3\"/></match_user>", true, "", 0, ""},
        {"another root", "<matchroom><nickName value=\"a\"/></matchroom>", false, "", 0, ""},
        {"cut short", "<match_user><nickName value=\"阿", false, "", 0, ""},
        {"not XML", "\xff\xfe<<", false, "", 0, ""},
    };
    for (const Row& row : players) {
        SCOPED_TRACE(row.name);
        MatchRoomMovie::Player p;
        EXPECT_EQ(MatchRoomMovie::readPlayer(row.xml, p), row.parses);
        // The flag in the card follows the result of the read, so later code can tell a missing
        // card from one with empty fields.
        EXPECT_EQ(p.present, row.parses);
        EXPECT_EQ(p.nickname, row.nickname);
        EXPECT_EQ(p.stage, row.stage);
        EXPECT_EQ(p.stageText, row.stageText);
    }
    MatchRoomMovie::Player p;
    ASSERT_TRUE(MatchRoomMovie::readPlayer(players[0].xml, p));
    // Name and value are kept as two texts, the label with its colon and the number with its
    // thousands comma, so they can be shown as they came.
    EXPECT_EQ(p.coupons.name + p.coupons.value, "ZR券：1,200");
    EXPECT_EQ(p.wealth.name + p.wealth.value, "筹码：5,000");

    // The room's file: a long name is capped on a character's boundary, rounds are capped.
    std::string rounds;
    // 20 rounds, more than the cap; the surplus is dropped and the file is still accepted.
    for (int i = 0; i < 20; ++i)
        rounds += "<round>第" + std::to_string(i) + "关</round>";
    std::string longName;
    for (int i = 0; i < 200; ++i)
        longName += "赛";
    // The name is 200 characters of three bytes each, 600 bytes in UTF-8. The cap counts bytes, so
    // a plain cut could split a character; a length that divides by 3 shows that it did not, and
    // the first 6 bytes are two whole characters.
    MatchRoomMovie::RoomInfo info;
    ASSERT_TRUE(MatchRoomMovie::readRoomInfo("<matchroom id=\"305\"><name>" + longName + "</name><info>每天开赛</info><rounds>"
                                                 + rounds + "</rounds></matchroom>",
                                             info));
    EXPECT_EQ(info.id, "305");
    EXPECT_EQ(info.info, "每天开赛");
    EXPECT_EQ(info.rounds.size(), MatchRoomMovie::kMaxRounds);
    EXPECT_LE(info.name.size(), MatchRoomMovie::kMaxText);
    EXPECT_EQ(info.name.size() % 3, 0u) << "cut between characters";
    EXPECT_EQ(info.name.substr(0, 6), "赛赛");
    // An error page can be well-formed and still not be a room. The same info is passed again on
    // purpose: the failed read has to clear the flag that the good one set.
    EXPECT_FALSE(MatchRoomMovie::readRoomInfo("<html><body>404 Not Found</body></html>", info));
    EXPECT_FALSE(info.present);
}

TEST(MatchRoomMovieTest, StagesLightTheRoundsReached)
{
    // stage -> rounds lit: the right to play round n is 2n - 1, knocked out 2n, the winner 9.
    const std::map<int32_t, int32_t> rows = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {7, 4}, {8, 4}, {9, 5}, {10, 0}, {-1, 0}};
    // From 1 to 9 the table agrees with (stage + 1) / 2 in whole numbers: 3 and 4 both give 2, and
    // 9 gives 5. Values outside that range light nothing, so an unknown stage does not look like
    // progress.
    for (const auto& [stage, lit] : rows)
        EXPECT_EQ(MatchRoomMovie::roundsReached(stage), lit) << "stage " << stage;
}

TEST(MatchRoomMovieTest, ButtonsCallTheLobbyAndResetForgetsThePlayer)
{
    MovieHost host;
    MovieCallRecorder calls;
    auto* movie = loadStandIn<MatchRoomMovie>(host, calls, "MatchRoom/MatchRoom.swf", 969, 710);
    ASSERT_NE(movie, nullptr);
    // Here setData takes the XML itself, where the record movies take the path of a file.
    host.callFunction(invokeXml("setData", {MovieValue::ofString(
                                               "<match_user><nickName name=\"\" value=\"阿明\" /></match_user>")}));
    EXPECT_TRUE(movie->player().present);
    for (const char* call : {"onSetingMatch", "onEnterMatch", "onExit"})
        click(host, buttonRect(movie->buttons(), call));
    EXPECT_EQ(calls.names, (std::vector<std::string>{"onSetingMatch", "onEnterMatch", "onExit"}));
    host.callFunction(invokeXml("reset", {}));
    EXPECT_FALSE(movie->player().present);
    // An address off the community server is not fetched; the page says so.
    host.callFunction(invokeXml("setURL", {MovieValue::ofString("http://203.0.113.9/matchroom/room_info/x.xml")}));
    // The outcome may arrive only in a later advance, so the host is moved on in steps of 100 ms.
    // The limit of 100 steps keeps a page that never answers from hanging the test.
    for (int i = 0; i < 100 && !movie->roomInfo().present; ++i)
        host.advance(100);
    EXPECT_TRUE(movie->roomInfo().present);
    // The notice is put in the place of the room's information, so present is true although
    // nothing was fetched.
    EXPECT_EQ(movie->roomInfo().info, "比赛信息暂时无法获取");
    EXPECT_EQ(host.nextAdvanceMs(), 0u) << "nothing left to wait for";
}

TEST(SlotsLotteryMovieTest, MinutesEarnSpinsOnlyWithTheMachine)
{
    // One spin for every ten full minutes, with at most 20: 9 minutes give 0, 25 give 2, and 1000
    // would give 100 but stop at 20.
    const std::map<uint32_t, uint32_t> spins = {{0, 0}, {9, 0}, {10, 1}, {25, 2}, {1000, 20}};
    for (const auto& [minutes, n] : spins)
        EXPECT_EQ(SlotsLotteryMovie::spinsFor(minutes), n) << minutes << " minutes";

    testsupport::TempFolder dir{"slots"};
    // The machine is known by the descriptor in the file, not by the file being there: the second
    // file exists as well but holds no descriptor and does not count.
    dir.write("machine.swf", MovieHost::makeDescriptor("SlotsMachine.swf"));
    dir.write("notamovie.swf", "MZ\x90");
    struct Row {
        const char* name;
        MovieValue path;
        int32_t minutes;
        bool machine;
        uint32_t spins;
    };
    // Without the machine 25 minutes earn nothing. Negative minutes earn nothing either; taken as
    // unsigned, -5 would become 4294967291 and earn the full 20 spins.
    const Row rows[] = {
        {"the machine and 25 minutes", MovieValue::ofString(dir.file("machine.swf")), 25, true, 2},
        {"no machine file (empty path)", MovieValue::ofString(""), 25, false, 0},
        {"a file that is not the machine", MovieValue::ofString(dir.file("notamovie.swf")), 25, false, 0},
        {"negative minutes", MovieValue::ofString(dir.file("machine.swf")), -5, true, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new host for each row, so that neither the machine nor the spins of one row carry over
        // to the next.
        MovieHost host;
        MovieCallRecorder calls;
        auto* lottery = loadStandIn<SlotsLotteryMovie>(host, calls, "HallRes/SlotsLottery.swf", 752, 528);
        ASSERT_NE(lottery, nullptr);
        host.callFunction(invokeXml("setLoginName", {MovieValue::ofString("阿明")}));
        host.callFunction(invokeXml("setSlotsSwfUrl", {row.path, MovieValue::ofInt(row.minutes)}));
        EXPECT_EQ(lottery->loginName(), "阿明");
        EXPECT_EQ(lottery->hasMachine(), row.machine);
        EXPECT_EQ(lottery->spinsLeft(), row.spins);
    }
}

TEST(SlotsLotteryMovieTest, ASpinPlaysAndTheButtonsEndTheLottery)
{
    testsupport::TempFolder dir{"slots"};
    dir.write("machine.swf", MovieHost::makeDescriptor("SlotsMachine.swf"));
    MovieHost host;
    MovieCallRecorder calls;
    auto* lottery = loadStandIn<SlotsLotteryMovie>(host, calls, "HallRes/SlotsLottery.swf", 752, 528);
    ASSERT_NE(lottery, nullptr);
    // Ten minutes give exactly one spin, so the first spin also uses up the last one.
    host.callFunction(invokeXml("setSlotsSwfUrl", {MovieValue::ofString(dir.file("machine.swf")), MovieValue::ofInt(10)}));
    // The program does not get a call named spin; this button works inside the movie, and what the
    // program hears is setIsPlayedFlag, the first name in the list at the end. The spin is taken
    // off when the reels start, not when they stop.
    click(host, buttonRect(lottery->buttons(), "spin"));
    EXPECT_TRUE(lottery->spinning());
    EXPECT_EQ(lottery->spinsLeft(), 0u);
    EXPECT_FALSE(lottery->buttons().buttons()[0].enabled) << "no spin while the reels turn or none is left";
    // Allows the reels up to 100 steps of 50 ms, 5 seconds of movie time and none of real waiting.
    for (int i = 0; i < 100 && lottery->spinning(); ++i)
        host.advance(50);
    EXPECT_FALSE(lottery->spinning());
    EXPECT_EQ(host.nextAdvanceMs(), 0u);
    // Does two things: the movie turns to its rules page and the program is told as well.
    click(host, buttonRect(lottery->buttons(), "onShowRules"));
    EXPECT_TRUE(lottery->showingRules());
    click(host, buttonRect(lottery->buttons(), "onCancel"));
    click(host, buttonRect(lottery->buttons(), "onOk"));
    EXPECT_EQ(calls.names, (std::vector<std::string>{"setIsPlayedFlag", "onShowRules", "onCancel", "onOk"}));
}

TEST(MiniGameMovieTest, TheMatchingGameIsPlayedToItsEnd)
{
    MovieHost host;
    MovieCallRecorder calls;
    auto* game = loadStandIn<MiniGameMovie>(host, calls, "HallRes/MatchingGame.swf", 850, 700);
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(game->playable());
    // Each symbol lies on exactly two cards.
    std::map<int, std::vector<int>> pairs;
    // Reads the deal from the game instead of assuming one, so the test holds for any order of the
    // cards. The lookups below count on the symbols 0, 1 and 2 being among those dealt.
    for (int i = 0; i < MiniGameMovie::kCards; ++i)
        pairs[game->symbol(i)].push_back(i);
    ASSERT_EQ(pairs.size(), size_t(MiniGameMovie::kCards / 2));
    const int a = pairs[0][0], b = pairs[1][0];
    // Two that differ turn back after a moment; nothing turns meanwhile.
    click(host, game->cardRect(a));
    click(host, game->cardRect(b));
    EXPECT_TRUE(game->isOpen(a) && game->isOpen(b));
    // A third card is refused while two that differ still lie open; otherwise it would be unclear
    // which cards to turn back.
    EXPECT_FALSE(game->turn(pairs[2][0]));
    // Exactly the turn-back time is enough to close both cards, and the game then takes clicks
    // again.
    host.advance(MiniGameMovie::kTurnBackMs);
    EXPECT_FALSE(game->isOpen(a) || game->isOpen(b));
    for (auto& [symbol, cards] : pairs) {
        click(host, game->cardRect(cards[0]));
        click(host, game->cardRect(cards[1]));
    }
    EXPECT_TRUE(game->won());
    // A turn is two cards: one for the pair that differed and one for each of the eight pairs. The
    // refused card does not count.
    EXPECT_EQ(game->turns(), 9u);
    click(host, buttonRect(game->buttons(), "OnQuit"));
    EXPECT_EQ(calls.names, std::vector<std::string>{"OnQuit"});
}

TEST(MiniGameMovieTest, GamesNotIncludedSayThatAndClose)
{
    for (const char* path : {"HallRes/backuppinball.swf", "HallRes/soccerWithRanks.swf", "HallRes/twin.swf", "HallRes/linkit.swf"}) {
        SCOPED_TRACE(path);
        MovieHost host;
        MovieCallRecorder calls;
        auto* game = loadStandIn<MiniGameMovie>(host, calls, path, 505, 680);
        ASSERT_NE(game, nullptr);
        EXPECT_FALSE(game->playable());
        EXPECT_FALSE(game->turn(0));
        click(host, buttonRect(game->buttons(), "OnQuit"));
        EXPECT_EQ(calls.names, std::vector<std::string>{"OnQuit"});
    }
}

}

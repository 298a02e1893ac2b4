// The dice table dialog and its bid panel against scripted server commands.
#include "dice/client/CDiceView.h"
#include "dice/commands/DiceCommands.h"

#include "dice/movies/DiceEffectMovie.h"
#include "dice/movies/DiceRowMovie.h"

#include "CardTableFixture.h"
#include "TableMoviePackage.h"
#include "cardgame/client/GameRecords.h"
#include "platform/movie/MovieHost.h"
#include "platform/window/Window.h"
#include "cardgame/client/CuCurGameRecordDlg.h"
#include "toolkit/flash/IuFlashView.h"
#include "ui/controls/CuDlgElement.h"
#include "ui/controls/CuPanel.h"

#include "ui/controls/CuButton.h"
#include "ui/controls/CuStatic.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <tuple>

namespace {

using dice::CMainDialog;
using dice::DiceControlPanel;

constexpr uint32_t kOwn = 301, kOther = 302;

class DiceTableTest : public cardtest::CardTableFixture<dice::CDiceView> {
protected:
    void SetUp() override
    {
        openTable(kOwn, &dice::registerDiceCommands, 4);
        joinAndSeat({kOwn, kOther});
    }

    DiceControlPanel& panel() { return table().bidPanel(); }
    bool enabled(CuButton* b) { return b && b->GetEnabled(); }
    std::vector<uint32_t> offeredCounts()
    {
        std::vector<uint32_t> out;
        for (uint32_t c = 2; c <= 10; ++c)
            if (enabled(panel().countButton(c)))
                out.push_back(c);
        return out;
    }
    std::vector<uint32_t> offeredFaces()
    {
        std::vector<uint32_t> out;
        for (uint32_t f = 1; f <= 6; ++f)
            if (enabled(panel().faceButton(f)))
                out.push_back(f);
        return out;
    }
    void press(int32_t id) { table().OnGUIEvent(CU_EVENT_BUTTON_CLICKED, id, nullptr, nullptr); }

    // A hand: own dice 1 1 3 4 6, the other's hidden, firstId bids first.
    void startWithoutReveal(uint32_t firstId)
    {
        dice::CgDiceStart s;
        s.m_state.players[0].userId = kOwn;
        s.m_state.players[1].userId = kOther;
        const uint8_t faces[5] = {1, 1, 3, 4, 6};
        for (int i = 0; i < 5; ++i)
            s.m_state.players[0].dice[i].face = faces[i];
        s.m_state.players[1].flag = 1;
        s.m_state.players[firstId == kOwn ? 0 : 1].turnState = dice::kTurnToAct;
        s.m_state.nextActor = firstId;
        s.m_state.baseStake = 100;
        deliver(s);
    }
    void start(uint32_t firstId)
    {
        startWithoutReveal(firstId);
        advance(5600); // the shaking, then the reveal
    }
    void bid(uint32_t user, uint32_t count, uint32_t face)
    {
        dice::CgDiceGuess g;
        g.m_userId = user, g.m_count = count, g.m_face = face;
        deliver(g);
    }
};

// The countdown to the next hand's ready runs 10 seconds, after the join
// reply with both seats taken and after the next-hand notice; a turn runs 30.
TEST_F(DiceTableTest, TheReadyCountdownRunsTenSecondsAndATurnThirty)
{
    CmGameEnd end;
    CmNextGameCanStart next;
    struct Step {
        const char* name;
        std::function<void()> run;
        uint32_t seconds;
    } steps[] = {
        {"seated by the join reply", [] {}, 10},
        {"a turn after the reveal", [&] { start(kOwn); }, 30},
        {"the next hand may start", [&] { deliver(end), deliver(next); }, 10},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.run();
        EXPECT_EQ(table().clock().startValue, s.seconds);
        EXPECT_EQ(table().clock().current, s.seconds);
    }
}

// Between hands both seats keep their panels: the next-hand notice clears
// the last deal, not the seats.
TEST_F(DiceTableTest, BothSeatsKeepTheirPanelsIntoTheNextHand)
{
    start(kOwn);
    CmGameEnd end;
    deliver(end);
    CmNextGameCanStart next;
    deliver(next);
    advance(500);
    EXPECT_TRUE(table().button(CMainDialog::IdReady)->GetVisible());
    for (uint32_t position : {CMainDialog::Own, CMainDialog::Other}) {
        SCOPED_TRACE(position);
        dice::DicePlayerPanel& p = table().panel(position);
        for (CuControl* c : std::initializer_list<CuControl*>{p.avatar(), p.nameLabel(), p.chipsLabel()})
            EXPECT_TRUE(c && c->GetVisible());
        EXPECT_FALSE(p.nameLabel()->GetText().empty());
    }
}

TEST_F(DiceTableTest, ThePanelOffersOnlyRaises)
{
    struct Row {
        const char* name;
        uint32_t count, face;        // the last bid
        std::vector<uint32_t> counts; // counts offered
        uint32_t chosen;              // a count chosen then
        std::vector<uint32_t> faces;  // faces offered for it
    } rows[] = {
        {"after 5 sixes", 5, 6, {6, 7, 8, 9, 10}, 6, {1, 2, 3, 4, 5, 6}},
        {"after 5 threes", 5, 3, {5, 6, 7, 8, 9, 10}, 5, {4, 5, 6}},
        {"after 5 threes, a higher count", 5, 3, {5, 6, 7, 8, 9, 10}, 6, {1, 2, 3, 4, 5, 6}},
        {"after 10 sixes", 10, 6, {}, 0, {}},
        {"after 2 threes", 2, 3, {2, 3, 4, 5, 6, 7, 8, 9, 10}, 2, {4, 5, 6}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        panel().setLastBid(row.count, row.face);
        EXPECT_EQ(offeredCounts(), row.counts);
        if (row.chosen) {
            panel().OnButton(DiceControlPanel::kFirstCountId + static_cast<int32_t>(row.chosen) - 2);
            EXPECT_EQ(offeredFaces(), row.faces);
        }
    }
    panel().reset();
    EXPECT_EQ(panel().selectedFace(), 0u);
    EXPECT_EQ(panel().selectedCount(), 0u);
}

TEST_F(DiceTableTest, BidsAreSentOnlyWhenTheyRaise)
{
    start(kOther);
    bid(kOther, 5, 3);
    EXPECT_TRUE(table().myTurn);
    EXPECT_TRUE(table().button(CMainDialog::IdOpen)->GetVisible());
    // The pot: 100 for the start and 2 × 100 for a bid of five, shown twice over.
    EXPECT_EQ(table().label(CMainDialog::IdPot)->GetText(), u"600");
    EXPECT_EQ(table().label(CMainDialog::IdStake)->GetText(), u"200");

    // A face chosen, then a count that the face no longer raises: nothing is sent.
    press(DiceControlPanel::kFirstCountId + 4); // 6
    press(DiceControlPanel::kFirstFaceId + 1);  // twos: 6 twos raises 5 threes
    press(DiceControlPanel::kFirstCountId + 3); // 5: 5 twos does not
    EXPECT_TRUE(enabled(panel().bidButton()));
    press(DiceControlPanel::kBidId);
    EXPECT_TRUE(sentOf<dice::CgDiceGuess>(received()).empty());
    // A raise goes, and pressing twice before the echo sends it twice (the server refuses the second).
    press(DiceControlPanel::kFirstFaceId + 3); // 5 fours
    press(DiceControlPanel::kBidId);
    press(DiceControlPanel::kBidId);
    auto sent = sentOf<dice::CgDiceGuess>(received());
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]->m_count, 5u);
    EXPECT_EQ(sent[0]->m_face, 4u);
    EXPECT_EQ(sent[0]->m_userId, kOwn);
    // The echo moves the turn to the other player.
    bid(kOwn, 5, 4);
    EXPECT_FALSE(table().myTurn);
    EXPECT_FALSE(table().button(CMainDialog::IdOpen)->GetVisible());
}

TEST_F(DiceTableTest, OwnDiceShowAfterTheShakingAndAllTenAfterTheOpen)
{
    start(kOwn);
    auto own = table().shownDice(CMainDialog::Own);
    EXPECT_EQ(own, (std::array<uint32_t, 5>{1, 1, 3, 4, 6}));
    EXPECT_EQ(table().shownDice(CMainDialog::Other), (std::array<uint32_t, 5>{}));
    bid(kOwn, 4, 3);
    dice::CgDiceOpen open;
    open.m_userId = kOther;
    deliver(open);
    // The server's resolved state opens the other player's dice.
    dice::CgCurGameInfo reveal;
    reveal.m_state = table().state();
    const uint8_t faces[5] = {2, 2, 5, 5, 6};
    for (int i = 0; i < 5; ++i)
        reveal.m_state.players[1].dice[i].face = faces[i];
    reveal.m_state.players[1].flag = 0;
    reveal.m_state.resolve();
    deliver(reveal);
    CmGameEnd end;
    deliver(end);
    EXPECT_EQ(table().shownDice(CMainDialog::Other), (std::array<uint32_t, 5>{2, 2, 5, 5, 6}));
    // Four threes with ones wild: one three and two ones (and none of the other's): not met.
    EXPECT_EQ(table().state().winnerId, kOther);
    EXPECT_EQ(table().gameRunning, 0u);
}

TEST_F(DiceTableTest, AReconnectDuringTheBiddingShowsTheLastBidAndThePanel)
{
    dice::CgCurGameInfo info;
    dice::CDiceAL& st = info.m_state;
    st.players[0].userId = kOwn;
    st.players[1].userId = kOther;
    st.players[1].flag = 1;
    st.baseStake = 100;
    st.applyBid(kOther, 3, 5, 0);
    deliver(info);
    EXPECT_EQ(table().gameRunning, 1u);
    EXPECT_TRUE(table().myTurn);
    EXPECT_EQ(table().label(CMainDialog::IdLastBidText)->GetText(), u"3 个");
    EXPECT_EQ(panel().lastCount(), 3u);
    EXPECT_FALSE(table().button(CMainDialog::IdOpen)->GetVisible());
    EXPECT_EQ(table().label(CMainDialog::IdPot)->GetText(), u"1000"); // twice 100 × (1 + 4)
}

}

namespace {

// The table's movies, seat panels, records and nudge, with the packages
// assetgen writes, so the movies load as in the program.
class DiceMoviesTest : public DiceTableTest {
protected:
    static void SetUpTestSuite() { testsupport::TableMoviePackage::open(); }
    static void TearDownTestSuite() { testsupport::TableMoviePackage::close(); }

    IuFlashView* window(dice::DiceMovieWindow w) { return view->table()->effects().view(w); }
    bool shown(dice::DiceMovieWindow w) { return window(w) && window(w)->getWindow()->isVisible(); }
    std::pair<int32_t, int32_t> placeOf(dice::DiceMovieWindow w)
    {
        platform::window::WindowRect r = window(w)->getWindow()->windowRect();
        return {r.left, r.top};
    }
    template <class Movie>
    Movie* movieIn(dice::DiceMovieWindow w)
    {
        return window(w) ? dynamic_cast<Movie*>(window(w)->movieHost().standIn()) : nullptr;
    }
    std::array<uint32_t, 5> rowFaces(dice::DiceMovieWindow w)
    {
        auto* row = movieIn<dice::DiceRowMovie>(w);
        return row ? row->faces() : std::array<uint32_t, 5>{};
    }
    // The open, the server's resolved state with the other player's dice, and the end.
    void openAndEnd(std::array<uint8_t, 5> otherFaces)
    {
        dice::CgDiceOpen open;
        open.m_userId = kOther;
        deliver(open);
        dice::CgCurGameInfo reveal;
        reveal.m_state = table().state();
        for (int i = 0; i < 5; ++i)
            reveal.m_state.players[1].dice[i].face = otherFaces[static_cast<size_t>(i)];
        reveal.m_state.players[1].flag = 0;
        reveal.m_state.resolve();
        deliver(reveal);
        CmGameEnd end;
        deliver(end);
    }
    void score(int64_t own, int64_t other, bool ownWon)
    {
        CmGameScore s;
        s.baseScore = 100;
        s.scores[0] = own, s.scores[1] = other;
        s.extras[0] = ownWon ? 1 : 0, s.extras[1] = ownWon ? 0 : 1;
        deliver(s);
    }
    int32_t c() { return (table().GetWidth() - 54) / 2; }
    int32_t h() { return table().GetHeight(); }
};

TEST_F(DiceMoviesTest, EachMoviePlaysInItsWindowWhenTheHandGetsThere)
{
    using namespace dice;
    startWithoutReveal(kOther);
    // The cups shake on both sides; no die shows yet.
    for (auto [w, x, y] : {std::tuple{OwnShakeWindow, c() - 165, h() - 342}, std::tuple{OtherShakeWindow, c() - 148, 0}}) {
        ASSERT_TRUE(shown(w));
        EXPECT_EQ(placeOf(w), std::pair(x, y));
        auto* shake = movieIn<DiceEffectMovie>(w);
        ASSERT_NE(shake, nullptr);
        EXPECT_EQ(shake->kind(), DiceEffectMovie::Kind::Shake);
        EXPECT_EQ(shake->duration(), 5500u);
    }
    EXPECT_FALSE(shown(OwnResultWindow));
    EXPECT_FALSE(table().bidPanel().countButton(2)->GetVisible());

    // The reveal: the own five dice in their movie, in dice order.
    advance(5600);
    ASSERT_TRUE(shown(OwnResultWindow));
    EXPECT_EQ(placeOf(OwnResultWindow), std::pair(c() - 150, h() - 253));
    EXPECT_EQ(rowFaces(OwnResultWindow), (std::array<uint32_t, 5>{1, 1, 3, 4, 6}));
    EXPECT_FALSE(shown(OtherResultWindow));

    // A bid: the bubble at the bidder's side, for 5 s.
    bid(kOther, 3, 4);
    ASSERT_TRUE(shown(BoastWindow));
    EXPECT_EQ(placeOf(BoastWindow), std::pair(c() - 145, 100));
    ASSERT_NE(movieIn<DiceEffectMovie>(BoastWindow), nullptr);
    EXPECT_EQ(movieIn<DiceEffectMovie>(BoastWindow)->kind(), DiceEffectMovie::Kind::Boast);
    EXPECT_EQ(movieIn<DiceEffectMovie>(BoastWindow)->duration(), 5000u);
    bid(kOwn, 4, 4);
    EXPECT_EQ(placeOf(BoastWindow), std::pair(c() - 145, h() - 439));

    // The end shows both rows; the score plays the win at the winner's side.
    openAndEnd({2, 2, 5, 6, 6});
    ASSERT_TRUE(shown(OtherResultWindow));
    EXPECT_EQ(placeOf(OtherResultWindow), std::pair(c() - 150, 88));
    EXPECT_EQ(rowFaces(OtherResultWindow), (std::array<uint32_t, 5>{2, 2, 5, 6, 6}));
    EXPECT_EQ(rowFaces(OwnResultWindow), (std::array<uint32_t, 5>{1, 1, 3, 4, 6}));
    score(300, -300, true);
    const int32_t m = c() - 500;
    EXPECT_EQ(placeOf(WinWindow), std::pair(m, h() - 421));
    EXPECT_EQ(placeOf(LoseWindow), std::pair(m, -31));
    ASSERT_NE(movieIn<DiceEffectMovie>(WinWindow), nullptr);
    EXPECT_EQ(movieIn<DiceEffectMovie>(WinWindow)->kind(), DiceEffectMovie::Kind::Win);
    EXPECT_EQ(movieIn<DiceEffectMovie>(LoseWindow)->kind(), DiceEffectMovie::Kind::Lose);
    EXPECT_EQ(movieIn<DiceEffectMovie>(WinWindow)->duration(), 2000u);
    // The next hand hides the rows again; a loss puts the win on the other side.
    startWithoutReveal(kOwn);
    EXPECT_FALSE(shown(OwnResultWindow));
    EXPECT_FALSE(shown(OtherResultWindow));
    advance(5600);
    openAndEnd({6, 6, 6, 6, 6});
    score(-500, 500, false);
    EXPECT_EQ(placeOf(WinWindow), std::pair(m, -81));
    EXPECT_EQ(placeOf(LoseWindow), std::pair(m, h() - 371));

    const std::vector<std::u16string> firstHand = {u"Diceres/Dice.swf",  u"Diceres/Dice.swf",  u"Diceres/Show_dice.swf",
                                                   u"Diceres/boast.swf", u"Diceres/boast.swf", u"Diceres/Show_dice.swf",
                                                   u"Diceres/Show_dice.swf", u"Diceres/Win.swf", u"Diceres/Lose.swf"};
    ASSERT_GE(table().moviesPlayed().size(), firstHand.size());
    EXPECT_EQ(std::vector<std::u16string>(table().moviesPlayed().begin(),
                                          table().moviesPlayed().begin() + static_cast<std::ptrdiff_t>(firstHand.size())),
              firstHand);
}

// The server restarts and the player answers 是: the table comes back as a
// new seat finds it, whatever the lost hand was doing. Beside the ready
// button stand no cups, no dice, no shake or bid and no blinking turn hand,
// also after the time the lost hand's shake would have run.
TEST_F(DiceMoviesTest, ARestartInAnyPhaseOfTheHandBringsTheTableBackClean)
{
    using namespace dice;
    struct Phase {
        const char* name;
        std::function<void()> reach;
    } phases[] = {
        {"the opening roll, the player to bid first", [&] { startWithoutReveal(kOwn); }},
        {"the opening roll, the other to bid first", [&] { startWithoutReveal(kOther); }},
        {"the player's turn to bid", [&] { start(kOwn); }},
        {"the other's bid shown, the player to answer", [&] { start(kOther), bid(kOther, 3, 4); }},
    };
    for (const Phase& phase : phases) {
        SCOPED_TRACE(phase.name);
        phase.reach();
        ASSERT_EQ(table().gameRunning, 1u);
        received();
        boxAnswer = platform::controls::ResultYes;
        server.close();
        table().pollChannels();
        int fd = platform::net::acceptTcp(listenFd);
        ASSERT_GE(fd, 0);
        server = NzMessaging::CzMsgChannel::adopt(fd);
        seatPlayers({kOwn, kOther}, 10000, 3);
        received();
        ASSERT_TRUE(table().button(CMainDialog::IdReady)->GetVisible());
        // What shows at any moment, for longer than a shake, in steps shorter than the hand's blink.
        const std::pair<int32_t, const char*> controls[] = {
            {CMainDialog::IdOwnCup, "own cup"}, {CMainDialog::IdOtherCup, "other cup"},
            {CMainDialog::IdHand, "turn hand"}, {CMainDialog::IdLastBidFace, "last bid's face"},
            {CMainDialog::IdLastBidText, "last bid's count"}, {CMainDialog::IdOpen, "open button"}};
        const std::pair<DiceMovieWindow, const char*> movies[] = {
            {OwnShakeWindow, "own shake"}, {OtherShakeWindow, "other shake"}, {OwnResultWindow, "own dice movie"},
            {OtherResultWindow, "other dice movie"}, {BoastWindow, "bid bubble"}};
        std::set<std::string> seen;
        for (int step = 0; step < 60; ++step) {
            advance(100);
            for (auto [id, name] : controls)
                if (table().GetControl(id)->GetVisible())
                    seen.insert(name);
            for (auto [w, name] : movies)
                if (shown(w))
                    seen.insert(name);
            if (table().shownDice(CMainDialog::Own) != std::array<uint32_t, 5>{})
                seen.insert("own faces");
            if (!table().button(CMainDialog::IdReady)->GetVisible())
                seen.insert("no ready button");
        }
        EXPECT_EQ(seen, std::set<std::string>{});
        EXPECT_EQ(table().myTurn, 0);
        EXPECT_EQ(table().gameRunning, 0u);
    }
}

TEST_F(DiceMoviesTest, MoviesAnimateOnlyWhileTheyRun)
{
    using namespace dice;
    startWithoutReveal(kOwn);
    platform::movie::MovieHost& shake = window(OwnShakeWindow)->movieHost();
    shake.advance(1); // the first advance starts it
    EXPECT_GT(shake.nextAdvanceMs(), 0u);
    shake.advance(5500);
    EXPECT_EQ(shake.nextAdvanceMs(), 0u);
    EXPECT_FALSE(shake.needsDraw() && shake.standIn()->animating());

    advance(5600);
    platform::movie::MovieHost& row = window(OwnResultWindow)->movieHost();
    row.advance(1);
    EXPECT_TRUE(row.standIn()->animating()); // the dice settle
    row.advance(DiceRowMovie::kTumbleMs);
    EXPECT_FALSE(row.standIn()->animating());
    EXPECT_EQ(row.nextAdvanceMs(), 0u);
    // A face outside one to six shows a blank die.
    window(OwnResultWindow)->callFunction(NzFoundation::CzString(u"rollDices"), [] {
        CuArgumentList args;
        for (int32_t f : {1, 7, 0, 6, -2})
            appendArgument(args, CuPrimitiveArg::makeInt(f));
        return args;
    }());
    EXPECT_EQ(rowFaces(OwnResultWindow), (std::array<uint32_t, 5>{1, 0, 0, 6, 0}));
}

TEST_F(DiceMoviesTest, TheFrameIsNudgedASecondAfterTheRevealAndTheSnapshot)
{
    const int32_t left = frame.windowRect().left;
    startWithoutReveal(kOwn);
    advance(5600);
    EXPECT_EQ(frame.windowRect().left, left);
    advance(1000);
    EXPECT_EQ(frame.windowRect().left, left + 1);
    EXPECT_EQ(frame.windowRect().width(), 1028);
    advance(3000);
    EXPECT_EQ(frame.windowRect().left, left + 1); // once
    dice::CgCurGameInfo info;
    info.m_state = table().state();
    deliver(info);
    advance(1000);
    EXPECT_EQ(frame.windowRect().left, left); // and back
}

TEST_F(DiceMoviesTest, RecordsOfTwoHandsAndThePotOfThreeBids)
{
    table().createPopups(); // as the program does at its start
    startWithoutReveal(kOther);
    advance(5600);
    // Bids of 2, 5 and 7 at base 100: a pot of 100 × (1 + 1 + 2 + 4) shown twice over, the last stake 400.
    bid(kOther, 2, 3);
    bid(kOwn, 5, 3);
    bid(kOther, 7, 3);
    EXPECT_EQ(table().label(CMainDialog::IdPot)->GetText(), u"2400");
    EXPECT_EQ(table().label(CMainDialog::IdStake)->GetText(), u"400");
    openAndEnd({3, 3, 3, 3, 3});
    score(300, -300, true);
    const cardgame::HandResult& r = table().handResult().result();
    EXPECT_EQ(r.names, (std::vector<std::u16string>{u"player301", u"player302"}));
    EXPECT_EQ(r.balances, (std::vector<int64_t>{1300, 700}));
    EXPECT_EQ(r.scores, (std::vector<int64_t>{300, -300}));
    EXPECT_EQ(table().panel(CMainDialog::Own).chipsLabel()->GetText(), u"筹码：1,300");
    // The hand result stays hidden: the movies and the dice show the result.
    ASSERT_NE(table().resultPopup(), nullptr);
    EXPECT_FALSE(table().resultPopup()->isVisible());

    startWithoutReveal(kOwn);
    advance(5600);
    openAndEnd({1, 1, 1, 1, 1});
    score(-500, 500, false);
    // The history of (300, -300) and (-500, 500) sums to -200 and 200.
    const auto& entries = table().history().entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].hand, 1u);
    EXPECT_EQ(entries[1].hand, 2u);
    std::u16string doc = table().history().document();
    EXPECT_NE(doc.find(u"<payoff>-200</payoff>"), std::u16string::npos) << NzFoundation::CzString(doc).utf8();
    EXPECT_NE(doc.find(u"<payoff>200</payoff>"), std::u16string::npos);
    EXPECT_EQ(table().handResult().result().balances, (std::vector<int64_t>{800, 1200}));
    // Two names are all the record keeps.
    dice::DiceResultRecord record;
    EXPECT_TRUE(record.addPlayerName(u"a"));
    EXPECT_TRUE(record.addPlayerName(u"b"));
    EXPECT_FALSE(record.addPlayerName(u"c"));
    EXPECT_EQ(record.result().names, (std::vector<std::u16string>{u"a", u"b"}));
}

TEST_F(DiceMoviesTest, PanelsShowAvatarsAndTheButtonsBlink)
{
    using dice::DicePlayerPanel;
    DicePlayerPanel& own = table().panel(CMainDialog::Own);
    EXPECT_EQ(own.avatarFile(), u"commonres/icon/player_3_s.dds");
    ASSERT_NE(own.avatar(), nullptr);
    EXPECT_EQ(own.avatar()->GetID(), CMainDialog::IdAvatar);
    EXPECT_TRUE(own.avatar()->GetVisible());
    EXPECT_EQ(own.honourLabel()->GetText(), u"荣誉：0");
    ASSERT_NE(table().panel(CMainDialog::Other).avatar(), nullptr);
    EXPECT_EQ(table().panel(CMainDialog::Other).avatar()->GetID(), CMainDialog::IdAvatar + 1);
    const int32_t w = table().GetWidth(), d = (w - 54) / 2 - 400;
    EXPECT_EQ(own.avatar()->GetBoundingBox().left, d);
    // An avatar number above 1000 shows avatar 1.
    CmUserInfoOp user;
    user.m_userId = kOther;
    user.m_mask = 0x01;
    user.m_picture = 1500;
    user.m_nikeName = NzFoundation::CzString("player302");
    deliver(user);
    EXPECT_EQ(table().panel(CMainDialog::Other).avatarFile(), u"commonres/icon/player_1_s.dds");

    // After a hand's score the history button's face swaps halves every 400 ms until it is pressed.
    startWithoutReveal(kOwn);
    advance(5600);
    openAndEnd({2, 2, 2, 2, 2});
    score(100, -100, true);
    auto face = [&] { return table().button(CMainDialog::IdHistory)->GetElement(0)->TextureRect.left; };
    std::vector<int32_t> seen;
    for (int i = 0; i < 4; ++i) {
        advance(400);
        seen.push_back(face());
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{45, 0, 45, 0}));
    press(CMainDialog::IdHistory);
    advance(800);
    EXPECT_EQ(face(), 0);
    // A chat line makes the chat button blink the same way.
    table().notifyChatActivity();
    advance(400);
    EXPECT_EQ(table().button(CMainDialog::IdChat)->GetElement(0)->TextureRect.left, 75);
}

}

namespace {

// The server is lost in every phase of a hand that runs on a timer, and the
// player answers 是: the table shows and runs nothing of the lost hand (no
// shake, dice, bid or result movie, no turn clock or ready countdown, no
// blinking hand), seated again it is the table a new seat finds, and the next
// hand plays.
TEST_F(DiceMoviesTest, ALostServerInAnyPhaseOfTheHandLeavesAFreshTableAndTheNextHandPlays)
{
    using namespace dice;
    auto running = [&](uint32_t timer) { EXPECT_TRUE(timerRunning(timer)) << "the phase's timer " << timer; };
    auto handEnds = [&] { start(kOther), bid(kOther, 3, 4), openAndEnd({2, 2, 5, 6, 6}), score(300, -300, true); };
    const std::vector<cardtest::HandPhase> phases = {
        {"the opening roll", [&] { startWithoutReveal(kOwn), running(CMainDialog::TimerReveal); }},
        {"the player's turn clock", [&] { start(kOwn), running(CMainDialog::TimerClock); }},
        {"the other's turn clock, his bid shown", [&] { start(kOther), bid(kOther, 3, 4), running(CMainDialog::TimerClock); }},
        {"the hand's end and its movies", [&] { handEnds(); }},
        {"between hands, the ready countdown", [&] {
             handEnds();
             CmNextGameCanStart next;
             deliver(next);
             running(CMainDialog::TimerClock);
         }},
    };
    // The history button blinks on for the lost hand's record, which the table keeps.
    expectEveryLostHandLeavesAFreshTable(phases, [&] { seatPlayers({kOwn, kOther}, 10000, 3); }, {},
                                         {CMainDialog::TimerHistoryBlink});

    received();
    table().OnGUIEvent(CU_EVENT_BUTTON_CLICKED, CMainDialog::IdReady, table().button(CMainDialog::IdReady), nullptr);
    EXPECT_EQ(count(received(), "CmGameReady"), 1);
    start(kOwn);
    EXPECT_EQ(table().shownDice(CMainDialog::Own), (std::array<uint32_t, 5>{1, 1, 3, 4, 6}));
    EXPECT_EQ(table().clock().current, 30u);
}

}

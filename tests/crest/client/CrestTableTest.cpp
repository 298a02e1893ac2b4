// The Crest table dialog against a scripted game server: the deal with
// hidden rival hands, calls, the cast-off, kicks and the counter-kick, the
// subsidy, tricks and free leads, the end of a deal and snapshots.
#include "crest/client/CCrestView.h"
#include "crest/commands/CrestCommands.h"

#include "CardTableFixture.h"

#include "platform/web/CommunitySite.h"
#include "ui/controls/CuButton.h"
#include "ui/controls/CuPanel.h"

#include <gtest/gtest.h>

namespace {

using namespace crest;
constexpr uint32_t kOwn = 101, kNext = 102, kPrev = 103; // seats 0, 1, 2

CardList cards(std::initializer_list<CCard> list)
{
    CardList l;
    for (const CCard& c : list)
        l.add(c);
    return l;
}

CardList hidden(uint32_t n)
{
    CardList l;
    for (uint32_t i = 0; i < n; ++i)
        l.add(kHiddenCard);
    return l;
}

class CrestTable : public cardtest::CardTableFixture<CCrestView> {
protected:
    void SetUp() override
    {
        openTable(kOwn, &registerCrestCommands);
        joinAsLobby();
        seatAll();
    }
    void seatAll() { seatPlayers({kOwn, kNext, kPrev}); }

    bool visible(int32_t id) { return table().button(id) && table().button(id)->GetVisible(); }
    bool enabled(int32_t id) { return table().button(id) && table().button(id)->GetEnabled(); }

    // The own seat gets own; the others six hidden cards. The table runs
    // animateMs of the deal.
    void deal(const CardList& own, uint32_t animateMs = 3000)
    {
        CgCrestStart start;
        start.m_userIds = {kOwn, kNext, kPrev};
        start.m_hands = {own, hidden(6), hidden(6)};
        deliver(start);
        advance(animateMs); // six steps of the deal, then the sorted hand
    }
    static CardList ownDeal() { return cards({{3, 1}, {14, 1}, {15, 2}, {12, 3}, {12, 4}, {17, 1}}); }

    template <class Command>
    void user(uint32_t id)
    {
        Command c;
        c.m_userId = id;
        deliver(c);
    }
    void call(uint32_t id, uint32_t value, const CardList& shown = {})
    {
        CgCrestCall c;
        c.m_userId = id;
        c.m_call = value;
        c.m_shownHand = shown;
        deliver(c);
    }
    void discard(uint32_t id, const CardList& played)
    {
        CgCrestDiscard c;
        c.m_userId = id;
        c.m_cards = played;
        deliver(c);
    }
    // The player calls 宣, nobody casts off or kicks, and the player leads.
    void leadAfterXuan()
    {
        user<CgCrestFirstCall>(kOwn);
        call(kOwn, kCallXuan);
        user<CgCrestGiveUpCastOff>(kOwn);
        user<CgCrestGiveUpChuai>(kNext);
        user<CgCrestGiveUpChuai>(kPrev);
        user<CgCrestFirstDiscardID>(kOwn);
    }
    // The server's reveal after the player's last card: every remaining card,
    // nobody to move.
    void revealTheEnd()
    {
        CgCurGameInfo reveal;
        CrestGameState& s = reveal.m_state;
        s.setSeats(kOwn, kNext, kPrev);
        s.phase = CrestPhase::TrickPlay;
        s.declarer = kOwn;
        s.seats[0].call = kCallXuan;
        s.seats[0].place = 1;
        s.seats[1].hand = cards({{13, 2}, {16, 1}});
        s.seats[1].place = 2;
        s.seats[2].hand = cards({{14, 3}});
        s.seats[2].place = 2;
        s.lastPlayer = kOwn;
        s.lastPlay = cards({{17, 1}});
        s.current = 0;
        deliver(reveal);
    }
    // The declarer's win: 40 to him, 20 from each rival.
    void scoreTheDeclarersWin()
    {
        CmGameScore score;
        score.baseScore = 20;
        score.scores[0] = 40, score.scores[1] = -20, score.scores[2] = -20;
        score.extras[0] = 1;
        deliver(score);
    }
};

TEST_F(CrestTable, TheDealShowsTheOwnSixCardsAndSixHiddenCardsForEachRival)
{
    deal(ownDeal());
    auto& hands = table().hands();
    ASSERT_EQ(hands.group(0).size(), 6u);
    // Sorted high to low: the big joker first (image 101), the three of hearts last (23).
    EXPECT_EQ(hands.group(0).at(0)->textureId, 101u);
    EXPECT_EQ(hands.group(0).at(5)->textureId, 23u);
    for (size_t g : {1u, 2u}) {
        EXPECT_EQ(hands.group(g).size(), 6u);
        EXPECT_EQ(hands.group(g).at(0)->textureId, 102u) << "a rival's card shows its back";
    }
    EXPECT_EQ(table().state().seatOfUser(kNext)->hand, hidden(6));
}

TEST_F(CrestTable, TheFirstCallerHoldingTheRedAceMayCallBao)
{
    struct Row {
        const char* name;
        CardList hand;
        bool bao;
    } rows[] = {
        {"red ace", ownDeal(), true},
        {"no red ace", cards({{3, 1}, {14, 2}, {15, 2}, {12, 3}, {12, 4}, {17, 1}}), false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        deal(r.hand);
        user<CgCrestFirstCall>(kOwn);
        EXPECT_TRUE(visible(CMainDialog::IdXuan));
        EXPECT_TRUE(visible(CMainDialog::IdTan));
        EXPECT_TRUE(visible(CMainDialog::IdCallPass));
        EXPECT_EQ(enabled(CMainDialog::IdBao), r.bao);
        received();
    }
}

TEST_F(CrestTable, AShownCallOpensTheCallersHandToEveryone)
{
    deal(ownDeal());
    user<CgCrestFirstCall>(kNext);
    CardList nextHand = cards({{13, 1}, {16, 1}, {13, 2}, {12, 1}, {15, 1}, {14, 3}});
    call(kNext, kCallTan, nextHand);
    auto& g = table().hands().group(2);
    EXPECT_TRUE(table().hands().facesShown(2));
    EXPECT_EQ(g.mode(), cardgame::CCardSurfaceGroup::Fanned);
    EXPECT_EQ(g.at(0)->textureId, 100u) << "the small joker first";
    EXPECT_TRUE(table().panel(CMainDialog::Next).callImageShown(CPlayerPanel::Tan));
}

// The declarer of 宣 passes the cast-off by itself when its call comes back;
// taking over while that decision is still its own must not send it again.
TEST_F(CrestTable, ADeclarerUnderTakeOverPassesTheCastOffOnce)
{
    deal(ownDeal());
    user<CgCrestFirstCall>(kOwn);
    received();
    call(kOwn, kCallXuan);
    table().entrust();
    auto sent = received();
    EXPECT_EQ(count(sent, "CgCrestGiveUpCastOff"), 1);
    EXPECT_EQ(count(sent, "CgCrestEntrust"), 1);
}

TEST_F(CrestTable, KicksComeRoundAndTheDeclarerMayCounterKick)
{
    deal(ownDeal());
    user<CgCrestFirstCall>(kOwn);
    call(kOwn, kCallTanBao);
    EXPECT_TRUE(visible(CMainDialog::IdCastOff));
    EXPECT_TRUE(enabled(CMainDialog::IdCastOff)) << "the hand holds the big joker";
    // A single small card is no cast-off set: refused before anything is sent.
    table().hands().group(0).raiseCards({{3, 1}});
    received();
    table().castOffCards();
    EXPECT_EQ(boxes.back(), "不符合舍牌规则");
    EXPECT_EQ(count(received(), "CgCrestCastOffCards"), 0);
    table().hands().group(0).lowerAll();
    CgCrestCastOffCards castOff;
    castOff.m_userId = kOwn;
    castOff.m_cards = cards({{17, 1}});
    deliver(castOff);
    EXPECT_EQ(table().hands().group(6).size(), 1u) << "the cast-off pile";
    EXPECT_EQ(table().hands().group(0).size(), 5u);
    user<CgCrestChuai>(kNext);
    EXPECT_FALSE(visible(CMainDialog::IdCounterKick)) << "the previous seat has not decided";
    user<CgCrestGiveUpChuai>(kPrev);
    EXPECT_TRUE(visible(CMainDialog::IdCounterKick));
    EXPECT_TRUE(table().panel(CMainDialog::Next).callImageShown(CPlayerPanel::Chuai));
    received();
    table().sendChuaiBack(true);
    EXPECT_EQ(count(received(), "CgCrestChuaiBack"), 1);
}

// With hidden hands the client cannot find the red ace: the server's notice names its holder.
TEST_F(CrestTable, WhenEverybodyPassesTheServerNamesTheSubsidysDeclarer)
{
    deal(cards({{3, 1}, {4, 2}, {5, 2}, {12, 3}, {12, 4}, {13, 1}}));
    user<CgCrestFirstCall>(kNext);
    user<CgCrestGiveUpCall>(kNext);
    user<CgCrestGiveUpCall>(kPrev);
    EXPECT_EQ(table().state().subsidy, 0) << "nothing is decided on hidden cards";
    user<CgCrestGiveUpCall>(kOwn);
    EXPECT_EQ(table().state().declarer, 0u);
    EXPECT_EQ(table().state().subsidy, 0);
    user<CgCrestChiBuZhu>(kPrev);
    EXPECT_EQ(table().state().declarer, kPrev);
    EXPECT_EQ(table().state().subsidy, 1);
    EXPECT_EQ(table().effects().shown(0), u"flash/chibuzhu.swf");
}

TEST_F(CrestTable, TricksFromHiddenHandsFreeLeadsAndRefusals)
{
    deal(ownDeal());
    user<CgCrestFirstCall>(kOwn);
    call(kOwn, kCallXuan);
    user<CgCrestGiveUpCastOff>(kOwn);
    user<CgCrestGiveUpChuai>(kNext);
    user<CgCrestGiveUpChuai>(kPrev);
    user<CgCrestFirstDiscardID>(kOwn);
    EXPECT_TRUE(visible(CMainDialog::IdPlay));
    EXPECT_FALSE(enabled(CMainDialog::IdPass)) << "the leader cannot pass";
    received();
    table().OnPlay();
    EXPECT_EQ(boxes.back(), "请选择要出的牌");
    table().promptPlay();
    table().OnPlay();
    auto sent = received();
    auto* play = dynamic_cast<CgCrestDiscard*>(find(sent, "CgCrestDiscard"));
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->m_cards, cards({{3, 1}})) << "the lowest card leads";
    discard(kOwn, cards({{3, 1}}));
    EXPECT_EQ(table().hands().group(3).size(), 1u);
    // The next seat plays a king from its hidden hand: one hidden card fewer.
    discard(kNext, cards({{13, 2}}));
    EXPECT_EQ(table().state().seatOfUser(kNext)->hand.count(), 5u);
    EXPECT_EQ(table().hands().group(2).size(), 5u);
    EXPECT_EQ(table().hands().group(5).at(0)->textureId, 13u + 40u);
    user<CgCrestGiveUpDiscard>(kPrev);
    EXPECT_TRUE(table().passMark(CMainDialog::Previous)->GetVisible());
    // Own turn against the king: a pair is of another kind, a queen too low.
    ASSERT_EQ(table().state().current, kOwn);
    for (auto [raise, box] : {std::pair{std::vector<cardgame::SurfaceCard>{{12, 3}, {12, 4}}, std::string("出牌的类型不对")},
                              std::pair{std::vector<cardgame::SurfaceCard>{{12, 3}}, std::string("出的牌大不过上家")}}) {
        table().hands().group(0).lowerAll();
        table().hands().group(0).raiseCards(raise);
        table().OnPlay();
        EXPECT_EQ(boxes.back(), box);
    }
    EXPECT_EQ(count(received(), "CgCrestDiscard"), 0);
}

// Released 0.8 s into the own turn, the take-over plays nothing: the turn,
// its buttons and its clock are the player's again.
TEST_F(CrestTable, ReleasingTheTakeOverOnTheOwnTurnGivesTheTurnBack)
{
    deal(ownDeal());
    user<CgCrestFirstCall>(kOwn);
    call(kOwn, kCallXuan);
    user<CgCrestGiveUpCastOff>(kOwn);
    user<CgCrestGiveUpChuai>(kNext);
    table().entrust(); // not the own turn: nothing is played now
    user<CgCrestGiveUpChuai>(kPrev);
    user<CgCrestFirstDiscardID>(kOwn); // the own lead, taken over
    received();
    ASSERT_TRUE(table().takeOverDialog().isModal());
    advance(800);
    table().takeOverDialog().closeModal(); // the release button's action
    advance(2000);
    auto sent = received();
    EXPECT_EQ(count(sent, "CgCrestDiscard") + count(sent, "CgCrestGiveUpDiscard"), 0) << "the player's turn is his";
    auto off = sentOf<CgCrestEntrust>(sent);
    ASSERT_EQ(off.size(), 1u);
    EXPECT_EQ(off[0]->m_entrust, 0);
    EXPECT_TRUE(visible(CMainDialog::IdPlay));
    EXPECT_GT(table().clock().current, 0u);
}

TEST_F(CrestTable, TheEndOpensTheRemainingHandsAndShowsTheResultRows)
{
    deal(ownDeal());
    leadAfterXuan();
    revealTheEnd();
    EXPECT_FALSE(visible(CMainDialog::IdPlay)) << "nobody is to move in the reveal";
    CmGameEnd end;
    deliver(end);
    EXPECT_EQ(table().gameOverLayout, 1);
    EXPECT_EQ(table().hands().group(1).mode(), cardgame::CCardSurfaceGroup::Fanned);
    EXPECT_EQ(table().hands().group(1).at(0)->textureId, 14u + 60u);
    EXPECT_EQ(table().hands().group(2).at(0)->textureId, 100u);
    scoreTheDeclarersWin();
    const std::u16string& xml = table().lastResultXml();
    EXPECT_NE(xml.find(u"<description>行为</description>\n<res>宣</res>"), std::u16string::npos);
    EXPECT_NE(xml.find(u"<description>战况</description>\n<res>获胜</res>\n<res>失败</res>\n<res>失败</res>"),
              std::u16string::npos);
    EXPECT_EQ(table().effects().shown(1), u"flash/Win1.swf");
}

// A player who comes back mid-deal sees the buttons of the decision that is its own.
TEST_F(CrestTable, ASnapshotRestoresTheDueDecision)
{
    struct Row {
        const char* name;
        CrestPhase phase;
        uint32_t declarer, lastPlayer;
        bool previousKicked;
        int32_t button;
    } rows[] = {
        {"a call", CrestPhase::Calling, 0, 0, false, CMainDialog::IdXuan},
        {"a kick", CrestPhase::Calling, kNext, 0, false, CMainDialog::IdKick},
        {"the cast-off", CrestPhase::Calling, kOwn, 0, false, CMainDialog::IdNoCastOff},
        {"the counter-kick", CrestPhase::Calling, kOwn, 0, true, CMainDialog::IdCounterKick},
        {"a play", CrestPhase::TrickPlay, kOwn, kNext, false, CMainDialog::IdPlay},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CgCurGameInfo info;
        CrestGameState& s = info.m_state;
        s.setSeats(kOwn, kNext, kPrev);
        s.seats[0].hand = ownDeal();
        s.seats[1].hand = hidden(6);
        s.seats[2].hand = hidden(6);
        s.phase = r.phase;
        s.declarer = r.declarer;
        if (r.declarer)
            s.seatOfUser(r.declarer)->call = kCallXuan;
        s.seats[2].kickDecided = r.previousKicked;
        s.seats[2].kicked = r.previousKicked;
        s.seats[1].kickDecided = r.previousKicked;
        s.lastPlayer = r.lastPlayer;
        if (r.lastPlayer)
            s.lastPlay = cards({{12, 2}});
        s.freeLead = 0;
        s.current = kOwn;
        deliver(info);
        EXPECT_TRUE(visible(r.button));
        if (r.phase == CrestPhase::TrickPlay) {
            EXPECT_TRUE(table().passMark(CMainDialog::Previous)->GetVisible()) << "the previous seat passed";
        }
        EXPECT_EQ(table().hands().group(1).size(), 6u);
    }
}

TEST_F(CrestTable, TheRechargeButtonOpensTheCommunitysPageInTheBrowser)
{
    platform::web::setCommunityServer("10.2.3.4", 8080);
    std::vector<std::string> opened = pagesOpenedByClicking(CMainDialog::IdRecharge);
    platform::web::setCommunityServer("127.0.0.1", 8080);
    EXPECT_EQ(opened, std::vector<std::string>{"https://10.2.3.4:8080/recharge.html"});
}

TEST_F(CrestTable, TheHistoryButtonRestsUntilTheHistoryWindowsOk)
{
    checkHistoryButtonRestsUntilOk(CMainDialog::IdHistory);
}

}

namespace {

// The server is lost in every phase of a hand that runs on a timer, and the
// player answers 是: the table shows and runs nothing of the lost hand (no
// card dealt on after it, no clock, no effect), seated again it is the table
// a new seat finds, and the next deal plays.
TEST_F(CrestTable, ALostServerInAnyPhaseOfTheHandLeavesAFreshTableAndTheNextDealPlays)
{
    auto running = [&](uint32_t timer) { EXPECT_TRUE(timerRunning(timer)) << "the phase's timer " << timer; };
    auto handEnds = [&] {
        revealTheEnd();
        CmGameEnd end;
        deliver(end);
        scoreTheDeclarersWin();
    };
    const std::vector<cardtest::HandPhase> phases = {
        {"the deal's animation", [&] { deal(ownDeal(), 300), running(CMainDialog::TimerDeal); }},
        {"the sorted hand due after the deal", [&] {
             deal(ownDeal(), 0);
             for (int i = 0; i < 100 && !timerRunning(CMainDialog::TimerShowHand); ++i)
                 advance(50, 50);
             running(CMainDialog::TimerShowHand);
         }},
        {"the calls, the player's clock running", [&] {
             deal(ownDeal()), user<CgCrestFirstCall>(kOwn), running(CMainDialog::TimerClock);
         }},
        {"the play, the player's lead", [&] { deal(ownDeal()), leadAfterXuan(), running(CMainDialog::TimerClock); }},
        {"the hand's end and its effects", [&] { deal(ownDeal()), leadAfterXuan(), handEnds(); }},
        {"between hands", [&] {
             deal(ownDeal()), leadAfterXuan(), handEnds();
             CmNextGameCanStart next;
             deliver(next);
         }},
    };
    expectEveryLostHandLeavesAFreshTable(phases, [&] { seatAll(); }, {});

    click(CMainDialog::IdReady);
    EXPECT_EQ(count(received(), "CmGameReady"), 1);
    deal(ownDeal());
    EXPECT_EQ(table().hands().group(0).size(), 6u);
    user<CgCrestFirstCall>(kOwn);
    EXPECT_NE(table().clock().current, 0u);
}

}

// The pig table's dispatch and handlers against a scripted game server, both
// rule modes: deal, showing, a trick with its pause, the hand's end and the
// restore of a running hand.
#include "PigTableFixture.h"

#include "pig/client/CGameSound.h"

#include "TempFolder.h"

#include "cardgame/client/CCardSurfaceGroup.h"
#include "foundation/xml/AtriumConfig.h"
#include "platform/web/CommunitySite.h"
#include "toolkit/web/CommunityConfig.h"
#include "ui/controls/CuButton.h"
#include "ui/controls/CuStatic.h"
#include "ui/controls/CuTypes.h"

#include <algorithm>
#include <thread>

namespace {

using namespace pigtest;
using pig::CCard;
using pig::CardList;
using pig::CMainDialog;

// 13 cards: the 2 to 8 of clubs, the pig, the 3 to 5 of spades, the 5 and 6 of diamonds.
CardList oneDeckHand()
{
    CardList out;
    for (uint32_t v = 2; v <= 8; ++v)
        out.add(CCard(v, pig::kClubs));
    out.add(pig::kPig);
    for (uint32_t v = 3; v <= 5; ++v)
        out.add(CCard(v, pig::kSpades));
    out.add(CCard(5, pig::kDiamonds));
    out.add(CCard(6, pig::kDiamonds));
    return out;
}

bool visible(CuButton* b) { return b && b->GetVisible(); }

class PigTableTest : public PigTableFixture {
protected:
    void SetUp() override
    {
        PigTableFixture::SetUp();
        joinAsLobby();
        seatAll();
        received();
    }
};

TEST_F(PigTableTest, OneDeckDealShowsTheHandAndOffersTheShowingOfThePig)
{
    deal(oneDeckHand());
    ASSERT_NE(table().engine(), nullptr);
    EXPECT_TRUE(table().engine()->hasShowPhase());
    for (size_t r = 0; r < 4; ++r)
        EXPECT_EQ(table().hands().row(r).size(), 13u) << r;
    EXPECT_TRUE(table().dispatchEnabled);
    EXPECT_TRUE(visible(table().button(CMainDialog::IdShow)));
    EXPECT_TRUE(visible(table().button(CMainDialog::IdPass)));
    EXPECT_TRUE(table().button(CMainDialog::IdShow)->GetEnabled());
    // The pig is raised, nothing else; the hand lies sorted, clubs before spades... by suit then value down.
    CardList raised;
    table().hands().row(0).getRaisedCards(raised);
    EXPECT_EQ(raised, CardList{pig::kPig});
    EXPECT_EQ(table().hands().row(0).at(0)->card.suit, uint32_t(pig::kSpades));

    // Show: the request, then the echo fills the own shown pile and hides the buttons.
    table().OnGUIEvent(0, CMainDialog::IdShow, nullptr, nullptr);
    auto shows = sentOf<pig::CgGameShow>(received());
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0]->m_cards.cards(), CardList{pig::kPig});
    pig::CgGameShow echo;
    echo.m_userId = kOwn;
    echo.m_cards.assign(CardList{pig::kPig});
    deliver(echo);
    EXPECT_FALSE(visible(table().button(CMainDialog::IdShow)));
    EXPECT_EQ(table().piles().pile(4).cards(), CardList{pig::kPig});
    EXPECT_EQ(table().engine()->kindShown[0], 1);
    // Another seat's pass shows nothing.
    pig::CgGameShow pass;
    pass.m_userId = kNext;
    deliver(pass);
    EXPECT_TRUE(table().piles().pile(6).cards().empty());
}

TEST_F(PigTableTest, TwoDeckDealHasNoShowingAndTwentySixCards)
{
    CardList hand;
    for (uint32_t v = 2; v <= 14; ++v) {
        hand.add(CCard(v, pig::kClubs));
        hand.add(CCard(v, pig::kClubs));
    }
    deal(hand, pig::CgGameStart::kTwoDecks);
    ASSERT_NE(table().engine(), nullptr);
    EXPECT_FALSE(table().engine()->hasShowPhase());
    EXPECT_EQ(table().ruleMode(), 1u);
    EXPECT_EQ(table().hands().row(0).size(), 26u);
    EXPECT_EQ(table().hands().row(3).size(), 26u);
    EXPECT_FALSE(visible(table().button(CMainDialog::IdShow)));
    EXPECT_FALSE(table().clock().isVisible());
}

TEST_F(PigTableTest, ATrickIsPlayedCheckedCollectedAndScored)
{
    deal(oneDeckHand());
    passAllShows();
    pig::CgGameFirstDiscardPlayer first;
    first.setUserId(kOwn);
    deliver(first);
    EXPECT_TRUE(visible(table().button(CMainDialog::IdPlay)));
    EXPECT_TRUE(visible(table().button(CMainDialog::IdPrompt)));

    // Two raised cards, then a card the first trick does not allow, then the prompt.
    table().hands().row(0).lowerAll();
    table().hands().row(0).raiseCards({{3, pig::kSpades}, {4, pig::kSpades}});
    table().OnPlay();
    table().hands().row(0).lowerAll();
    table().hands().row(0).raiseCards({{3, pig::kSpades}});
    table().OnPlay();
    EXPECT_EQ(boxes, (std::vector<std::string>{"只可以出一张", "出的牌不符合规则"}));
    table().OnGUIEvent(0, CMainDialog::IdPrompt, nullptr, nullptr);
    table().OnGUIEvent(0, CMainDialog::IdPlay, nullptr, nullptr);
    auto plays = sentOf<pig::CgGameDiscard>(received());
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0]->m_cards.cards(), CardList{pig::kClubTwo});
    // The table moves only on the echo.
    EXPECT_EQ(table().hands().row(0).size(), 13u);

    discard(kOwn, pig::kClubTwo);
    discard(kNext, CCard(9, pig::kClubs));
    discard(kOpposite, CCard(2, pig::kHearts));
    EXPECT_EQ(table().hands().row(0).size(), 12u);
    EXPECT_EQ(table().hands().row(1).size(), 13u); // the previous seat has not played
    // The fourth card completes the trick: the next seat's 9 takes it, and the
    // flow of commands stops until the trick has been collected.
    discard(kPrev, CCard(14, pig::kHearts));
    EXPECT_EQ(table().hands().row(1).size(), 12u);
    EXPECT_FALSE(table().dispatchEnabled);
    ASSERT_EQ(table().engine()->seats[1].won.count(), 2u); // the two hearts
    // A command that arrives meanwhile waits.
    pig::CgGameFirstDiscardPlayer next;
    next.setUserId(kNext);
    deliver(next);
    EXPECT_EQ(table().engine()->leader, 0u);
    // The collection waits a calendar second, then moves the cards in two steps.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    advance(1600);
    EXPECT_LT(table().collectStep(), 4u);
    advance(600);
    EXPECT_TRUE(table().dispatchEnabled);
    table().pollChannels();
    EXPECT_EQ(table().engine()->leader, kNext);
    // The next seat's pile: the heart ace and the two of hearts, ace first; -50 points.
    EXPECT_EQ(table().piles().pile(2).cards(), (CardList{CCard(14, pig::kHearts), CCard(2, pig::kHearts)}));
    ASSERT_NE(table().scoreLabel(2), nullptr);
    EXPECT_EQ(table().scoreLabel(2)->GetText(), u"-50");
    EXPECT_TRUE(table().scoreLabel(2)->GetVisible());
}

// Played for by the server, the player's following turn still moves the
// clock to the own seat and restarts it.
TEST_F(PigTableTest, UnderTakeOverTheClockMovesToTheOwnTurn)
{
    deal(oneDeckHand());
    passAllShows();
    takeOverNotice();
    ASSERT_TRUE(table().entrusted);
    pig::CgGameFirstDiscardPlayer first;
    first.setUserId(kNext);
    deliver(first);
    struct Step {
        uint32_t user;
        CCard card;
        int32_t clockSeat; // display position: 0 own, 1 previous, 2 next, 3 opposite
    } steps[] = {
        {kNext, CCard(9, pig::kClubs), 3},
        {kOpposite, CCard(2, pig::kHearts), 1},
        {kPrev, CCard(14, pig::kHearts), 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.user);
        advance(5000); // the clock of the seat before has run down a little
        discard(s.user, s.card);
        EXPECT_EQ(table().clock().seat, s.clockSeat);
        EXPECT_EQ(table().clock().current, 20u);
    }
}

// A taken-over seat is played by the server: the client sends no card for it,
// neither on a turn of the take-over nor on the turn the player asks for it,
// however long the server takes. Released on its turn, the player plays again.
TEST_F(PigTableTest, UnderTakeOverTheClientSendsNoCardForItsSeat)
{
    enum class Start { NoticeThenFollow, NoticeThenLead, AskedOnOwnLead };
    const struct Row {
        const char* name;
        Start start;
    } rows[] = {
        {"taken over, then following", Start::NoticeThenFollow},
        {"taken over, then leading", Start::NoticeThenLead},
        {"asked for on the own lead", Start::AskedOnOwnLead},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        deal(oneDeckHand());
        passAllShows();
        if (row.start != Start::AskedOnOwnLead)
            takeOverNotice();
        pig::CgGameFirstDiscardPlayer first;
        first.setUserId(row.start == Start::NoticeThenFollow ? kNext : kOwn);
        deliver(first);
        if (row.start == Start::NoticeThenFollow) {
            discard(kNext, CCard(9, pig::kClubs));
            discard(kOpposite, CCard(2, pig::kHearts));
            discard(kPrev, CCard(14, pig::kHearts));
        }
        ASSERT_EQ(table().engine()->toPlay, kOwn);
        if (row.start == Start::AskedOnOwnLead)
            table().OnGUIEvent(CU_EVENT_BUTTON_CLICKED, CMainDialog::IdEntrust, nullptr, nullptr);
        ASSERT_TRUE(table().entrusted);
        // Well past any wait of the client's own; the server has not played yet.
        advance(6000);
        std::vector<Sent> sent = received();
        EXPECT_TRUE(sentOf<pig::CgGameDiscard>(sent).empty());
        if (row.start == Start::AskedOnOwnLead) {
            std::vector<pig::CgGameEntrust*> asks = sentOf<pig::CgGameEntrust>(sent);
            ASSERT_FALSE(asks.empty());
            EXPECT_EQ(asks.back()->m_entrust, 1u);
        }
        // Released on its turn: the play buttons are the player's again.
        table().takeOverDialog().closeModal();
        EXPECT_FALSE(table().entrusted);
        ASSERT_NE(table().button(CMainDialog::IdPlay), nullptr);
        EXPECT_TRUE(table().button(CMainDialog::IdPlay)->GetVisible());
        advance(3000);
        EXPECT_TRUE(sentOf<pig::CgGameDiscard>(received()).empty());
    }
}

TEST_F(PigTableTest, HandEndScoresAndHistoryInTheServersOrder)
{
    deal(oneDeckHand());
    CmGameScore score;
    score.baseScore = 1;
    const int64_t changes[4] = {-100, 34, 33, 33};
    for (size_t s = 0; s < 4; ++s)
        score.scores[s] = score.gains[s] = changes[s];
    deliver(score);
    CmGameEnd end;
    deliver(end);
    EXPECT_EQ(table().gameRunning, 0u);
    ASSERT_EQ(table().history().entries().size(), 1u);
    EXPECT_EQ(table().history().entries()[0].scores, (std::vector<int64_t>{-100, 34, 33, 33}));
    const std::u16string& xml = table().lastResultXml();
    for (const char16_t* row : {u"基本分", u"得分", u"Orvane发展基金", u"实际所得", u"当前余额"})
        EXPECT_NE(xml.find(row), std::u16string::npos);
    EXPECT_NE(xml.find(u"<res>900</res>"), std::u16string::npos); // 1000 - 100
    EXPECT_NE(std::find(played->begin(), played->end(), uint32_t(pig::kSoundHandOver)), played->end());
}

TEST_F(PigTableTest, ARestoredPlayerWhoseTurnItIsGetsThePlayButtons)
{
    pig::CgCurGameInfo info;
    info.m_ruleMode = 0;
    pig::CGameAL& g = info.m_oneDeckImage;
    g.setSeats(kOwn, kNext, kOpposite, kPrev);
    g.resetForDeal();
    CardList own = oneDeckHand();
    for (const CCard& c : own)
        g.seats[0].addCard(c);
    for (size_t s = 1; s < 4; ++s)
        for (int i = 0; i < 12; ++i)
            g.seats[s].addCard(pig::kHiddenCard);
    g.setLeader(kNext);
    g.play(kNext, CardList{CCard(9, pig::kClubs)});
    g.play(kOpposite, CardList{CCard(10, pig::kClubs)});
    g.play(kPrev, CardList{CCard(11, pig::kClubs)});
    deliver(info);
    EXPECT_EQ(table().gameRunning, 1u);
    EXPECT_EQ(table().engine()->toPlay, kOwn);
    EXPECT_TRUE(visible(table().button(CMainDialog::IdPlay)));
    EXPECT_EQ(table().hands().row(0).size(), 13u);
    EXPECT_EQ(table().hands().row(2).size(), 12u);
    // The three cards of the trick lie in front of their players.
    for (uint32_t p : {1u, 2u, 3u})
        EXPECT_NE(table().trickCard(p).getControl(), nullptr) << p;
    EXPECT_EQ(table().trickCard(0).getControl(), nullptr);
}

// Chat lines behind the hidden pane make its button blink, the two halves of
// its skin in turn; opening the pane stops the blink.
TEST_F(PigTableTest, ChatActivityBlinksTheChatButtonUntilThePaneIsOpened)
{
    CuButton* chat = table().button(CMainDialog::IdChat);
    ASSERT_TRUE(chat && chat->GetElement(0));
    auto halfShown = [&] { return chat->GetElement(0)->TextureRect.left; };
    EXPECT_EQ(halfShown(), 0);
    auto changesOver = [&](uint32_t ms) {
        int changes = 0;
        for (uint32_t t = 0; t < ms; t += 100) {
            int before = halfShown();
            advance(100);
            changes += halfShown() != before;
        }
        return changes;
    };
    EXPECT_EQ(changesOver(1000), 0) << "no lines, no blink";
    table().notifyChatActivity();
    int changes = changesOver(2000);
    EXPECT_GE(changes, 4);
    EXPECT_LE(changes, 6);
    EXPECT_EQ(chat->GetElement(0)->TextureIndex, 1005) << "the button's own skin";
    table().OnGUIEvent(CU_EVENT_BUTTON_CLICKED, CMainDialog::IdChat, chat, nullptr);
    EXPECT_EQ(chat->GetElement(0)->TextureIndex, 1004) << "the open pane's skin";
    EXPECT_EQ(changesOver(2000), 0);
}

// The recharge button opens the page on the community web service that
// "AtriumConfig.xml" names, in the player's browser; off loopback through TLS.
TEST_F(PigTableTest, TheRechargeButtonOpensThePageOfTheConfiguredCommunityServer)
{
    testsupport::TempFolder dir;
    std::string path = dir.write("AtriumConfig.xml", "<config><server><ip>10.9.8.1</ip><Port>1717</Port></server>"
                                                     "<web><ip>10.9.8.7</ip><Port>8181</Port></web></config>");
    toolkit::useConfiguredCommunityServer(NzFoundation::AtriumConfig::load(path.c_str()));
    std::vector<std::string> opened = pagesOpenedByClicking(CMainDialog::IdRecharge);
    platform::web::setCommunityServer("127.0.0.1", 8080);
    EXPECT_EQ(opened, std::vector<std::string>{"https://10.9.8.7:8181/recharge.html"});
}


TEST_F(PigTableTest, TheControlBarStandsInTheBottomRightCorner)
{
    constexpr int32_t w = 1000, h = 700;
    table().OnResize(w, h);
    struct Place {
        const char* name;
        int32_t id, x, y;
    };
    const Place places[] = {
        {"bar", 1006, 0, h - 35},           {"backdrop", 1007, w - 264, h - 64}, {"recharge", 1002, w - 261, h - 61},
        {"take-over", 1003, w - 197, h - 61}, {"history", 1000, w - 148, h - 61}, {"quit", 1001, w - 99, h - 61},
        {"chat", 1004, w - 341, h - 29},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        CuControl* control = table().GetControl(p.id);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->GetBoundingBox().left, p.x);
        EXPECT_EQ(control->GetBoundingBox().top, p.y);
        EXPECT_EQ(p.id == 1006 || p.id == 1007 || control->GetVisible(), true) << "buttons are shown";
    }
}

}

namespace {

// The server is lost in every phase of a hand that runs on a timer, and the
// player answers 是: the table shows and runs nothing of the lost hand,
// seated again it is the table a new seat finds, and the next deal plays.
TEST_F(PigTableTest, ALostServerInAnyPhaseOfTheHandLeavesAFreshTableAndTheNextDealPlays)
{
    auto running = [&](uint32_t timer) { EXPECT_TRUE(timerRunning(timer)) << "the phase's timer " << timer; };
    auto ownLeads = [&] {
        passAllShows();
        pig::CgGameFirstDiscardPlayer first;
        first.setUserId(kOwn);
        deliver(first);
    };
    auto trick = [&] {
        discard(kOwn, pig::kClubTwo);
        discard(kNext, CCard(9, pig::kClubs));
        discard(kOpposite, CCard(2, pig::kHearts));
        discard(kPrev, CCard(14, pig::kHearts));
    };
    auto handEnds = [&] {
        CmGameScore score;
        score.baseScore = 1;
        score.scores[0] = -100, score.scores[1] = 100;
        deliver(score);
        CmGameEnd end;
        deliver(end);
    };
    const std::vector<cardtest::HandPhase> phases = {
        {"the deal's animation", [&] { deal(oneDeckHand(), 0, 600), running(CMainDialog::TimerDeal); }},
        {"the sorted hand due after the deal", [&] {
             deal(oneDeckHand(), 0, 0);
             for (int i = 0; i < 200 && !timerRunning(CMainDialog::TimerShowHand); ++i)
                 advance(50, 50);
             running(CMainDialog::TimerShowHand);
         }},
        {"the showing", [&] { deal(oneDeckHand()), advance(1000); }},
        {"the play, the player's turn", [&] { deal(oneDeckHand()), ownLeads(), running(CMainDialog::TimerClock); }},
        {"a trick taken, before it is collected", [&] {
             deal(oneDeckHand()), ownLeads(), trick(), running(CMainDialog::TimerCollect);
         }},
        {"the player's turn taken over", [&] { deal(oneDeckHand()), takeOverNotice(), ownLeads(); }},
        {"the hand's end", [&] { deal(oneDeckHand()), handEnds(); }},
        {"between hands", [&] {
             deal(oneDeckHand()), handEnds();
             CmNextGameCanStart next;
             deliver(next);
         }},
    };
    expectEveryLostHandLeavesAFreshTable(phases, [&] { seatAll(); }, {});

    click(CMainDialog::IdStart);
    EXPECT_EQ(count(received(), "CmGameReady"), 1);
    deal(oneDeckHand());
    EXPECT_EQ(table().hands().row(0).size(), 13u);
    ownLeads();
    EXPECT_TRUE(visible(table().button(CMainDialog::IdPlay)));
    EXPECT_NE(table().clock().current, 0u);
}

}

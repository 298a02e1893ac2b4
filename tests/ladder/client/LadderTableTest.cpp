// The sevens table dialog against scripted server commands: the view and
// dialog on a headless window and the null device, joined to a scripted game
// server on loopback. The test writes the server's commands, reads what the
// client sends and drives the dialog timers with its own clock.
#include "ladder/client/CLadderView.h"
#include "ladder/client/LadderParams.h"
#include "ladder/movies/LadderFinishMovie.h"
#include "ladder/commands/LadderCommands.h"

#include "CardTableFixture.h"
#include "TableMoviePackage.h"
#include "platform/gfx/NullDevice.h"
#include "platform/movie/MovieHost.h"
#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"
#include "toolkit/flash/IuFlashView.h"
#include "ui/controls/CuButton.h"
#include "ui/controls/CuPanel.h"
#include "ui/controls/CuStatic.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using ladder::CardList;
using ladder::CCard;
using ladder::CMainDialog;

// Seats 0 own, 1 next, 2 opposite, 3 previous.
constexpr uint32_t kOwn = 101, kNext = 102, kOpposite = 103, kPrev = 104;

// "7S" the seven of spades, "AH" the ace of hearts, "TD" the ten of diamonds.
CCard card(const std::string& s)
{
    static const std::string ranks = "A23456789TJQK", suits = "SHCD";
    return CCard(static_cast<uint32_t>(ranks.find(s.at(0)) + 1), static_cast<uint32_t>(suits.find(s.at(1)) + 1));
}

CardList cards(std::initializer_list<const char*> names)
{
    CardList out;
    for (const char* n : names)
        out.add(card(n));
    return out;
}

class LadderTableTest : public cardtest::CardTableFixture<ladder::CLadderView> {
protected:
    void SetUp() override
    {
        openTable(kOwn, &ladder::registerLadderCommands, 10);
        joinAndSeat({kOwn, kNext, kOpposite, kPrev});
    }

    // A deal: the own seat gets own, the other seats 13 hidden cards; the
    // table runs animateMs of it.
    void deal(const CardList& own, uint32_t animateMs = 4000)
    {
        ladder::CmLadderStart start;
        start.m_userIds = {kOwn, kNext, kOpposite, kPrev};
        start.setHand(0, own);
        CardList hidden;
        for (int i = 0; i < 13; ++i)
            hidden.add(ladder::kHiddenCard);
        for (int s = 1; s < 4; ++s)
            start.setHand(s, hidden);
        deliver(start);
        advance(animateMs); // the deal animation and the sorted hand
    }
    void lead(uint32_t user)
    {
        ladder::CmLadderFirstDiscard first;
        first.m_userId = user;
        deliver(first);
    }
    void laid(uint32_t user, const char* name)
    {
        ladder::CmLadderDiscard play;
        play.m_userId = user;
        play.m_card = card(name);
        deliver(play);
    }
    void facedDown(uint32_t user, CCard c)
    {
        ladder::CmLadderFaceDownCard down;
        down.m_userId = user;
        down.m_card = c;
        deliver(down);
    }
    bool visible(int32_t id) { return table().button(id) && table().button(id)->GetVisible(); }
    std::vector<CCard> handShown()
    {
        std::vector<CCard> out;
        for (const cardgame::CCardSurface& s : table().surfaces().hand().surfaces())
            out.push_back(CCard(s.card.value, s.card.suit));
        return out;
    }
};

const CardList kOwnDeal = cards({"7S", "2S", "9S", "KH", "3H", "4C", "5C", "JC", "AD", "2D", "3D", "TD", "QD"});

TEST_F(LadderTableTest, DealShowsTheSortedHandAndTheOthersAsCounts)
{
    deal(kOwnDeal);
    std::vector<CCard> shown = handShown();
    ASSERT_EQ(shown.size(), 13u);
    // Suit by suit, low to high.
    EXPECT_EQ(shown.front(), card("2S"));
    EXPECT_EQ(shown.back(), card("QD"));
    for (int s = 1; s < 4; ++s)
        EXPECT_EQ(table().state().players[s].hand.count(), 13u);
    EXPECT_EQ(std::count(played->begin(), played->end(), 0u), 13); // a draw sound per card
    EXPECT_EQ(table().panel(CMainDialog::Own).name(), u"player101");
}

TEST_F(LadderTableTest, TheLeaderWithOnePlayableCardHasItRaisedAndPlaysIt)
{
    deal(kOwnDeal);
    lead(kOwn);
    EXPECT_TRUE(visible(CMainDialog::IdPlay));
    EXPECT_FALSE(visible(CMainDialog::IdFaceDown));
    EXPECT_EQ(table().surfaces().raisedCards(), cards({"7S"}));
    table().OnPlay();
    auto sent = sentOf<ladder::CmLadderDiscard>(received());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->m_card, card("7S"));
    EXPECT_EQ(sent[0]->m_userId, kOwn);
    // Nothing changes until the echo; then the card leaves the hand for its column.
    EXPECT_EQ(handShown().size(), 13u);
    laid(kOwn, "7S");
    EXPECT_EQ(handShown().size(), 12u);
    ASSERT_NE(table().surfaces().columnSprite(card("7S")), nullptr);
    EXPECT_TRUE(table().surfaces().columnSprite(card("7S"))->getControl()->GetVisible());
    EXPECT_FALSE(visible(CMainDialog::IdPlay));
    // The clock moves on to the next seat (position 2).
    EXPECT_EQ(table().clock().seat, 2);
}

TEST_F(LadderTableTest, RefusedSelectionsAreMessagesAndNothingIsSent)
{
    deal(kOwnDeal);
    lead(kNext);
    laid(kNext, "7H");
    laid(kOpposite, "7C");
    laid(kPrev, "6C");
    // Two playable cards (the seven of spades, the five of clubs) get
    // triangles, and none is raised.
    CardList playable;
    table().state().findPlayableCard(kOwn, playable);
    ASSERT_EQ(playable, cards({"7S", "5C"}));
    EXPECT_EQ(table().surfaces().trianglesShown(), playable.count());
    EXPECT_TRUE(table().surfaces().raisedCards().empty());

    struct Row {
        const char* name;
        std::vector<const char*> raise;
        void (CMainDialog::*press)();
        const char* message;
    } rows[] = {
        {"play with nothing raised", {}, &CMainDialog::OnPlay, "请选择要出的牌"},
        {"play two", {"7S", "KH"}, &CMainDialog::OnPlay, "只可以出一张"},
        {"play a card that cannot be laid", {"QD"}, &CMainDialog::OnPlay, "出的牌不符合规则"},
        {"face down with nothing raised", {}, &CMainDialog::faceDownCard, "请选择要扣的牌"},
        {"face down two", {"2S", "QD"}, &CMainDialog::faceDownCard, "只可以扣一张"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        table().surfaces().hand().lowerAll();
        std::vector<cardgame::SurfaceCard> raise;
        for (const char* n : row.raise)
            raise.push_back({card(n).value, card(n).suit});
        table().surfaces().hand().raiseCards(raise);
        boxes.clear();
        (table().*row.press)();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], row.message);
        EXPECT_TRUE(received().empty());
    }
}

// With every seat taken, no avatar covers its seat's name, and the own hand
// is drawn over its panel's background, not under it.
TEST_F(LadderTableTest, EveryNameShowsAndTheOwnHandLiesOverItsPanel)
{
    deal(kOwnDeal);
    struct Seat {
        const char* name;
        int32_t avatarId, nameId;
    } seats[] = {{"own", 40, 11}, {"previous", 39, 10}, {"next", 41, 12}, {"opposite", 42, 13}};
    for (const Seat& seat : seats) {
        SCOPED_TRACE(seat.name);
        CuControl* avatar = table().GetControl(seat.avatarId);
        CuControl* name = table().GetControl(seat.nameId);
        ASSERT_NE(avatar, nullptr);
        ASSERT_NE(name, nullptr);
        ASSERT_TRUE(avatar->GetVisible() && name->GetVisible());
        const CuRect a = avatar->GetBoundingBox(), n = name->GetBoundingBox();
        const bool overlap = a.left < n.right && n.left < a.right && a.top < n.bottom && n.top < a.bottom;
        EXPECT_FALSE(overlap) << "avatar " << a.left << "," << a.top << "-" << a.right << "," << a.bottom << " name "
                              << n.left << "," << n.top;
    }
    CuControl* background = table().GetControl(54);
    ASSERT_NE(background, nullptr);
    ASSERT_EQ(table().surfaces().hand().surfaces().size(), 13u);
    for (const cardgame::CCardSurface& card : table().surfaces().hand().surfaces()) {
        ASSERT_NE(card.getControl(), nullptr);
        EXPECT_GT(card.getControl()->GetIndex(), background->GetIndex());
    }
}

TEST_F(LadderTableTest, FaceDownCardsTurnsAndPenalties)
{
    deal(kOwnDeal);
    lead(kNext);
    laid(kNext, "7S");
    // The opposite seat puts a card face down: its counter grows, the turn
    // goes to the previous seat (position 1).
    facedDown(kOpposite, ladder::kHiddenCard);
    EXPECT_EQ(table().clock().seat, 1);
    advance(1000);
    EXPECT_EQ(table().label(CMainDialog::IdFirstCount + 2)->GetText(), u"1");
    // The previous seat's face-down card makes it this player's turn.
    facedDown(kPrev, ladder::kHiddenCard);
    EXPECT_EQ(table().clock().seat, 0);
    EXPECT_TRUE(table().state().toPlay == kOwn);
    // This player puts any one card face down: the face-down path checks nothing.
    table().surfaces().hand().lowerAll();
    table().surfaces().hand().raiseCards({{13, 2}});
    table().faceDownCard();
    auto sent = sentOf<ladder::CmLadderFaceDownCard>(received());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->m_card, card("KH"));
    facedDown(kOwn, card("KH"));
    EXPECT_EQ(table().label(CMainDialog::IdOwnTotal)->GetText(), u"13");
    EXPECT_EQ(table().surfaces().pile(0).size(), 1u);

    // The end: every card shown, then the penalties counted from them.
    ladder::CmCurGameInfo reveal;
    reveal.m_state = table().state();
    reveal.m_state.toPlay = 0;
    reveal.m_state.players[2].hand = cards({"AH", "2H"});
    reveal.m_state.players[2].faceDown = cards({"KD"});
    deliver(reveal);
    CmGameEnd end;
    deliver(end);
    EXPECT_EQ(table().gameRunning, 0u);
    // Opposite: the king face down and the ace and two still held: 16.
    EXPECT_EQ(table().label(CMainDialog::IdFirstTotal + 2)->GetText(), u"16");
    EXPECT_EQ(table().label(CMainDialog::IdFirstCount + 2)->GetText(), u"3");
    EXPECT_EQ(table().surfaces().pile(3).size(), 3u);

    // The result shows the four-seat rows with each seat's penalty, not the
    // landlord's roles and bids.
    CmGameScore score;
    score.baseScore = 5;
    const int64_t changes[4] = {-60, 20, 20, 20};
    for (size_t s = 0; s < 4; ++s)
        score.scores[s] = score.gains[s] = changes[s];
    deliver(score);
    const std::u16string& xml = table().lastResultXml();
    size_t at = 0;
    for (const char16_t* row : {u"基本分", u"扣分", u"Orvane发展基金", u"实际所得", u"当前余额"}) {
        SCOPED_TRACE(NzFoundation::CzString(row).utf8());
        size_t found = xml.find(std::u16string(u"<description>") + row + u"</description>", at);
        ASSERT_NE(found, std::u16string::npos);
        at = found;
    }
    // Own: the king face down and the twelve cards left, 82; the opposite seat 16.
    EXPECT_NE(xml.find(u"<description>扣分</description>\n<res>82</res>\n<res>0</res>\n<res>16</res>\n<res>0</res>\n"),
              std::u16string::npos);
    for (const char16_t* foreign : {u"身份", u"农民", u"本局基本分"})
        EXPECT_EQ(xml.find(foreign), std::u16string::npos);
}

// Between hands every seat keeps its panel: the next-hand notice clears the
// last deal, not the seats.
TEST_F(LadderTableTest, EverySeatKeepsItsPanelIntoTheNextHand)
{
    deal(kOwnDeal);
    CmGameEnd end;
    deliver(end);
    CmNextGameCanStart next;
    deliver(next);
    advance(500);
    EXPECT_TRUE(visible(CMainDialog::IdReady));
    EXPECT_TRUE(handShown().empty());
    const struct {
        CMainDialog::Position position;
        const char16_t* name;
    } seats[] = {{CMainDialog::Own, u"player101"},
                 {CMainDialog::Next, u"player102"},
                 {CMainDialog::Opposite, u"player103"},
                 {CMainDialog::Previous, u"player104"}};
    for (const auto& seat : seats) {
        SCOPED_TRACE(seat.position);
        EXPECT_TRUE(table().panel(seat.position).visible());
        EXPECT_EQ(table().panel(seat.position).name(), seat.name);
    }
}

TEST_F(LadderTableTest, TakeOverPlaysTheLowestCardTwoSecondsIntoTheTurn)
{
    deal(kOwnDeal);
    table().entrust();
    auto on = sentOf<ladder::CmGameEntrust>(received());
    ASSERT_EQ(on.size(), 1u);
    EXPECT_EQ(on[0]->m_entrust, 1);
    lead(kNext);
    laid(kNext, "7H");
    laid(kOpposite, "7C");
    laid(kPrev, "6C");
    // Playable: the seven of spades and the five of clubs.
    advance(1500);
    EXPECT_TRUE(sentOf<ladder::CmLadderDiscard>(received()).empty());
    advance(700);
    auto sent = sentOf<ladder::CmLadderDiscard>(received());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->m_card, card("5C")); // the lowest playable card
}

// Released 0.8 s into the own turn, the take-over plays nothing: the turn,
// its button and its clock are the player's again.
TEST_F(LadderTableTest, ReleasingTheTakeOverOnTheOwnTurnGivesTheTurnBack)
{
    deal(kOwnDeal);
    table().entrust();
    lead(kNext);
    laid(kNext, "7H");
    laid(kOpposite, "7C");
    laid(kPrev, "6C");
    received();
    advance(800);
    table().takeOverDialog().closeModal(); // the release button's action
    advance(2000);
    auto sent = received();
    EXPECT_TRUE(sentOf<ladder::CmLadderDiscard>(sent).empty()) << "the player's turn is his";
    auto off = sentOf<ladder::CmGameEntrust>(sent);
    ASSERT_EQ(off.size(), 1u);
    EXPECT_EQ(off[0]->m_entrust, 0);
    EXPECT_TRUE(visible(CMainDialog::IdPlay));
    EXPECT_GT(table().clock().current, 0u);
    EXPECT_EQ(table().clock().seat, int32_t(CMainDialog::Own));
}

TEST_F(LadderTableTest, TheClockRunningOutPlaysAndTakesOver)
{
    deal(kOwnDeal);
    lead(kOwn);
    advance(21000);
    auto sent = received();
    ASSERT_EQ(sentOf<ladder::CmLadderDiscard>(sent).size(), 1u);
    auto entrust = sentOf<ladder::CmGameEntrust>(sent);
    ASSERT_EQ(entrust.size(), 1u);
    EXPECT_EQ(entrust[0]->m_entrust, 1);
    EXPECT_EQ(table().takeOverDialog().label()->GetText(), u"操作超时，已进入托管状态");
}

TEST_F(LadderTableTest, ASnapshotOfNoRunningHandLeavesTheTableReadyForTheNext)
{
    ladder::CmCurGameInfo info;
    info.m_state.setSeats(kOwn, kNext, kOpposite, kPrev);
    info.m_state.phase = ladder::LadderGameState::kIdle;
    info.m_state.toPlay = kOwn;
    info.m_state.players[0].hand = kOwnDeal;
    deliver(info);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "原来游戏已结束，请选择座位");
    EXPECT_EQ(table().gameRunning, 0u);
    EXPECT_TRUE(handShown().empty());
    EXPECT_TRUE(visible(CMainDialog::IdReady));
    EXPECT_FALSE(visible(CMainDialog::IdPlay));
    EXPECT_FALSE(visible(CMainDialog::IdFaceDown));
}

TEST_F(LadderTableTest, ASnapshotOfARunningHandRestoresTheBoardAndTheTurn)
{
    ladder::CmCurGameInfo info;
    ladder::LadderGameState& st = info.m_state;
    st.setSeats(kOwn, kNext, kOpposite, kPrev);
    st.phase = ladder::LadderGameState::kRunning;
    st.rows[0] = cards({"6S", "7S", "8S"});
    st.laidCount = 3;
    st.toPlay = kOwn;
    st.players[0].hand = cards({"9S", "QD", "2H"});
    st.players[0].faceDown = cards({"KC"});
    for (int s = 1; s < 4; ++s)
        for (int i = 0; i < 3; ++i)
            st.players[s].hand.add(ladder::kHiddenCard);
    st.players[3].faceDown.add(ladder::kHiddenCard);
    deliver(info);
    EXPECT_EQ(table().gameRunning, 1u);
    EXPECT_EQ(handShown().size(), 3u);
    EXPECT_TRUE(table().surfaces().columnSprite(card("8S"))->getControl()->GetVisible());
    EXPECT_FALSE(table().surfaces().columnSprite(card("9S"))->getControl()->GetVisible());
    EXPECT_EQ(table().label(CMainDialog::IdOwnTotal)->GetText(), u"13");
    EXPECT_EQ(table().label(CMainDialog::IdFirstCount)->GetText(), u"1"); // the previous seat's pile
    // The own turn: the nine of spades, the only playable card, is raised.
    EXPECT_TRUE(visible(CMainDialog::IdPlay));
    EXPECT_EQ(table().surfaces().raisedCards(), cards({"9S"}));
    EXPECT_EQ(table().clock().seat, 0);
}

}

namespace {

// The face-down strip and the finish movies, with the packages assetgen
// writes, so the movies load as in the program.
class LadderStripAndMoviesTest : public LadderTableTest {
protected:
    static void SetUpTestSuite() { testsupport::TableMoviePackage::open(); }
    static void TearDownTestSuite() { testsupport::TableMoviePackage::close(); }

    ladder::CLadderBoard& strip() { return table().faceDownStrip(); }
    // A running hand from a snapshot: the spade row from six to eight, the
    // own hand, and one hidden card in every other hand.
    void runningHand(const CardList& own)
    {
        ladder::CmCurGameInfo info;
        ladder::LadderGameState& st = info.m_state;
        st.setSeats(kOwn, kNext, kOpposite, kPrev);
        st.phase = ladder::LadderGameState::kRunning;
        st.rows[0] = cards({"6S", "7S", "8S"});
        st.laidCount = 3;
        st.toPlay = kNext;
        st.players[0].hand = own;
        for (int s = 1; s < 4; ++s)
            st.players[s].hand.add(ladder::kHiddenCard);
        deliver(info);
    }
    IuFlashView* finishWindow(size_t i) { return view->table()->effects().view(i); }
};

TEST_F(LadderStripAndMoviesTest, TheStripShowsTheOwnFaceDownCardsSmallAndFaceUp)
{
    deal(kOwnDeal);
    lead(kNext);
    laid(kNext, "7H");
    laid(kOpposite, "7C");
    laid(kPrev, "6C");
    struct Row {
        const char* card;
        uint32_t image;
        const char16_t* value;
        const char16_t* second;
        uint32_t colour;
    } rows[] = {
        {"TD", ladder::CSmallCardSurface::kDiamondImage, u"1", u"0", ladder::CSmallCardSurface::kRed},
        {"JC", ladder::CSmallCardSurface::kClubImage, u"J", u"", ladder::CSmallCardSurface::kBlack},
        {"KH", ladder::CSmallCardSurface::kHeartImage, u"K", u"", ladder::CSmallCardSurface::kRed},
        {"2S", ladder::CSmallCardSurface::kSpadeImage, u"2", u"", ladder::CSmallCardSurface::kBlack},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].card);
        facedDown(kOwn, card(rows[i].card));
        ASSERT_EQ(strip().shownCount(), i + 1);
        ladder::CLadderBoard::Face f = strip().face(i);
        EXPECT_TRUE(f.visible);
        EXPECT_EQ(f.image, rows[i].image);
        EXPECT_EQ(f.value, rows[i].value);
        EXPECT_EQ(f.second, rows[i].second);
        EXPECT_EQ(f.colour, rows[i].colour);
        // Then the others: the turn comes round to this player again.
        facedDown(kNext, ladder::kHiddenCard);
        facedDown(kOpposite, ladder::kHiddenCard);
        facedDown(kPrev, ladder::kHiddenCard);
    }
    EXPECT_EQ(strip().cards(), cards({"TD", "JC", "KH", "2S"}));
    // 10 + 11 + 13 + 2
    EXPECT_EQ(table().label(CMainDialog::IdOwnTotal)->GetText(), u"36");
    EXPECT_FALSE(strip().face(4).visible);

    // The hand's end: the cards still held join the strip, the own pile goes.
    CardList held = table().state().players[0].hand;
    CmGameEnd end;
    deliver(end);
    EXPECT_EQ(strip().shownCount(), 4 + held.count());
    EXPECT_EQ(strip().shownCount(), 13u);
    EXPECT_EQ(table().surfaces().pile(0).size(), 0u);

    // A new deal empties it.
    deal(kOwnDeal);
    EXPECT_EQ(strip().shownCount(), 0u);
    EXPECT_FALSE(strip().face(0).visible);
}

TEST_F(LadderStripAndMoviesTest, TheStripHoldsThirteenAndAReconnectRefillsIt)
{
    runningHand(cards({"9S", "QD"}));
    ladder::CLadderBoard& s = strip();
    EXPECT_EQ(s.shownCount(), 0u);
    for (uint32_t v = 1; v <= 13; ++v)
        s.addCard(v, 3);
    s.addCard(1, 1); // a fourteenth changes nothing
    EXPECT_EQ(s.shownCount(), 13u);
    EXPECT_EQ(s.face(12).value, u"K");
    EXPECT_EQ(s.cards().count(), 13u);

    ladder::CmCurGameInfo info;
    info.m_state = table().state();
    info.m_state.players[0].faceDown = cards({"5H", "AC"});
    deliver(info);
    EXPECT_EQ(s.cards(), cards({"5H", "AC"}));
    EXPECT_EQ(s.face(1).value, u"A");
    EXPECT_EQ(table().label(CMainDialog::IdOwnTotal)->GetText(), u"6");
}

TEST_F(LadderStripAndMoviesTest, ALastCardLaidPlaysTheFinishMovieAtThatSeat)
{
    runningHand(cards({"9S", "QD"}));
    const int32_t w = table().GetWidth(), c = (w - 51) / 2;
    // The next seat lays its last card, not a seven, never having put one
    // face down: the clean finish, at the next seat's place, for 2 s.
    laid(kNext, "9S");
    ASSERT_EQ(table().finishMovies(), std::vector<std::u16string>{u"LadderRes/jingshou.swf"});
    IuFlashView* clean = finishWindow(0);
    ASSERT_NE(clean, nullptr);
    EXPECT_TRUE(clean->getWindow()->isVisible());
    EXPECT_EQ(clean->getWindow()->windowRect().left, w - 210);
    EXPECT_EQ(clean->getWindow()->windowRect().top, 238);
    auto* movie = dynamic_cast<ladder::LadderFinishMovie*>(clean->movieHost().standIn());
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->kind(), ladder::LadderFinishMovie::Kind::CleanHand);
    EXPECT_EQ(movie->duration(), 2000u);
    EXPECT_TRUE(movie->animating());

    // The opposite seat lays a seven as its last card: the finish on a seven, 3 s.
    laid(kOpposite, "7H");
    ASSERT_EQ(table().finishMovies().size(), 2u);
    EXPECT_EQ(table().finishMovies()[1], u"LadderRes/daolaqi.swf");
    IuFlashView* seven = finishWindow(1);
    ASSERT_NE(seven, nullptr);
    EXPECT_EQ(seven->getWindow()->windowRect().left, c - 78);
    EXPECT_EQ(seven->getWindow()->windowRect().top, 23);
    auto* onSeven = dynamic_cast<ladder::LadderFinishMovie*>(seven->movieHost().standIn());
    ASSERT_NE(onSeven, nullptr);
    EXPECT_EQ(onSeven->kind(), ladder::LadderFinishMovie::Kind::OnSeven);
    EXPECT_EQ(onSeven->duration(), 3000u);
    // It animates while it runs and rests once it has played.
    seven->movieHost().advance(1);
    seven->movieHost().advance(3000);
    EXPECT_FALSE(onSeven->animating());
    EXPECT_EQ(seven->movieHost().nextAdvanceMs(), 0u);

    // A seat that once put a card face down finishes without a movie.
    facedDown(kPrev, ladder::kHiddenCard);
    EXPECT_EQ(table().finishMovies().size(), 2u);
}


TEST_F(LadderTableTest, TheControlBarLiesOverTheTopAndItsButtonsInTheBottomRightCorner)
{
    constexpr int32_t w = 1000, h = 700;
    table().OnResize(w, h);
    struct Place {
        const char* name;
        int32_t id, x, y;
    };
    const Place places[] = {
        {"bar", 1006, 0, 0},                  {"plate", 1007, w - 265, h - 64},   {"recharge", 1002, w - 262, h - 61},
        {"take-over", 1003, w - 198, h - 61}, {"history", 1000, w - 149, h - 61}, {"quit", 1001, w - 100, h - 61},
        {"chat", 1004, w - 342, h - 29},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        CuControl* control = table().GetControl(p.id);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->GetBoundingBox().left, p.x);
        EXPECT_EQ(control->GetBoundingBox().top, p.y);
        EXPECT_TRUE(control->GetVisible());
    }
}

}

namespace {

// A change at the waiting table (the turn marker's blink, a text) is drawn
// once, by the paint it asks for, however the loop hands that paint on.
TEST_F(LadderTableTest, APaintDrawsTheTableOnce)
{
    frame.showWindow(platform::window::ShowState::Normal);
    auto* device = dynamic_cast<platform::gfx::NullDevice*>(view->device().get());
    ASSERT_NE(device, nullptr);
    struct Row {
        const char* name;
        bool preTranslated; // the loop offers the message to the view's filter first
    } rows[] = {{"straight to the window", false}, {"through the view's filter", true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        view->render();
        view->validate();
        device->clearRecord();
        view->invalidateRect({10, 10, 60, 60});
        platform::window::Message paint{view->id(), platform::window::MsgPaint, 0, 0, 0};
        if (r.preTranslated)
            view->preTranslateMessage(paint);
        platform::window::WindowSystem::dispatchMessage(paint);
        EXPECT_EQ(device->count("present"), 1u);
    }
}

}

namespace {

// The server is lost in every phase of a hand that runs on a timer, and the
// player answers 是: the table shows and runs nothing of the lost hand (no
// card dealt on after it, no clock, no blinking or turned card), seated again
// it is the table a new seat finds, and the next deal plays.
TEST_F(LadderTableTest, ALostServerInAnyPhaseOfTheHandLeavesAFreshTableAndTheNextDealPlays)
{
    auto running = [&](uint32_t timer) { EXPECT_TRUE(timerRunning(timer)) << "the phase's timer " << timer; };
    auto reseat = [&] { seatPlayers({kOwn, kNext, kOpposite, kPrev}, 10000, 3); };
    const std::vector<cardtest::HandPhase> phases = {
        {"the deal's animation", [&] { deal(kOwnDeal, 300), running(CMainDialog::TimerDeal); }},
        {"the sorted hand due after the deal", [&] {
             deal(kOwnDeal, 0);
             for (int i = 0; i < 100 && !timerRunning(CMainDialog::TimerShowHand); ++i)
                 advance(50, 50);
             running(CMainDialog::TimerShowHand);
         }},
        {"the play, the player's lead", [&] { deal(kOwnDeal), lead(kOwn), running(CMainDialog::TimerClock); }},
        {"the play, a rival's turn", [&] {
             deal(kOwnDeal), lead(kNext), laid(kNext, "7S"), running(CMainDialog::TimerClock);
         }},
        {"a card put face down", [&] {
             deal(kOwnDeal), lead(kNext), laid(kNext, "7S"), facedDown(kOpposite, ladder::kHiddenCard);
             running(CMainDialog::TimerFaceDownShown);
         }},
        {"the player's turn taken over", [&] {
             deal(kOwnDeal), table().entrust(), lead(kOwn), running(CMainDialog::TimerAutoAction);
         }},
        {"between hands", [&] {
             deal(kOwnDeal);
             CmGameEnd end;
             deliver(end);
             CmNextGameCanStart next;
             deliver(next);
         }},
    };
    expectEveryLostHandLeavesAFreshTable(phases, reseat, {});

    click(CMainDialog::IdReady);
    EXPECT_EQ(count(received(), "CmGameReady"), 1);
    deal(kOwnDeal);
    EXPECT_EQ(handShown().size(), 13u);
    lead(kOwn);
    EXPECT_NE(table().clock().current, 0u);
}

}

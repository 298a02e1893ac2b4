// The landlord table's dispatch against a scripted game server: joining,
// the deal with hidden rival hands, bidding, plays of every side, the
// take-over, the end of a hand with the reveal, scores and the next hand,
// and the restore after a reconnect. Answers to joins the lobby replaced
// before the server answered them change nothing.
#include "LordTableFixture.h"

#include "cardgame/client/TableHistoryPopup.h"
#include "platform/web/BrowserLauncher.h"
#include "platform/web/CommunitySite.h"
#include "toolkit/chat/CuChatView.h"
#include "ui/controls/CuButton.h"
#include "ui/controls/CuPanel.h"

using namespace lordtest;
using lord::CMainDialog;

namespace {

TEST_F(LordTableFixture, JoinPresentsTheTicketAndAsksForEverySeatedPlayer)
{
    joinAsLobby();
    std::vector<Sent> sent = received();
    ASSERT_EQ(count(sent, "CmJoinGameCmd"), 1);
    auto* join = static_cast<CmJoinGameCmd*>(find(sent, "CmJoinGameCmd"));
    EXPECT_EQ(join->m_nChairId, 10001u);
    EXPECT_EQ(join->m_checkString.text(), u"ticket-101");

    EXPECT_FALSE(frame.isVisible() && frame.showState() == platform::window::ShowState::Normal);
    seatAll();
    sent = received();
    EXPECT_EQ(count(sent, "CmUserInfo"), 3);
    // Every join reply releases a take-over the player may have had.
    ASSERT_EQ(count(sent, "CgLordEntrust"), 1);
    EXPECT_EQ(table().ownSeat, 0);
    EXPECT_EQ(table().nextSeat, 1);
    EXPECT_EQ(table().previousSeat, 2);
    EXPECT_EQ(frame.showState(), platform::window::ShowState::Normal); // the table is full
    EXPECT_TRUE(table().button(CMainDialog::IdReady)->GetVisible());
}

// The lobby hands the table three chairs of the same server in turn before
// the server answered any (the player changed his mind while the table came
// up). The connection holds no table yet: nothing is left before the joins.
// The answers of the two chairs given up (a seat, a refusal) change nothing
// and show nothing; the last chair's seats the player.
TEST_F(LordTableFixture, TheAnswersToJoinsTheLobbyReplacedChangeNothing)
{
    joinAsLobby(0, 10001);
    for (uint32_t chair : {10002u, 10003u}) {
        CmSrvInfo info;
        info.m_srvAddress = platform::net::loopbackAddress();
        info.srvPort = port;
        table().OnCommand(kOwn, info);
        CmJoinGameCmd join;
        join.m_nChairId = chair;
        join.m_index = chair - 10001;
        join.m_checkString = NzFoundation::CzString("ticket");
        table().OnCommand(kOwn, join);
    }
    const std::vector<Sent> sent = received();
    EXPECT_EQ(count(sent, "CmQuitGame"), 0) << "no leave before the server took a join";
    const std::vector<CmJoinGameCmd*> joins = sentOf<CmJoinGameCmd>(sent);
    ASSERT_EQ(joins.size(), 3u);
    auto seated = [&](uint32_t answering, uint32_t chair) {
        CmJoinGameCmdOp reply;
        reply.sourceId = answering;
        reply.m_seats[0] = kOwn;
        reply.m_seats[1] = kNext;
        reply.m_seats[2] = kPrev;
        reply.m_userId = kOwn;
        reply.m_chairId = chair;
        deliver(reply);
    };
    seated(joins[0]->requestId, 10001);
    CmThrownMsg refused;
    refused.sourceId = joins[1]->requestId;
    refused.m_msgId = 3011;
    deliver(refused);
    EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
    EXPECT_FALSE(frame.isVisible()) << "no table shown for a chair given up";
    EXPECT_EQ(table().seatUserIds[0], 0u);
    EXPECT_EQ(table().ownSeat, 2) << "the seat of the last chair handed";
    EXPECT_EQ(count(received(), "CmUserInfo"), 0);

    seated(joins[2]->requestId, 10003);
    EXPECT_EQ(table().seatUserIds[0], kOwn);
    EXPECT_EQ(table().ownSeat, 0);
    EXPECT_EQ(table().chairId, 10003u);
    EXPECT_EQ(frame.showState(), platform::window::ShowState::Normal);
    EXPECT_EQ(count(received(), "CmUserInfo"), 3);
    EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
}

TEST_F(LordTableFixture, ReadyIsSentOnce)
{
    joinAsLobby();
    seatAll();
    received();
    table().sendReady();
    table().sendReady();
    EXPECT_EQ(count(received(), "CmGameReady"), 1);
}

TEST_F(LordTableFixture, DealKeepsHiddenRivalHandsCountedAndHoldsLaterCommandsUntilTheHandIsShown)
{
    joinAsLobby();
    seatAll();
    CgLordStart start;
    start.seatUserIds[0] = kOwn, start.seatUserIds[1] = kNext, start.seatUserIds[2] = kPrev;
    start.setSeatHand(0, ownDeal());
    lord::CardList hidden;
    for (int i = 0; i < 17; ++i)
        hidden.add(lord::kHiddenCard);
    start.setSeatHand(1, hidden);
    start.setSeatHand(2, hidden);
    send(start);
    CgLordFirstCallMu first;
    first.setUserId(kOwn);
    send(first);
    poll();
    poll();
    // The animation holds the first bidder back.
    EXPECT_EQ(table().queuedMessages() + (table().state().phase == lord::LordPhase::Bidding ? 1 : 0), 1u);
    EXPECT_NE(table().state().phase, lord::LordPhase::Bidding);
    advance(5000);
    table().pollChannels();
    EXPECT_EQ(table().state().phase, lord::LordPhase::Bidding);
    EXPECT_EQ(table().state().seats[1].hand.count(), 17u);
    EXPECT_EQ(table().cardRows().row(1).size(), 17u);
    EXPECT_EQ(table().cardRows().row(0).size(), 17u);
    // One deal sound per animation step, and the sorted hand face up, highest first.
    EXPECT_GE(std::count(played->begin(), played->end(), 0u), 17);
    EXPECT_EQ(table().cardRows().row(0).at(0)->card, (cardgame::SurfaceCard{16, 1}));
    EXPECT_EQ(table().cardRows().row(0).at(0)->textureId, 100u);
    EXPECT_TRUE(table().button(CMainDialog::IdBid1)->GetVisible());
}

TEST_F(LordTableFixture, BidButtonsOfferOnlyWhatBeatsTheHighestBid)
{
    joinAsLobby();
    seatAll();
    deal(ownDeal());
    CgLordFirstCallMu first;
    first.setUserId(kNext);
    deliver(first);
    CgLordCallMu bid;
    bid.userId = kNext, bid.bid = 1;
    deliver(bid);
    CgLordCallMu bid2;
    bid2.userId = kPrev, bid2.bid = 2;
    deliver(bid2);
    EXPECT_FALSE(table().button(CMainDialog::IdBid1)->GetEnabled());
    EXPECT_FALSE(table().button(CMainDialog::IdBid2)->GetEnabled());
    EXPECT_TRUE(table().button(CMainDialog::IdBid3)->GetEnabled());
    EXPECT_TRUE(table().button(CMainDialog::IdBidPass)->GetEnabled());
    EXPECT_TRUE(table().button(CMainDialog::IdBid3)->GetVisible());
    EXPECT_EQ(table().bidPending, 1);
}

// Bidding for the next seat as landlord: its hidden row takes the bottom cards.
TEST_F(LordTableFixture, RivalPlaysRemoveOneHiddenCardPerCardAndShowTheCardsFaceUp)
{
    joinAsLobby();
    seatAll();
    deal(ownDeal());
    nextSeatBecomesLandlord();
    EXPECT_EQ(table().cardRows().row(2).size(), 20u);
    EXPECT_EQ(table().state().seats[1].hand.count(), 20u);
    EXPECT_EQ(table().landlordSide, uint32_t(CMainDialog::Right));

    CgLordDiscard play; // the landlord (right) plays a pair of kings it did not show
    play.userId = kNext;
    play.setPlay(cards({{13, 1}, {13, 2}}));
    deliver(play);
    EXPECT_EQ(table().state().seats[1].hand.count(), 18u);
    EXPECT_EQ(table().cardRows().row(2).size(), 18u);
    ASSERT_EQ(table().cardRows().row(5).size(), 2u);
    EXPECT_EQ(table().cardRows().row(5).at(0)->textureId, 13u + 20 * 1);

    CgLordDiscard left; // the previous seat answers with two aces; then it is the player's turn
    left.userId = kPrev;
    left.setPlay(cards({{14, 3}, {14, 4}}));
    deliver(left);
    EXPECT_EQ(table().state().seats[2].hand.count(), 15u);
    EXPECT_EQ(table().cardRows().row(1).size(), 15u);
    // The player holds no pair above aces: a 5-second clock, play and hint disabled.
    EXPECT_EQ(table().canBeat, 0);
    EXPECT_EQ(table().clock().startValue, 5u);
    EXPECT_FALSE(table().button(CMainDialog::IdPlay)->GetEnabled());
    EXPECT_TRUE(table().button(CMainDialog::IdPass)->GetVisible());
}

struct RefusalRow {
    const char* name;
    std::vector<std::pair<uint32_t, uint32_t>> raise;
    std::u16string box;
};

TEST_F(LordTableFixture, APlayTheRulesRefuseIsExplainedAndNotSent)
{
    joinAsLobby();
    seatAll();
    deal(ownDeal());
    nextSeatBecomesLandlord();
    CgLordDiscard play;
    play.userId = kNext;
    play.setPlay(cards({{9, 3}, {9, 4}}));
    deliver(play);
    CgLordGiveUpDiscard pass;
    pass.setUserId(kPrev);
    deliver(pass);
    received();
    const RefusalRow rows[] = {
        {"nothing raised", {}, u"请选择要出的牌"},
        {"not a play", {{3, 1}, {5, 1}}, u"不符合出牌规则"},
        {"same kind, too low", {{4, 1}, {4, 2}}, u"出的牌大不过上家"},
        {"other kind", {{6, 1}}, u"出牌的类型不对"},
    };
    for (const RefusalRow& row : rows) {
        SCOPED_TRACE(row.name);
        boxes.clear();
        table().cardRows().row(0).lowerAll();
        std::vector<cardgame::SurfaceCard> raise;
        for (auto [v, s] : row.raise)
            raise.push_back({v, s});
        table().cardRows().row(0).raiseCards(raise);
        table().OnPlay();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(NzFoundation::CzString(boxes[0].c_str()).text(), row.box);
    }
    EXPECT_EQ(count(received(), "CgLordDiscard"), 0);
}

TEST_F(LordTableFixture, TakenOverTurnPassesWhenTheSuggestionIsRefusedInsteadOfAsking)
{
    joinAsLobby();
    seatAll();
    deal(ownDeal());
    nextSeatBecomesLandlord();
    CgLordDiscard play;
    play.userId = kNext;
    play.setPlay(cards({{9, 3}, {9, 4}}));
    deliver(play);
    received();
    // The state holds a pair the hand row does not show: the hint raises nothing.
    table().entrusted = 1;
    CgLordGiveUpDiscard pass;
    pass.setUserId(kPrev);
    deliver(pass);
    table().state().seats[0].hand = cards({{10, 3}, {10, 4}}); // a pair the row does not show
    advance(2100);
    std::vector<Sent> sent = received();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(count(sent, "CgLordGiveUpDiscard"), 1);
    EXPECT_EQ(count(sent, "CgLordDiscard"), 0);
}

TEST_F(LordTableFixture, TakeOverOverlayTakesTheInputAndGivesItBack)
{
    joinAsLobby();
    seatAll();
    deal(ownDeal());
    received();
    table().takeOver();
    EXPECT_TRUE(table().takeOverDialog().isModal());
    EXPECT_FALSE(table().isModal());
    // A click on the own hand reaches the overlay, not the cards.
    uint32_t x = 0, y = 0;
    table().cardRows().row(0).getPosition(x, y);
    view->onLButtonDown(static_cast<int32_t>(x + 5), static_cast<int32_t>(y + 5));
    EXPECT_FALSE(table().cardRows().row(0).at(0)->isRaised());
    table().takeOverDialog().closeModal(); // the release button's action
    EXPECT_TRUE(table().isModal());
    EXPECT_FALSE(table().takeOverDialog().GetVisible());
    std::vector<Sent> sent = received();
    ASSERT_EQ(count(sent, "CgLordEntrust"), 2);
    EXPECT_EQ(static_cast<CgLordEntrust*>(sent.back().command.get())->on, 0);
    view->onLButtonDown(static_cast<int32_t>(x + 5), static_cast<int32_t>(y + 5));
    EXPECT_TRUE(table().cardRows().row(0).at(0)->isRaised());
}

TEST_F(LordTableFixture, HandEndShowsTheRevealedHandsScoresAndHistoryThenOffersTheNextHand)
{
    joinAsLobby();
    seatAll();
    deal(ownDeal());
    nextSeatBecomesLandlord();

    // The server's reveal after the last play: the snapshot with every hand real.
    CgCurGameInfo reveal;
    reveal.state = table().state();
    reveal.state.seats[1].hand = lord::CardList(); // the landlord went out
    reveal.state.seats[2].hand = cards({{15, 1}, {15, 2}, {17, 1}});
    reveal.state.lastPlayerId = kNext;
    reveal.state.lastPlay = cards({{14, 1}});
    reveal.state.currentPlayerId = kPrev;
    deliver(reveal);
    CmGameEnd end;
    deliver(end);
    EXPECT_EQ(table().gameRunning, 0u);
    EXPECT_EQ(table().othersShown, 1);
    ASSERT_EQ(table().cardRows().row(1).size(), 3u);
    EXPECT_EQ(table().cardRows().row(1).mode(), uint32_t(cardgame::CCardSurfaceGroup::Fanned));
    EXPECT_EQ(table().cardRows().row(1).at(0)->textureId, 101u); // big joker first, face up
    uint32_t x = 0, y = 0;
    table().cardRows().row(1).getPosition(x, y);
    EXPECT_EQ(x, 90u);
    EXPECT_EQ(y, 240u);

    CmGameScore score;
    score.baseScore = 30;
    score.fundPercent = 5;
    score.scores[0] = -60, score.scores[1] = 120, score.scores[2] = -60;
    score.gains[0] = -60, score.gains[1] = 120, score.gains[2] = -60;
    deliver(score);
    EXPECT_EQ(table().panel(0).wealthLabel->GetText(), u"940");
    EXPECT_EQ(table().history().entries().size(), 1u);
    EXPECT_EQ(table().lastResult().landlordSeat, 1u);
    EXPECT_EQ(table().effects().shown(2), u"flash/diz.swf"); // the landlord won

    CmNextGameCanStart next;
    deliver(next);
    EXPECT_TRUE(table().button(CMainDialog::IdReady)->GetVisible());
    EXPECT_EQ(table().cardRows().row(3).size(), 0u);
}

TEST_F(LordTableFixture, RestoreAfterReconnectRebuildsTheTableWhereThePlayerLedLast)
{
    joinAsLobby();
    seatAll();
    lord::LordGameState s;
    s.seats[0].userId = kOwn, s.seats[1].userId = kNext, s.seats[2].userId = kPrev;
    s.seats[0].hand = cards({{5, 1}, {6, 1}, {7, 1}});
    for (int i = 0; i < 10; ++i)
        s.seats[1].hand.add(lord::kHiddenCard);
    for (int i = 0; i < 12; ++i)
        s.seats[2].hand.add(lord::kHiddenCard);
    s.landlordId = kOwn;
    s.bottomCards = {lord::CCard{11, 1}, lord::CCard{12, 2}, lord::CCard{13, 3}};
    s.lastPlay = cards({{9, 1}, {9, 2}});
    s.lastPlayerId = kOwn;
    s.currentPlayerId = kOwn;
    s.phase = lord::LordPhase::Playing;
    CgCurGameInfo info;
    info.state = s;
    deliver(info);
    EXPECT_EQ(table().gameRunning, 1u);
    EXPECT_EQ(table().cardRows().row(0).size(), 3u);
    EXPECT_EQ(table().cardRows().row(1).size(), 12u); // left = previous seat
    EXPECT_EQ(table().cardRows().row(2).size(), 10u);
    EXPECT_EQ(table().cardRows().row(3).size(), 2u);
    EXPECT_TRUE(table().button(CMainDialog::IdPlay)->GetVisible());
    EXPECT_FALSE(table().button(CMainDialog::IdPass)->GetEnabled()); // the player must lead
}

TEST_F(LordTableFixture, LostConnectionAsksAndJoinsTheSameSeatWithTheTicketAgain)
{
    joinAsLobby();
    seatAll();
    received();
    boxAnswer = platform::controls::ResultYes;
    server.close();
    table().pollChannels();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(NzFoundation::CzString(boxes[0].c_str()).text(), u"与服务器的连接断开，是否重连？");
    int fd = platform::net::acceptTcp(listenFd);
    ASSERT_GE(fd, 0);
    server = NzMessaging::CzMsgChannel::adopt(fd);
    std::vector<Sent> sent = received();
    ASSERT_EQ(count(sent, "CmJoinGameCmd"), 1);
    auto* join = static_cast<CmJoinGameCmd*>(find(sent, "CmJoinGameCmd"));
    EXPECT_EQ(join->seatIndex(), 0u);
    EXPECT_EQ(join->m_checkString.text(), u"ticket-101");
    // A restarted server knows nobody before the join: it comes first and alone.
    EXPECT_EQ(sent.front().name, "CmJoinGameCmd");
    EXPECT_EQ(sent.size(), 1u);
}

// The server restarts while the player is to bid: the new seat starts with
// no bidding left on the table, so the ready button is free to press and
// starts the next hand; the same holds for a restart in the play.
TEST_F(LordTableFixture, ARestartDuringTheBiddingLeavesNoBidButtonsAndTheReadyButtonFree)
{
    enum class Stage { Bidding, Playing };
    for (Stage stage : {Stage::Bidding, Stage::Playing}) {
        SCOPED_TRACE(stage == Stage::Bidding ? "bidding" : "playing");
        joinAsLobby();
        seatAll();
        deal(ownDeal());
        CgLordFirstCallMu first;
        first.setUserId(kOwn);
        deliver(first);
        ASSERT_TRUE(table().button(CMainDialog::IdBidPass)->GetVisible());
        if (stage == Stage::Playing) {
            CgLordCallMu bid;
            bid.userId = kOwn, bid.bid = 3;
            deliver(bid);
            CgLordDecideLord decide;
            decide.landlordId = kOwn;
            decide.bottomCards = {lord::CCard{11, 1}, lord::CCard{12, 2}, lord::CCard{13, 3}};
            deliver(decide);
        }
        received();
        boxAnswer = platform::controls::ResultYes;
        server.close();
        table().pollChannels();
        int fd = platform::net::acceptTcp(listenFd);
        ASSERT_GE(fd, 0);
        server = NzMessaging::CzMsgChannel::adopt(fd);
        seatAll();
        for (int32_t id : {CMainDialog::IdBid1, CMainDialog::IdBid2, CMainDialog::IdBid3, CMainDialog::IdBidPass,
                           CMainDialog::IdPlay, CMainDialog::IdPass})
            EXPECT_FALSE(table().button(id)->GetVisible()) << id;
        EXPECT_EQ(table().bidPending, 0);
        EXPECT_NE(table().state().phase, lord::LordPhase::Bidding);
        ASSERT_TRUE(table().button(CMainDialog::IdReady)->GetVisible());
        received();
        click(CMainDialog::IdReady);
        EXPECT_EQ(count(received(), "CmGameReady"), 1);
        // The next hand deals and bids again.
        deal(ownDeal());
        deliver(first);
        EXPECT_TRUE(table().button(CMainDialog::IdBidPass)->GetVisible());
        CmGameEnd end;
        deliver(end);
        server.close();
        boxAnswer = platform::controls::ResultNo;
        table().pollChannels();
        received();
    }
}

// The take-over released on the player's own turn gives him the turn back:
// his buttons and clock, and nothing is played for him when the automatic
// play would have been due (2 s into the turn). Taken over during his own
// bid, the clock leaves the overlay's release button free; released, the
// bid is his again.
TEST_F(LordTableFixture, ReleasingTheTakeOverOnTheOwnTurnGivesTheTurnBack)
{
    enum class Turn { Play, Bid };
    for (Turn turn : {Turn::Play, Turn::Bid}) {
        SCOPED_TRACE(turn == Turn::Play ? "play" : "bid");
        joinAsLobby();
        seatAll();
        deal(ownDeal());
        if (turn == Turn::Play) {
            nextSeatBecomesLandlord();
            advance(2100); // the pause after the decision
            table().takeOver(); // not the own turn: nothing is played now
            received();
            CgLordDiscard play;
            play.userId = kNext;
            play.setPlay(cards({{3, 3}}));
            deliver(play);
            CgLordGiveUpDiscard pass;
            pass.setUserId(kPrev);
            deliver(pass); // the own turn begins, taken over
        } else {
            CgLordFirstCallMu first;
            first.setUserId(kOwn);
            deliver(first);
            table().takeOver();
            EXPECT_EQ(table().clock().current, 0u) << "the own clock, stopped, leaves the release button free";
            EXPECT_FALSE(table().button(CMainDialog::IdBidPass)->GetVisible());
        }
        received();
        ASSERT_TRUE(table().takeOverDialog().isModal());
        advance(800);
        table().takeOverDialog().closeModal(); // the release button's action
        advance(2000);
        std::vector<Sent> sent = received();
        EXPECT_EQ(count(sent, "CgLordDiscard") + count(sent, "CgLordGiveUpDiscard") + count(sent, "CgLordCallMu")
                      + count(sent, "CgLordGiveUpCallMu"),
                  0)
            << "the player's turn is his";
        ASSERT_EQ(count(sent, "CgLordEntrust"), 1);
        EXPECT_EQ(static_cast<CgLordEntrust*>(find(sent, "CgLordEntrust"))->on, 0);
        EXPECT_GT(table().clock().current, 0u) << "the own clock runs";
        EXPECT_EQ(table().clock().seat, 0);
        if (turn == Turn::Play) {
            EXPECT_TRUE(table().button(CMainDialog::IdPlay)->GetVisible());
            EXPECT_TRUE(table().button(CMainDialog::IdPass)->GetVisible());
        } else {
            EXPECT_TRUE(table().button(CMainDialog::IdBidPass)->GetVisible());
            click(CMainDialog::IdBidPass);
            EXPECT_EQ(count(received(), "CgLordGiveUpCallMu"), 1);
        }
        CmGameEnd end;
        deliver(end);
        boxAnswer = platform::controls::ResultNo;
        server.close();
        table().pollChannels();
        received();
    }
}

// The start countdown running out puts nobody under take-over; and should
// the take-over overlay be up while the next hand waits, the ready button
// beneath it still starts the hand and ends the take-over.
TEST_F(LordTableFixture, TheReadyButtonStartsTheNextHandWithTheTakeOverOverlayUp)
{
    joinAsLobby();
    seatAll();
    deal(ownDeal());
    CgLordFirstCallMu first;
    first.setUserId(kNext);
    deliver(first);
    CgLordCallMu bid;
    bid.userId = kNext, bid.bid = 3;
    deliver(bid);
    CgLordDecideLord decide;
    decide.landlordId = kOwn; // the own turn: the hand ends on it
    decide.bottomCards = {lord::CCard{11, 1}, lord::CCard{12, 2}, lord::CCard{13, 3}};
    deliver(decide);
    CmGameEnd end;
    deliver(end);
    CmNextGameCanStart next;
    deliver(next);
    received();
    advance(17000); // the start countdown runs out
    EXPECT_FALSE(table().takeOverDialog().isModal());
    EXPECT_EQ(count(received(), "CgLordEntrust"), 0);
    ASSERT_TRUE(table().button(CMainDialog::IdReady)->GetVisible());

    table().takeOver();
    ASSERT_TRUE(table().takeOverDialog().isModal());
    received();
    const CuRect& r = table().button(CMainDialog::IdReady)->GetBoundingBox();
    const intptr_t at = platform::window::packPoint(r.left + 5 + table().GetX(), r.top + 5 + table().GetY());
    table().MsgProc(view.get(), platform::window::MsgLButtonDown, 1, at);
    table().MsgProc(view.get(), platform::window::MsgLButtonUp, 0, at);
    std::vector<Sent> sent = received();
    EXPECT_EQ(count(sent, "CmGameReady"), 1);
    ASSERT_EQ(count(sent, "CgLordEntrust"), 1);
    EXPECT_EQ(static_cast<CgLordEntrust*>(find(sent, "CgLordEntrust"))->on, 0);
    EXPECT_FALSE(table().takeOverDialog().isModal());
    EXPECT_FALSE(table().entrusted);
}

// A take-over ends with its hand: the next-hand notice closes the overlay,
// gives the play back (the release is sent) and the ready button can be pressed.
TEST_F(LordTableFixture, ATakeOverEndsWithItsHandAndLeavesTheReadyButtonFree)
{
    joinAsLobby();
    seatAll();
    deal(ownDeal());
    table().takeOver();
    ASSERT_TRUE(table().takeOverDialog().isModal());
    received();
    CmGameEnd end;
    deliver(end);
    CmNextGameCanStart next;
    deliver(next);
    EXPECT_FALSE(table().takeOverDialog().isModal());
    EXPECT_TRUE(table().isModal()) << "the table takes the input again";
    EXPECT_FALSE(table().entrusted);
    std::vector<Sent> sent = received();
    ASSERT_EQ(count(sent, "CgLordEntrust"), 1);
    EXPECT_EQ(static_cast<CgLordEntrust*>(find(sent, "CgLordEntrust"))->on, 0);
    ASSERT_TRUE(table().button(CMainDialog::IdReady)->GetVisible());
    table().OnGUIEvent(CU_EVENT_BUTTON_CLICKED, CMainDialog::IdReady, table().button(CMainDialog::IdReady), nullptr);
    EXPECT_EQ(count(received(), "CmGameReady"), 1);
}

}

TEST_F(LordTableFixture, TheHistoryButtonRestsUntilTheHistoryWindowsOk)
{
    checkHistoryButtonRestsUntilOk(CMainDialog::IdHistory);
}

TEST_F(LordTableFixture, TheRechargeButtonOpensTheCommunitysPageInTheBrowser)
{
    std::vector<std::string> opened = pagesOpenedByClicking(CMainDialog::IdRecharge);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "http://" + platform::web::communityHost() + ":" +
                             std::to_string(platform::web::communityPort()) + "/recharge.html");
}

// Typing anywhere on the table writes into the chat pane; Return sends the line.
TEST_F(LordTableFixture, KeysTypedOnTheTableGoToTheChatPane)
{
    CuChatView* chat = view->chatPane();
    ASSERT_TRUE(chat && chat->isAlive());
    frame.showWindow(platform::window::ShowState::Normal);
    view->chatWindow().show(true);
    ASSERT_TRUE(chat->isVisible());
    view->setFocus();
    ASSERT_FALSE(chat->hasFocus());
    for (char16_t c : std::u16string(u"好牌")) {
        platform::window::Message typed{view->id(), platform::window::MsgChar, c, 0, 0};
        EXPECT_FALSE(view->preTranslateMessage(typed)) << "the table sees the key as well";
    }
    EXPECT_EQ(chat->input().getText(100), u"好牌");

    platform::window::Message enter{view->id(), platform::window::MsgKeyDown, platform::window::KeyReturn, 0, 0};
    view->preTranslateMessage(enter);
    EXPECT_EQ(chat->input().getText(100), u"") << "the line was sent";

    // The send leaves the chat's input box with the focus of its own window
    // (and, connected, gives the box back 200 ms later); keys the table gets
    // still go into it.
    ASSERT_TRUE(chat->hasFocus());
    chat->input().setEnabled(true);
    for (char16_t c : std::u16string(u"再见")) {
        platform::window::Message typed{view->id(), platform::window::MsgChar, c, 0, 0};
        view->preTranslateMessage(typed);
    }
    EXPECT_EQ(chat->input().getText(100), u"再见");
    chat->input().setText(u"");

    // A hidden pane takes nothing.
    view->chatWindow().show(false);
    platform::window::Message typed{view->id(), platform::window::MsgChar, u'x', 0, 0};
    view->preTranslateMessage(typed);
    EXPECT_EQ(chat->input().getText(100), u"");
}

// The chat stands in a window of its own beside the table: the chat button
// shows and hides it; a line behind it while hidden makes the button blink
// until the button shows it; the window manager's close hides it as the
// button does, so that one press brings it back.
TEST_F(LordTableFixture, TheChatButtonShowsTheChatWindowAndBlinksForALineBehindIt)
{
    joinAsLobby();
    seatAll();
    received();
    cardgame::TableChatWindow& window = view->chatWindow();
    CuChatView* chat = view->chatPane();
    ASSERT_TRUE(window.isAlive() && window.isToolWindow());
    EXPECT_EQ(window.windowText(), "斗地主聊天");
    EXPECT_EQ(chat->parent(), &window);
    EXPECT_FALSE(chat->isVisible());

    chat->appendLine(NzFoundation::CzString(u"player102"), NzFoundation::CzString(u"你好"));
    EXPECT_TRUE(timerRunning(CMainDialog::TimerChatBlink)) << "a line behind the hidden chat";
    click(CMainDialog::IdChat);
    EXPECT_TRUE(chat->isVisible());
    EXPECT_FALSE(timerRunning(CMainDialog::TimerChatBlink)) << "the press ends the blink";
    chat->appendLine(NzFoundation::CzString(u"player102"), NzFoundation::CzString(u"再来"));
    EXPECT_FALSE(timerRunning(CMainDialog::TimerChatBlink)) << "a line in the shown chat";

    window.sendMessage(platform::window::MsgClose);
    EXPECT_TRUE(window.isAlive()) << "a close hides it";
    EXPECT_FALSE(chat->isVisible());
    click(CMainDialog::IdChat);
    EXPECT_TRUE(chat->isVisible()) << "one press after the close";
    click(CMainDialog::IdChat);
    EXPECT_FALSE(chat->isVisible());
}

namespace {

// A rival who leaves frees their seat and their place on the table; the own
// player's leaving says why, clears the table, closes the chat pane and
// hides the frame (the lobby seats the player anew).
TEST_F(LordTableFixture, LeavingFreesTheSeatAndTheOwnLeaveClearsTheTable)
{
    joinAsLobby();
    seatAll();
    received();
    const uint32_t nextSide = table().sideOfUser(kNext);
    ASSERT_LT(nextSide, 3u);
    ASSERT_TRUE(table().panel(nextSide).nameLabel && table().panel(nextSide).nameLabel->GetVisible());

    CmUserLeaveThisTable rival;
    rival.m_userId = kNext;
    deliver(rival);
    EXPECT_EQ(table().findUserInfo(kNext), nullptr);
    EXPECT_EQ(table().seatUserIds[1], 0u);
    EXPECT_FALSE(table().panel(nextSide).nameLabel->GetVisible());
    EXPECT_EQ(table().ownSeat, 0) << "the own seat stays";
    EXPECT_TRUE(boxes.empty());

    click(CMainDialog::IdChat);
    ASSERT_TRUE(view->chatPane()->isVisible());
    // The own leave of a chair the player does not sit on (one left before
    // the lobby seated him here) changes nothing.
    CmUserLeaveThisTable elsewhere;
    elsewhere.m_userId = kOwn;
    elsewhere.m_chairId = 20002;
    deliver(elsewhere);
    EXPECT_EQ(table().ownSeat, 0);
    EXPECT_EQ(table().seatUserIds[0], kOwn);
    EXPECT_TRUE(table().panel(0).nameLabel->GetVisible());
    EXPECT_TRUE(view->chatPane()->isVisible());
    EXPECT_EQ(frame.showState(), platform::window::ShowState::Normal);

    CmUserLeaveThisTable own;
    own.m_userId = kOwn;
    own.m_chairId = 10001; // the chair the lobby's join gave
    own.m_leaveReason = 2;
    deliver(own);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "您的游戏币余额不足，牌局结束");
    EXPECT_EQ(table().ownSeat, -1);
    EXPECT_EQ(table().seatUserIds[0], 0u);
    EXPECT_FALSE(table().panel(0).nameLabel->GetVisible());
    EXPECT_FALSE(view->chatPane()->isVisible());
    EXPECT_NE(frame.showState(), platform::window::ShowState::Normal);
}

}

namespace {

// The server is lost in every phase of a hand that runs on a timer, and the
// player answers 是: the table shows and runs nothing of the lost hand (no
// card dealt on after it, no clock, no bid marks or effect), seated again it
// is the table a new seat finds, and the next deal plays.
TEST_F(LordTableFixture, ALostServerInAnyPhaseOfTheHandLeavesAFreshTableAndTheNextDealPlays)
{
    joinAsLobby();
    seatAll();
    CgLordFirstCallMu ownBidsFirst;
    ownBidsFirst.setUserId(kOwn);
    auto ownIsLandlord = [&] { becomesLandlord(kOwn); };
    auto handEnds = [&] {
        CgCurGameInfo reveal;
        reveal.state = table().state();
        reveal.state.seats[0].hand = lord::CardList();
        reveal.state.lastPlayerId = kOwn;
        reveal.state.lastPlay = cards({{14, 1}});
        deliver(reveal);
        CmGameEnd end;
        deliver(end);
        CmGameScore score;
        score.baseScore = 30;
        score.scores[0] = 120, score.scores[1] = -60, score.scores[2] = -60;
        deliver(score);
    };
    auto running = [&](uint32_t timer) { EXPECT_TRUE(timerRunning(timer)) << "the phase's timer " << timer; };
    const std::vector<cardtest::HandPhase> phases = {
        {"the deal's animation", [&] { deal(ownDeal(), 600), running(CMainDialog::TimerDeal); }},
        {"the sorted hand due after the deal", [&] {
             deal(ownDeal(), 0);
             for (int i = 0; i < 100 && !timerRunning(CMainDialog::TimerShowHand); ++i)
                 advance(50, 50);
             running(CMainDialog::TimerShowHand);
         }},
        {"the bidding, the player's clock running", [&] {
             deal(ownDeal()), deliver(ownBidsFirst), advance(2000), running(CMainDialog::TimerClock);
         }},
        {"the landlord's pause", [&] { deal(ownDeal()), ownIsLandlord(), running(CMainDialog::TimerLandlordPause); }},
        {"the play, the player's turn", [&] {
             deal(ownDeal()), ownIsLandlord(), advance(2500), running(CMainDialog::TimerClock);
         }},
        {"the hand's end and its effects", [&] { deal(ownDeal()), ownIsLandlord(), advance(2500), handEnds(); }},
        {"between hands", [&] {
             deal(ownDeal()), ownIsLandlord(), advance(2500), handEnds();
             CmNextGameCanStart next;
             deliver(next);
         }},
    };
    expectEveryLostHandLeavesAFreshTable(phases, [&] { seatAll(); }, {CMainDialog::TimerIdle});

    click(CMainDialog::IdReady);
    EXPECT_EQ(count(received(), "CmGameReady"), 1);
    deal(ownDeal());
    EXPECT_EQ(table().cardRows().row(0).size(), 17u);
    EXPECT_EQ(table().cardRows().row(1).size(), 17u);
    deliver(ownBidsFirst);
    EXPECT_TRUE(table().button(CMainDialog::IdBidPass)->GetVisible());
    EXPECT_TRUE(table().clock().current != 0);
}

}

// The table's dialogs against scripted offers: which buttons each offer
// shows, what each button sends, the kong chooser, the control bar, the
// start, doubling and take-over dialogs and the wildcard panel.
#include "DialogTableFixture.h"

#include "pavilion/commands/MjRequestCommands.h"
#include "pavilion/commands/MjResultCommands.h"
#include "pavilion/commands/MjStartCommands.h"
#include "pavilion/commands/MjTableStateCommands.h"
#include "pavilion/rules/CgMjTile.h"
#include "pavilion/ui/CuWildCardDlg.h"
#include "pavilion/ui/MjFrameCounter.h"
#include "foundation/core/Utf8.h"
#include "platform/window/WindowSystem.h"
#include "platform/movie/SideBarMovie.h"
#include "platform/movie/SlangMovie.h"
#include "pavilion/ui/CuMJPanelView.h"
#include "toolkit/web/CuShortMsgDlg.h"
#include "cardgame/client/TableHistoryPopup.h"
#include "platform/movie/RecordTableMovie.h"
#include "toolkit/flash/CuSetRecordListView.h"

#include "ui/controls/CuButton.h"
#include "ui/controls/CuPanel.h"
#include "ui/controls/CuStatic.h"

#include <thread>

using namespace mjdialogtest;

namespace {

// A button's state: hidden, shown disabled, or shown and enabled.
enum class B { Hidden, Disabled, Shown };

B stateOf(CuButton* b)
{
    if (!b || !b->GetVisible())
        return B::Hidden;
    return b->GetEnabled() ? B::Shown : B::Disabled;
}

using Claim = CuCtrlPengGangHuDlg;

class TableDialogsTest : public DialogTableFixture {};

TEST_F(TableDialogsTest, ClaimOffersShowWhatTheServerOffers)
{
    struct Row {
        const char* name;
        std::function<void(Claim&)> offer;
        B peng, kong, ownKong, win, pass, passOwn;
    };
    const Row rows[] = {
        {"peng", [](Claim& c) { c.offerPeng(); }, B::Shown, B::Disabled, B::Hidden, B::Disabled, B::Shown, B::Hidden},
        {"peng or kong", [](Claim& c) { c.offerPengGang(); }, B::Shown, B::Shown, B::Hidden, B::Disabled, B::Shown,
         B::Hidden},
        {"own win", [](Claim& c) { c.offerHu(); }, B::Disabled, B::Disabled, B::Hidden, B::Shown, B::Hidden, B::Shown},
        {"own kong", [](Claim& c) { c.offerOwnKong(); }, B::Disabled, B::Hidden, B::Shown, B::Disabled, B::Hidden,
         B::Shown},
        // A drawn tile that allows both shows win, own kong and pass together.
        {"own kong and win", [](Claim& c) { c.offerOwnKong(), c.offerHu(); }, B::Disabled, B::Hidden, B::Shown, B::Shown,
         B::Hidden, B::Shown},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Claim& claim = dialogs().claimDialog();
        claim.SetVisible(false);
        claim.hideButtons();
        claim.button(Claim::kKong)->SetVisible(true);
        claim.button(Claim::kOwnKong)->SetVisible(false);
        row.offer(claim);
        EXPECT_TRUE(claim.GetVisible());
        EXPECT_EQ(stateOf(claim.button(Claim::kPeng)), row.peng);
        EXPECT_EQ(stateOf(claim.button(Claim::kKong)), row.kong);
        EXPECT_EQ(stateOf(claim.button(Claim::kOwnKong)), row.ownKong);
        EXPECT_EQ(stateOf(claim.button(Claim::kWin)), row.win);
        EXPECT_EQ(stateOf(claim.button(Claim::kPass)), row.pass);
        EXPECT_EQ(stateOf(claim.button(Claim::kPassOwn)), row.passOwn);
    }
}

TEST_F(TableDialogsTest, ClaimButtonsSendTheirAnswer)
{
    struct Row {
        const char* name;
        std::function<void(Claim&)> offer;
        int32_t button;
        const char* sends; // null: nothing
        bool stopsClock;
    };
    const Row rows[] = {
        {"peng", [](Claim& c) { c.offerPeng(); }, Claim::kPeng, "CmCardPeng", true},
        {"kong on a discard", [](Claim& c) { c.offerPengGang(); }, Claim::kKong, "CmVisibleCardGangCmd", true},
        {"pass on a discard", [](Claim& c) { c.offerPeng(); }, Claim::kPass, "CmGiveUpCmd", true},
        // The player still has to discard: nothing goes out and the clock runs on.
        {"pass on the own tile", [](Claim& c) { c.offerHu(); }, Claim::kPassOwn, nullptr, false},
        // The hand is no win at the click: the claim carries rule word 0.
        {"win", [](Claim& c) { c.offerHu(); }, Claim::kWin, "CmMJGameSuccess", true},
    };
    advance(dialogs().clock().movie(), 10);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const size_t before = sent().size();
        table->startTurnClock(20, 4);
        ASSERT_TRUE(dialogs().clock().isShown());
        row.offer(dialogs().claimDialog());
        click(dialogs().claimDialog(), row.button);
        EXPECT_FALSE(dialogs().claimDialog().GetVisible());
        EXPECT_EQ(dialogs().clock().isShown(), !row.stopsClock);
        const std::vector<std::string>& all = sent(before + (row.sends ? 1 : 0));
        if (row.sends) {
            ASSERT_EQ(all.size(), before + 1);
            EXPECT_EQ(all.back(), row.sends);
        } else {
            EXPECT_EQ(all.size(), before);
        }
    }
    ASSERT_NE(lastSent<CmMJGameSuccess>(), nullptr);
    EXPECT_EQ(lastSent<CmMJGameSuccess>()->m_ruleId, 0u);
}

TEST_F(TableDialogsTest, OneKongCandidateIsSentAtOnce)
{
    const uint8_t concealed[1] = {14};
    table->setKongCandidates(concealed, 1, nullptr, 0);
    Claim& claim = dialogs().claimDialog();
    EXPECT_EQ(stateOf(claim.button(Claim::kOwnKong)), B::Shown);
    table->startTurnClock(20, 3);
    advance(dialogs().clock().movie(), 10);
    click(claim, Claim::kOwnKong);
    ASSERT_EQ(sent(1).back(), "CmHidenGangCmd");
    EXPECT_EQ(lastSent<CmHidenGangCmd>()->m_card, 14);
    EXPECT_FALSE(dialogs().kongChooser().GetVisible());
    EXPECT_FALSE(dialogs().clock().isShown());
}

TEST_F(TableDialogsTest, SeveralKongCandidatesOpenTheChooserWithThreeAtMost)
{
    const uint8_t concealed[3] = {0, 31, 34};
    const uint8_t added[1] = {20};
    table->setKongCandidates(concealed, 3, added, 1);
    click(dialogs().claimDialog(), Claim::kOwnKong);
    CuCtrlHidPengGangDlg& chooser = dialogs().kongChooser();
    ASSERT_TRUE(chooser.GetVisible());
    EXPECT_TRUE(sent().empty());
    // The fourth candidate has no button.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(chooser.button(i)->GetText(), pavilion::CgMjTile::displayName(concealed[i]));
        EXPECT_EQ(stateOf(chooser.button(i)), B::Shown);
    }
    click(chooser, 1);
    ASSERT_EQ(sent(1).back(), "CmHidenGangCmd");
    EXPECT_EQ(lastSent<CmHidenGangCmd>()->m_card, 31);
    EXPECT_FALSE(chooser.GetVisible());

    // One concealed and one added: the added kong is sent as one.
    table->setKongCandidates(concealed, 1, added, 1);
    EXPECT_EQ(stateOf(chooser.button(2)), B::Disabled);
    EXPECT_EQ(chooser.button(2)->GetText(), u"");
    click(chooser, 1);
    ASSERT_EQ(sent(2).back(), "CmVisiblePengGangCmd");
    EXPECT_EQ(lastSent<CmVisiblePengGangCmd>()->m_card, 20);
}

TEST_F(TableDialogsTest, ControlBarButtons)
{
    CuCtrlBarDlg& bar = dialogs().controlBar();
    click(bar, CuCtrlBarDlg::kHistory);
    EXPECT_FALSE(bar.button(CuCtrlBarDlg::kHistory)->GetEnabled()) << "one request until the popup closes";
    click(bar, CuCtrlBarDlg::kTakeOver);
    EXPECT_EQ(sent(2), (std::vector<std::string>{"CmRetrieveHistoryRecordList", "CmRequestTakeOver"}));
    dialogs().historyPopup()->ok();
    EXPECT_TRUE(bar.button(CuCtrlBarDlg::kHistory)->GetEnabled());

    // Quit with no hand running leaves the table and hides the program, which
    // waits for the lobby's next seat.
    frame.showWindow(platform::window::ShowState::Normal);
    click(bar, CuCtrlBarDlg::kQuit);
    EXPECT_EQ(sent(4), (std::vector<std::string>{"CmRetrieveHistoryRecordList", "CmRequestTakeOver", "CmQuitGame",
                                                  "CmUserLeaveGameServer"}));
    platform::window::Message m;
    while (platform::window::WindowSystem::peekMessage(m, true) && m.id != platform::window::MsgQuit)
        platform::window::WindowSystem::dispatchMessage(m);
    EXPECT_TRUE(frame.isAlive()) << "the frame was closed";
    EXPECT_FALSE(frame.isVisible());
    EXPECT_EQ(context.locationId, 0u);

    // The wind label and the dealer mark.
    EXPECT_FALSE(bar.setPosText(5));
    EXPECT_TRUE(bar.setPosText(2));
    EXPECT_TRUE(bar.windLabel()->GetVisible());
    EXPECT_TRUE(bar.setPosText(4));
    EXPECT_TRUE(bar.dealerMark()->GetVisible()) << "the dealer mark beside the wind label";
    EXPECT_TRUE(bar.windLabel()->GetVisible());
    EXPECT_TRUE(bar.setPosText(0));
    EXPECT_FALSE(bar.dealerMark()->GetVisible());
}

// Under take-over the table's clicks go to the take-over notice alone: the
// control bar's buttons, 退出 among them, do nothing until the player
// releases it; then 退出 asks the frame to close (it asks the player first).
TEST_F(TableDialogsTest, UnderTakeOverOnlyTheNoticeTakesClicksUntilItIsReleased)
{
    using namespace platform::window;
    context.gameInProgress = true;
    dialogs().setTakeOver(true, false);
    auto press = [&](CuDialog& dialog, CuControl* control) {
        const CuRect box = control->GetBoundingBox();
        const intptr_t at =
            packPoint(dialog.GetX() + (box.left + box.right) / 2, dialog.GetY() + (box.top + box.bottom) / 2);
        for (uint32_t msg : {uint32_t(MsgMouseMove), uint32_t(MsgLButtonDown), uint32_t(MsgLButtonUp)})
            dialogs().msgProc(msg, msg == MsgMouseMove ? 0 : MkLButton, at);
        Message m;
        while (WindowSystem::peekMessage(m, true) && m.id != MsgQuit)
            WindowSystem::dispatchMessage(m);
    };
    CuCtrlBarDlg& bar = dialogs().controlBar();
    for (int32_t id : {CuCtrlBarDlg::kHistory, CuCtrlBarDlg::kQuit}) {
        SCOPED_TRACE(id);
        press(bar, bar.button(id));
        EXPECT_TRUE(sent(0).empty()) << "a bar button under take-over";
        EXPECT_TRUE(frame.isAlive()) << "退出 acted under take-over";
    }
    CuCtrlTakeOverDlg& notice = dialogs().takeOverDialog();
    press(notice, notice.releaseButton());
    EXPECT_EQ(sent(1), (std::vector<std::string>{"CmReleaseTakeOver"}));
    // The server's answer ends the take-over: 退出 takes its click again.
    dialogs().setTakeOver(false, false);
    press(bar, bar.button(CuCtrlBarDlg::kQuit));
    EXPECT_FALSE(frame.isAlive()) << "退出 did nothing after the release";
}

// The control bar's hidden frame-rate label shows how many frames the table
// drew in the second before; keeping it up to date never asks for a frame.
TEST(MjFrameCounterTest, HandsOnTheCountWhenTheSecondChanges)
{
    struct Frame {
        int second;
        int handedOn; // -1: nothing
    } frames[] = {{5, 0}, {5, -1}, {5, -1}, {5, -1}, {6, 3}, {6, -1}, {8, 1}, {8, -1}, {0, 1}};
    MjFrameCounter counter;
    for (size_t i = 0; i < std::size(frames); ++i) {
        SCOPED_TRACE(i);
        const std::optional<uint32_t> count = counter.onFrame(frames[i].second);
        EXPECT_EQ(count.has_value(), frames[i].handedOn >= 0);
        if (count) {
            EXPECT_EQ(*count, uint32_t(frames[i].handedOn));
        }
    }
}

TEST_F(TableDialogsTest, TheFrameRateLabelCountsTheTablesFrames)
{
    CuStatic* fps = dialogs().controlBar().GetStatic(CuCtrlBarDlg::kFps);
    ASSERT_NE(fps, nullptr);
    EXPECT_EQ(fps->GetText(), u"FPS");
    ASSERT_TRUE(view->render());
    EXPECT_EQ(fps->GetText(), u"0 FPS");
    // Frames until the clock's second turns: the label then holds their count.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    int drawn = 0;
    while (fps->GetText() == u"0 FPS" && std::chrono::steady_clock::now() < deadline) {
        ASSERT_TRUE(view->render());
        ++drawn;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const std::u16string text = fps->GetText();
    ASSERT_GE(text.size(), 5u);
    EXPECT_EQ(text.substr(text.size() - 4), u" FPS");
    const int shown = std::stoi(NzFoundation::utf16ToUtf8(text.substr(0, text.size() - 4)));
    EXPECT_GT(shown, 0);
    EXPECT_LE(shown, drawn);
    EXPECT_FALSE(fps->GetVisible());
    // The label's new text asked for no frame of its own.
    view->validate();
    ASSERT_TRUE(view->render());
    EXPECT_FALSE(view->isInvalid());
}

// Back from a broken link in the middle of his own turn, the player discards
// at once the right-most tile of his hand that is no wildcard; in the
// doubling phase, after his own discard or in another's turn nothing is sent.
TEST_F(TableDialogsTest, AReconnectInTheOwnTurnDiscardsAtOnce)
{
    struct Row {
        const char* name;
        uint8_t tableState;
        uint32_t current;
        uint8_t lastCard;
        bool connected;
        bool sends, myTurnAfter;
    } rows[] = {
        {"own turn in play", 2, kOwn, 255, true, true, false},
        {"own turn in the doubling phase", 1, kOwn, 255, true, false, true},
        {"own discard already made", 2, kOwn, 14, true, false, false},
        {"the right player's turn", 2, kRight, 255, true, false, false},
        {"the send fails", 2, kOwn, 255, false, false, true},
    };
    // 33 is the wildcard: the tile to go is 16, wherever the wildcard sorts.
    const uint8_t tiles[14] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 13, 14, 16, 33};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CuMJRequest offline{context};
        context.request = r.connected ? &request : &offline;
        table->reset();
        table->handSetWildcards(33, 33);
        table->setTableState(r.tableState);
        CmRetrieveCurrMJSetInfoOp snapshot;
        const uint32_t seats[4] = {kOwn, kRight, kFront, kLeft};
        std::copy(seats, seats + 4, snapshot.m_header.m_seatUserIds);
        std::copy(tiles, tiles + 14, snapshot.m_cards);
        std::fill(std::begin(snapshot.m_sets), std::end(snapshot.m_sets), 3);
        snapshot.m_currentPlayerId = r.current;
        snapshot.m_lastCard = r.lastCard;
        // As the snapshot's handler leaves it: the player on turn with nothing discarded.
        context.myTurn = r.current == kOwn && r.lastCard == 255;
        const size_t before = sent().size();
        table->setAllCardsAndSigh(snapshot);
        const std::vector<std::string>& now = sent(r.sends ? before + 1 : 0);
        ASSERT_EQ(now.size(), before + (r.sends ? 1 : 0));
        if (r.sends) {
            EXPECT_EQ(now.back(), "CmPlayOneCard");
            ASSERT_NE(lastSent<CmPlayOneCard>(), nullptr);
            EXPECT_EQ(lastSent<CmPlayOneCard>()->m_card, 16);
            EXPECT_EQ(table->hand().pendingDiscard(), 16);
            EXPECT_EQ(table->hand().heldCount(), 13);
        } else {
            EXPECT_EQ(table->hand().pendingDiscard(), CuMJCardsInHand::kNone);
            EXPECT_EQ(table->hand().heldCount(), 14);
        }
        EXPECT_EQ(context.myTurn, r.myTurnAfter);
        EXPECT_FALSE(dialogs().reconnectNotice().GetVisible());
    }
    context.request = &request;
}

TEST_F(TableDialogsTest, TakeOverBlocksTheTilesAndIsReleasedByItsButton)
{
    table->setTakeOver(true, false);
    CuCtrlTakeOverDlg& dlg = dialogs().takeOverDialog();
    EXPECT_TRUE(dlg.GetVisible());
    EXPECT_TRUE(dlg.releaseButton()->GetEnabled());
    EXPECT_TRUE(dlg.text(CuCtrlTakeOverDlg::kText)->GetVisible());
    EXPECT_TRUE(dialogs().inputBlocked());
    EXPECT_TRUE(context.takeOverActive);
    EXPECT_FALSE(dialogs().controlBar().button(CuCtrlBarDlg::kTakeOver)->GetEnabled());
    click(dlg, CuCtrlTakeOverDlg::kRelease);
    EXPECT_EQ(sent(1).back(), "CmReleaseTakeOver");

    table->setTakeOver(false, true);
    EXPECT_TRUE(dialogs().inputBlocked()) << "a forced flag alone counts as take-over";
    table->setTakeOver(true, true);
    EXPECT_FALSE(dlg.releaseButton()->GetEnabled());
    EXPECT_TRUE(dlg.text(CuCtrlTakeOverDlg::kForcedText)->GetVisible());
    EXPECT_FALSE(dlg.text(CuCtrlTakeOverDlg::kText)->GetVisible());

    table->setTakeOver(false, false);
    EXPECT_FALSE(dlg.GetVisible());
    EXPECT_FALSE(dialogs().inputBlocked());
    EXPECT_TRUE(dialogs().controlBar().button(CuCtrlBarDlg::kTakeOver)->GetEnabled());
}

TEST_F(TableDialogsTest, DoublingOffersAndAnswers)
{
    CuCtrlLaZuoZhuangDlg& dlg = dialogs().doublingDialog();
    context.roomLocationId = 305;
    table->offerLaZhuang();
    EXPECT_FALSE(dlg.GetVisible()) << "never in a match room";
    context.roomLocationId = 12;
    struct Row {
        void (IuMJTable::*offer)();
        int32_t shown;
    };
    for (Row row : {Row{&IuMJTable::offerLaZhuang, CuCtrlLaZuoZhuangDlg::kLaZhuang},
                    Row{&IuMJTable::offerZuoZhuang, CuCtrlLaZuoZhuangDlg::kZuoZhuang},
                    Row{&IuMJTable::offerZaiLa, CuCtrlLaZuoZhuangDlg::kZaiLa}}) {
        (table.get()->*row.offer)();
        EXPECT_TRUE(dlg.GetVisible());
        for (int32_t id : {CuCtrlLaZuoZhuangDlg::kLaZhuang, CuCtrlLaZuoZhuangDlg::kZuoZhuang, CuCtrlLaZuoZhuangDlg::kZaiLa})
            EXPECT_EQ(stateOf(dlg.button(id)), id == row.shown ? B::Shown : B::Hidden) << id;
        EXPECT_EQ(stateOf(dlg.button(CuCtrlLaZuoZhuangDlg::kPass)), B::Shown);
    }
    click(dlg, CuCtrlLaZuoZhuangDlg::kZaiLa);
    EXPECT_FALSE(dlg.GetVisible());
    table->offerLaZhuang();
    click(dlg, CuCtrlLaZuoZhuangDlg::kPass);
    EXPECT_EQ(sent(2), (std::vector<std::string>{"CmMJDoubleWeight", "CmMJGiveUpDoubleWeight"}));
}

TEST_F(TableDialogsTest, StartButtonWaitsForTheServersAnswer)
{
    table->showStartButton(true);
    CuCtrlGameStartDlg& start = dialogs().startDialog();
    EXPECT_TRUE(start.GetVisible());
    EXPECT_TRUE(start.startButton()->GetVisible());
    click(start, CuCtrlGameStartDlg::kStart);
    EXPECT_EQ(sent(1).back(), "CmVerifyRequest");
    // A time-out leaves the button for another press.
    start.cmdCallBack(0, nullptr, 0, nullptr, true);
    EXPECT_TRUE(start.startButton()->GetVisible());
    CmVerifyInfo verified;
    verified.m_value = kOwn;
    start.cmdCallBack(0, &verified, kOwn, nullptr, false);
    EXPECT_FALSE(start.startButton()->GetVisible());
    EXPECT_TRUE(start.okMark()->GetVisible());
    table->showStartButton(false);
    EXPECT_FALSE(start.GetVisible());
}

TEST_F(TableDialogsTest, SeatWindsAndTheRoundText)
{
    EXPECT_EQ(CuWildCardDlg::roundText(0), u"东 风 东");
    EXPECT_EQ(CuWildCardDlg::roundText(1), u"东 风 南");
    EXPECT_EQ(CuWildCardDlg::roundText(15), u"北 风 北");
    // The player sits South; West deals in the East round.
    table->setSeatWinds(2, 1);
    EXPECT_EQ(dialogs().wildcardPanel().GetStatic(303)->GetText(), u"东 风 西");
    EXPECT_FALSE(dialogs().controlBar().dealerMark()->GetVisible());
    EXPECT_TRUE(dialogs().controlBar().windLabel()->GetVisible());
}

TEST_F(TableDialogsTest, RivalPanels)
{
    CuMJRivalPanel& right = dialogs().rivalPanel(MjRival::Right);
    right.setNickname(u"五个汉字呀");
    EXPECT_EQ(right.rightMargin(), 15u);
    EXPECT_EQ(right.panel().GetX(), kViewWidth - 15 - 87);
    right.setNickname(u"abc");
    EXPECT_EQ(right.rightMargin(), 5u);
    right.setAvatar(3);
    EXPECT_TRUE(right.panel().GetVisible());
    right.setAvatar(1000);
    EXPECT_FALSE(right.panel().GetVisible());
    right.setAvatar(-5);
    EXPECT_EQ(right.avatarId(), 1);
    EXPECT_TRUE(right.panel().GetVisible());

    // A match room's rival: no name and no wealth, but his panel and the first picture.
    CuMJRivalPanel& left = dialogs().rivalPanel(MjRival::Left);
    left.setPanelVisible(false);
    table->rivalLabels(MjRival::Left, u"", 0, 0, -1);
    EXPECT_TRUE(left.panel().GetVisible());
    EXPECT_EQ(left.avatarId(), 1);

    // A phrase bubble fades 4 steps every tick until its timer hides it.
    table->rivalSlang(MjRival::Front, u"快点吧", 2);
    CuMJRivalPanel& front = dialogs().rivalPanel(MjRival::Front);
    EXPECT_TRUE(front.bubbleShown());
    EXPECT_EQ(front.bubbleAlpha(), 255u);
    view->sendMessage(platform::window::MsgTimer, CuMJTableDialogs::kFadeTimer + 2, 0);
    EXPECT_EQ(front.bubbleAlpha(), 251u);
    view->sendMessage(platform::window::MsgTimer, CuMJTableDialogs::kBubbleTimer + 2, 0);
    EXPECT_FALSE(front.bubbleShown());

    // The marks follow the rival's tiles.
    table->rival(MjRival::Left).deliverOne();
    dialogs().onFrame();
    EXPECT_TRUE(dialogs().rivalPanel(MjRival::Left).panel().GetControl(105)->GetVisible());
}

TEST_F(TableDialogsTest, ClicksOnTheDialogsPlayNoTile)
{
    Claim& claim = dialogs().claimDialog();
    claim.offerPeng();
    const int32_t x = claim.GetX(), y = claim.GetY();
    // Edges included.
    EXPECT_TRUE(dialogs().takesClick(x, y));
    EXPECT_TRUE(dialogs().takesClick(x + Claim::kWidth, y + Claim::kHeight));
    EXPECT_FALSE(dialogs().takesClick(x - 1, y));
    claim.SetVisible(false);
    EXPECT_FALSE(dialogs().takesClick(x, y));
    // The control bar lies over the table's bottom edge.
    EXPECT_TRUE(dialogs().takesClick(10, kViewHeight - 10));
    EXPECT_FALSE(dialogs().inputBlocked());
}

}

namespace {

TEST_F(TableDialogsTest, APickedPhraseIsSentOnceAndThePickerCloses)
{
    frame.showWindow(platform::window::ShowState::Normal);
    click(dialogs().controlBar(), CuCtrlBarDlg::kSlang);
    CuSlangDlg& slang = dialogs().slangDialog();
    ASSERT_TRUE(slang.isShown());
    ASSERT_NE(slang.movie(), nullptr);
    platform::window::Window* w = slang.movie()->getWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowRect().left, kViewWidth - 426);
    advance(slang.movie(), 10);
    auto* picker = dynamic_cast<platform::movie::SlangMovie*>(slang.movie()->movieHost().standIn());
    ASSERT_NE(picker, nullptr);
    const platform::gfx::Rect row = picker->row(2);
    const intptr_t at = platform::window::packPoint((row.left + row.right) / 2, (row.top + row.bottom) / 2);
    w->sendMessage(platform::window::MsgLButtonDown, 0, at);
    w->sendMessage(platform::window::MsgLButtonUp, 0, at);
    ASSERT_EQ(sent(1), (std::vector<std::string>{"CmSlangMsgCmd"}));
    auto* phrase = lastSent<CmSlangMsgCmd>();
    ASSERT_NE(phrase, nullptr);
    EXPECT_EQ(phrase->m_index, 2u);
    EXPECT_EQ(phrase->m_text.utf8(), platform::movie::SlangMovie::phrase(2));
    EXPECT_FALSE(slang.isShown());
    EXPECT_FALSE(w->isVisible());
}

}

namespace {

TEST_F(TableDialogsTest, AHandsResultShowsInItsPopup)
{
    frame.showWindow(platform::window::ShowState::Normal);
    CmGameRecordList list;
    list.m_handNumber = 2;
    list.m_playerIds = {kOwn, kRight, kFront, kLeft};
    list.m_descriptions = {NzFoundation::CzString(u"本局输赢")};
    list.m_values = {-30, 10, 10, 10};
    table->setRecordList(list);
    CuSetRecordListView* popup = dialogs().resultPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    advance(popup->flashView(), 60);
    EXPECT_TRUE(dialogs().resultShown());
    auto* movie = dynamic_cast<platform::movie::RecordTableMovie*>(popup->flashView()->movieHost().standIn());
    ASSERT_NE(movie, nullptr);
    ASSERT_EQ(movie->rows().size(), 1u);
    EXPECT_EQ(movie->rows()[0], (std::vector<std::string>{"本局输赢", "-30", "10", "10", "10"}));
}

}

namespace {

TEST_F(TableDialogsTest, SideBarChecksMoreOftenWhileActive)
{
    CuMJPanelView panel;
    ASSERT_TRUE(panel.create(frame, {1028 - 51, 0, 1028, kViewHeight}, NzFoundation::CzString(u"tester")));
    ASSERT_NE(panel.movie(), nullptr);
    advance(panel.movie(), 10);
    auto* bar = dynamic_cast<platform::movie::SideBarMovie*>(panel.movie()->movieHost().standIn());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->loginName(), "tester");
    EXPECT_EQ(bar->checkPeriodMs(), CuMJPanelView::kIdleCheckMs);
    const uint32_t expected[] = {10000, 10000, 30000, 30000, 10000};
    const bool active[] = {true, true, false, false, true};
    for (size_t i = 0; i < 5; ++i) {
        panel.setActive(active[i]);
        EXPECT_EQ(panel.checkInterval(), expected[i]) << i;
        EXPECT_EQ(bar->checkPeriodMs(), expected[i]) << i;
    }
    // No nickname yet: the short-message window does not open.
    panel.showShortMsgWin();
    EXPECT_FALSE(panel.shortMsgWindow()->isAlive());
    int opened = 0;
    panel.setSettingsOpener([&] { ++opened; });
    panel.onCall(panel.movie(), NzFoundation::CzString(u"onSettingClicked"), {});
    EXPECT_EQ(opened, 1);
    panel.destroy();
}

}

// The bulletin bar lies along the top of the control bar, at every size of the table.
TEST_F(TableDialogsTest, BulletinBarFollowsTheTablesSize)
{
    IuFlashView* bar = dialogs().bulletinBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->movieHost().standInName(), "bulletinbar.swf");
    ASSERT_NE(bar->getWindow(), nullptr);
    EXPECT_EQ(bar->getWindow()->parent(), view.get());
    struct Row {
        int32_t w, h;
    } rows[] = {{kViewWidth, kViewHeight}, {800, 600}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.w);
        view->moveWindow({0, 0, row.w, row.h});
        const platform::window::WindowRect at = bar->getWindow()->windowRect();
        EXPECT_EQ(at.left, 2);
        EXPECT_EQ(at.top, row.h - 61);
        EXPECT_EQ(at.width(), row.w - 217);
        EXPECT_EQ(at.height(), 24);
    }
    EXPECT_EQ(dialogs().bulletinBar(), bar) << "made once";
}

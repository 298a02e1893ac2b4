// The landlord table's play: plays and passes the server reports, the play,
// hint and pass buttons with the turn clock, the check of a play before it
// is sent, take-over and automatic play, and the effects.

#include "lord/client/LordTableDialog.h"

#include "cardgame/client/TableChrome.h"

#include "lord/commands/LordCommands.h"
#include "ui/controls/CuButton.h"
#include "ui/controls/CuPanel.h"
#include "platform/window/Window.h"
#include "toolkit/flash/CuHistoryRecordsView.h"
#include "toolkit/flash/IuFlashView.h"

using namespace cardgame;

namespace lord {

// Changes only whether the buttons are seen; beginOwnTurn decides which of them can be clicked.
void CMainDialog::showPlayButtons(bool show)
{
    for (CuControl* c : std::initializer_list<CuControl*>{m_playButton, m_hintButton, m_passButton, m_buttonBack})
        if (c)
            c->SetVisible(show);
}

void CMainDialog::showOverlay(const std::u16string& text)
{
    m_takeOver.setText(text);
    m_takeOver.showModal();
}

// Places a movie relative to the played cards of a side, rows 3 to 5. The side must be below 3,
// which onDiscard checks before it calls.
void CMainDialog::playEffect(uint32_t view, const char16_t* movie, uint32_t side, int32_t dx, int32_t dy, uint32_t ms)
{
    uint32_t x = 0, y = 0;
    m_rows.row(3 + side).getPosition(x, y);
    m_effects.play(view, movie, static_cast<int32_t>(x) + dx, static_cast<int32_t>(y) + dy, ms);
}

// The cards of a play arranged for display: the part that ranks it first.
static CardList arrangeForDisplay(const CardList& cards)
{
    CardList play = cards, out;
    switch (play.getLordType()) {
    case LordHandType::Single:
    case LordHandType::Rocket:
        play.copySortedTo(out);
        break;
    case LordHandType::TripleWithPair:
    case LordHandType::FourWithPair:
    case LordHandType::FourWithTwoPairs:
    case LordHandType::TripleChainWithPairs:
        play.arrangePlay(out);
        break;
    default: {
        // For the other types the play is made to beat a copy of itself one value lower: a pair of
        // value 7 is lowered to 6, and findBigger is asked for an answer out of the same cards,
        // which comes back in its own order.
        CardList lowered = play;
        for (uint32_t i = 0; i < lowered.count(); ++i)
            lowered[i].value -= 1;
        play.findBigger(lowered, out);
        break;
    }
    }
    // An arrangement that lost or gained cards is dropped for the order received, so the table
    // shows as many cards as were played.
    return out.count() == cards.count() ? out : cards;
}

// Carries out a play the server reports, the own one included: the hand shrinks, the cards go on
// the table, the effect runs and the turn moves on. The turn goes from Own to Right to Left and
// back to Own.
void CMainDialog::onDiscard(const CgLordDiscard& discard)
{
    if (gameRunning == 0)
        return;
    CardList cards = discard.play();
    uint32_t userId = discard.userId;
    // A hidden hand holds placeholders: the played cards take the place of as
    // many of them, so the count goes down by one per card played.
    if (SeatHand* seat = m_state.seatFor(userId))
        for (uint32_t i = 0; i < cards.count(); ++i)
            if (!seat->hand.contains(cards[i]) && seat->hand.remove(kHiddenCard.value, kHiddenCard.suit))
                seat->hand.add(cards[i]);
    bool handEmpty = m_state.removePlayed(userId, cards);
    // Passes count against the play before this one, so a new play takes down all the marks.
    for (CuPanel* m : m_passMarks)
        if (m)
            m->SetVisible(false);
    CardList arranged = arrangeForDisplay(cards);
    std::vector<SurfaceCard> shown = surfaceCards(arranged);
    uint32_t side = sideOfUser(userId);
    // Each branch replaces the player's own cards and also clears the row of the seat that plays
    // next, whose earlier play is over: after Own that is row 5, after Left row 3, after Right row
    // 4.
    if (side == Own) {
        m_rows.row(3).clear();
        m_rows.playCards(0, shown);
        if (!m_clock.isExpired())
            m_clock.stop();
        showPlayButtons(false);
        m_rows.row(5).clear();
        OnResize(GetWidth(), GetHeight());
    } else if (side == Left) {
        m_rows.row(4).clear();
        m_rows.playCards(1, shown);
        m_rows.row(3).clear();
        OnResize(GetWidth(), GetHeight());
    } else if (side == Right) {
        m_rows.row(5).clear();
        m_rows.playCards(2, shown);
        m_rows.row(4).clear();
        OnResize(GetWidth(), GetHeight());
    }
    // The type is taken from the cards as received, not from the arranged copy. Anything without a
    // movie gets the plain sound.
    LordHandType type = cards.getLordType();
    if (side < 3 && type == LordHandType::Bomb)
        playEffect(0, u"flash/load_bomb.swf", side, -80, -50, 2000);
    else if (side < 3 && type == LordHandType::Rocket)
        playEffect(1, u"flash/lord_rocket.swf", side, -80, -200, 2500);
    else
        m_sounds->play(1);
    // An empty hand ends the game, so no further turn or clock is started; onGameEnd does the
    // rest.
    if (handEmpty)
        return;
    if (side == Left) {
        beginOwnTurn();
    } else if (side == Own || side == Right) {
        startClock(side == Own ? Right : Left, false);
    }
}

// Opens the own turn after the left seat has played or passed. The suggestion is looked up only to
// learn whether there is anything to play; the result stays in canBeat, which onClockExpired reads
// later.
void CMainDialog::beginOwnTurn()
{
    m_rows.row(3).clear();
    CardList suggestion;
    m_state.suggestPlay(ownUserId, suggestion);
    canBeat = suggestion.empty() ? 0 : 1;
    // A taken-over seat gets a two second timer instead of buttons and clock. This returns before
    // playAllowed is set, so playSuggestion has to set it.
    if (entrusted == 1 && !ownHand().empty()) {
        SetTimer(TimerAutoPlay, 2000);
        m_clock.stop();
        return;
    }
    showPlayButtons(true);
    // Whoever made the last play leads the next round and may not pass.
    if (m_passButton)
        m_passButton->SetEnabled(m_state.lastPlayerId != ownUserId);
    playAllowed = canBeat;
    if (m_playButton)
        m_playButton->SetEnabled(canBeat);
    if (m_hintButton)
        m_hintButton->SetEnabled(canBeat);
    // With nothing to play the clock is set to 5 instead of 15, as passing is all that is left.
    startClock(Own, canBeat, canBeat ? 15 : 5);
    flashFrame();
    offerDecision();
}

// Shows a reported pass and moves the turn on in the same order as onDiscard. Marks 0, 1 and 2
// belong to Left, Own and Right. When Right passes, mark 2 comes on, while row 4 and mark 0 are
// cleared because Left is next.
void CMainDialog::onPassPlay(uint32_t userId)
{
    if (gameRunning == 0)
        return;
    m_state.setCurrent(userId);
    uint32_t side = sideOfUser(userId);
    auto mark = [this](size_t index, bool on) {
        if (m_passMarks[index])
            m_passMarks[index]->SetVisible(on);
    };
    if (side == Own) {
        m_rows.row(3).clear();
        mark(1, true);
        if (!m_clock.isExpired())
            m_clock.stop();
        showPlayButtons(false);
        m_rows.row(5).clear();
        mark(2, false);
        startClock(Right, false);
    } else if (side == Right) {
        m_rows.row(5).clear();
        mark(2, true);
        m_rows.row(4).clear();
        mark(0, false);
        startClock(Left, false);
    } else if (side == Left) {
        m_rows.row(4).clear();
        mark(0, true);
        mark(1, false);
        beginOwnTurn();
    }
}

// Only the start of a take-over for the own user matters here; the flag is cleared by sendEntrust
// when the player releases it.
void CMainDialog::onEntrust(uint32_t userId, uint8_t on)
{
    if (userId != ownUserId || on != 1)
        return;
    // The text already on the overlay is kept; the fixed one serves when there is no label yet.
    showOverlay(m_takeOver.label() ? m_takeOver.label()->GetText() : u"您处于托管状态");
    entrusted = 1;
}

void CMainDialog::OnGUIEvent(uint32_t event, int32_t controlId, CuControl*, void*)
{
    if (event != CU_EVENT_BUTTON_CLICKED)
        return;
    switch (controlId) {
    case IdReady:
        sendReady();
        break;
    case IdBid1:
    case IdBid2:
    case IdBid3: {
        CgLordCallMu bid;
        // Relies on the three bid ids being consecutive: IdBid3 - IdBid1 + 1 gives a bid of 3.
        bid.bid = static_cast<uint32_t>(controlId - IdBid1 + 1);
        bid.userId = ownUserId;
        sendToGameSrv(bid);
        // The bid is answered, so takeOver must not hand it to the server and ownTurnOpen must
        // report the turn as closed.
        bidPending = 0;
        m_ownBidOpen = false;
        break;
    }
    case IdBidPass:
        passBidNow();
        break;
    case IdHint:
        hint();
        break;
    case IdPlay:
        OnPlay();
        break;
    case IdPass:
        passPlay();
        break;
    case IdTakeOver:
        takeOver();
        break;
    case IdRelease:
        releaseTakeOver();
        break;
    case IdHistory:
        showHistory(m_historyPopup.get(), m_history, m_historyButton);
        break;
    case IdRecharge:
        openRechargePage();
        break;
    case IdQuit:
        quitTable();
        break;
    case IdChat:
        toggleChatPane();
        break;
    default:
        break;
    }
}

// Checks the raised cards and sends them. A refused choice brings up a box for a player, while an
// automatic play falls back to a pass or a single card.
void CMainDialog::OnPlay(bool automatic)
{
    CardList& hand = ownHand();
    if (hand.empty() || !playAllowed)
        return;
    CardList selection;
    m_rows.row(0).getRaisedCards(selection);
    // A leading player has nothing to beat, so the comparison with lastPlay is skipped and any
    // valid play will do.
    bool leads = m_state.lastPlayerId == ownUserId || m_state.lastPlay.empty();
    const char16_t* refusal = nullptr;
    if (selection.empty())
        refusal = u"请选择要出的牌";
    else if (!CardList(selection).isValidPlay())
        refusal = u"不符合出牌规则";
    else if (!leads && selection.cannotBeat(m_state.lastPlay))
        refusal = selection.sameLordType(m_state.lastPlay) ? u"出的牌大不过上家" : u"出牌的类型不对";
    if (refusal) {
        if (!automatic) {
            messageBox(refusal, u"", 0);
            return;
        }
        // Nobody is there to answer a box: pass when allowed, else lead the lowest card.
        if (!leads) {
            passPlay();
            return;
        }
        CardList sorted;
        hand.copySortedTo(sorted);
        selection.clear();
        // The sorted copy runs from high to low, so the last card is the lowest. The hand was
        // found not empty above, so the index is valid.
        selection.add(sorted[sorted.count() - 1]);
    }
    // The cards stay in the hand here; onDiscard takes them out when the server reports the play.
    CgLordDiscard play;
    play.userId = ownUserId;
    play.setPlay(selection);
    sendToGameSrv(play);
    showPlayButtons(false);
    for (CuPanel* m : m_passMarks)
        if (m)
            m->SetVisible(false);
    m_clock.stop();
}

// Lowers everything first, so that only the suggested cards are raised and a following OnPlay
// sends just those. Without a suggestion it passes.
void CMainDialog::hint()
{
    m_rows.row(0).lowerAll();
    CardList suggestion;
    m_state.suggestPlay(ownUserId, suggestion);
    if (suggestion.empty()) {
        passPlay();
        return;
    }
    m_rows.row(0).raiseCards(surfaceCards(suggestion));
}

// Shows the own pass at once, without waiting for the server. The next seat's clock is left to
// onPassPlay, which runs when the pass is reported.
void CMainDialog::passPlay()
{
    m_state.setCurrent(ownUserId);
    CgLordGiveUpDiscard pass;
    pass.setUserId(ownUserId);
    sendToGameSrv(pass);
    showPlayButtons(false);
    if (m_passMarks[1])
        m_passMarks[1]->SetVisible(true);
    m_rows.row(0).lowerAll();
    m_rows.row(3).clear();
    m_clock.stop();
    m_clock.setRange(15, 0);
}

// The local flag follows the request directly and is not held back for an answer.
void CMainDialog::sendEntrust(bool on)
{
    CgLordEntrust notice;
    notice.userId = ownUserId;
    notice.on = on ? 1 : 0;
    sendToGameSrv(notice);
    entrusted = on ? 1 : 0;
}

void CMainDialog::playSuggestion()
{
    CardList suggestion;
    m_state.suggestPlay(ownUserId, suggestion);
    // Checked before hint(), which would also pass on an empty suggestion; OnPlay would then run
    // after the turn was already given up.
    if (suggestion.empty()) {
        passPlay();
        return;
    }
    hint();
    // beginOwnTurn leaves this unset for a taken-over seat, and OnPlay would return without
    // playing.
    playAllowed = 1;
    OnPlay(true);
}

// The server is told first, then whatever is waiting for the player is settled: an open turn is
// played at once and a pending bid is left to the server.
void CMainDialog::takeOver()
{
    sendEntrust(true);
    if (m_state.currentPlayerId == ownUserId && m_state.phase == LordPhase::Playing)
        playSuggestion();
    if (m_state.phase == LordPhase::Bidding && bidPending == 1)
        leaveBidToServer();
    // The own clock would lie over the overlay's release button.
    if (m_ownBidOpen)
        m_clock.stop();
    showOverlay(u"您处于托管状态");
}

void CMainDialog::releaseTakeOver()
{
    sendEntrust(false);
    if (m_takeOverButton)
        m_takeOverButton->SetVisible(true);
    takeOverReleased();
}

// In the bidding the open bid decides; in play the turn must be the own one with cards left.
bool CMainDialog::ownTurnOpen()
{
    if (m_state.phase == LordPhase::Bidding)
        return m_ownBidOpen;
    return m_state.phase == LordPhase::Playing && m_state.currentPlayerId == ownUserId && !ownHand().empty();
}

void CMainDialog::resumeOwnTurn()
{
    // The timer would otherwise still play the turn the player has just taken back.
    KillTimer(TimerAutoPlay);
    if (m_state.phase == LordPhase::Playing) {
        beginOwnTurn();
        return;
    }
    bidPending = 1;
    showBidButtons(m_state.highestBid);
    startClock(Own, false);
}

void CMainDialog::autoPlay()
{
    // The server may have played the turn already (it plays taken-over seats too).
    if (gameRunning == 0 || m_state.currentPlayerId != ownUserId || m_state.phase != LordPhase::Playing)
        return;
    playSuggestion();
}

// An expired own turn is played when the user leads, since a lead can't be passed, and passed
// otherwise. A lastPlayerId of 0 means nobody has played yet.
void CMainDialog::onClockExpired()
{
    if (gameRunning != 0 && m_state.phase == LordPhase::Playing && m_state.currentPlayerId == ownUserId) {
        if (m_state.lastPlayerId == ownUserId || m_state.lastPlayerId == 0)
            autoPlay();
        else
            passPlay();
        // Only a player who could have played is put into take-over; one with nothing to play
        // merely ran out the short clock.
        if (canBeat == 1) {
            sendEntrust(true);
            showOverlay(u"操作超时，已进入托管状态");
        }
    }
    // Puts back the usual range after a turn that may have run on 5.
    m_clock.setRange(15, 0);
}

}

// The pig table's requests and the table's answers to time: the buttons, the
// check of a play before it is sent, take-over and automatic play, the clock
// running out, and the collection of a finished trick with its effects.

#include "pig/client/PigTableDialog.h"

#include "cardgame/client/TablePauses.h"

#include "cardgame/client/CBaseView.h"
#include "pig/client/CGameSound.h"
#include "pig/commands/PigCommands.h"
#include "platform/window/Window.h"
#include "cardgame/client/TableChrome.h"
#include "toolkit/flash/IuFlashView.h"
#include "ui/controls/CuButton.h"
#include "ui/controls/CuStatic.h"

#include <chrono>
#include <string>

using namespace cardgame;

namespace pig {

void CMainDialog::showPlayButtons(bool show)
{
    // Either pointer may be null; that button is skipped, so the call also works while a button
    // does not exist.
    for (CuButton* b : {m_playButton, m_promptButton})
        if (b)
            b->SetVisible(show);
}

void CMainDialog::showShowButtons(bool show)
{
    for (CuButton* b : {m_showButton, m_passButton})
        if (b)
            b->SetVisible(show);
}

void CMainDialog::showOverlay(const std::u16string& text)
{
    m_takeOver.setText(text);
    m_takeOver.showModal();
}

// Routes by control id alone. The event number is ignored, so whatever event arrives for one of
// these ids starts its action; an unknown id does nothing.
void CMainDialog::OnGUIEvent(uint32_t, int32_t controlId, CuControl*, void*)
{
    switch (controlId) {
    case IdStart:
        sendReady();
        break;
    case IdShow:
        sendShow();
        break;
    case IdPass:
        sendPass();
        break;
    case IdPrompt:
        promptCard();
        break;
    case IdPlay:
        OnPlay();
        break;
    case IdHistory:
        showHistory(m_historyPopup.get(), m_history, m_controlBar.historyButton());
        break;
    case IdQuit:
        quitTable();
        break;
    case IdRecharge:
        openRechargePage();
        break;
    case IdEntrust:
        entrust();
        break;
    case IdChat:
        toggleChatPane();
        break;
    default:
        break;
    }
}

// Only raises a card and sends nothing; OnPlay() later reads what is raised. The old selection is
// lowered first, because a card left raised beside the suggestion would make two, which OnPlay()
// refuses.
void CMainDialog::promptCard()
{
    if (!m_engine)
        return;
    m_hands.row(0).lowerAll();
    CardList suggestion;
    m_engine->suggestCard(ownUserId, suggestion);
    // One card per play, in both modes.
    if (suggestion.count() > 1) {
        CardList one{suggestion[0]};
        // The first card of a larger suggestion need not be legal alone, so it is checked again.
        // If it is refused, the hand is searched in its own order for the first single card that
        // passes.
        suggestion = m_engine->checkPlay(ownUserId, one) ? one : CardList();
        if (suggestion.empty())
            for (const CCard& c : ownHand())
                if (m_engine->checkPlay(ownUserId, CardList{c})) {
                    suggestion = CardList{c};
                    break;
                }
    }
    if (!suggestion.empty())
        m_hands.row(0).raiseCards(surfaceCards(suggestion));
}

// Runs the local checks from cheapest to strictest and then sends a request. Neither the hand nor
// the engine is changed here.
void CMainDialog::OnPlay()
{
    if (!m_engine || gameRunning == 0 || ownHand().empty())
        return;
    CardList raised;
    m_hands.row(0).getRaisedCards(raised);
    if (raised.empty()) {
        messageBox(u"请选择要出的牌", u"", 0);
        return;
    }
    if (raised.count() > 1) {
        messageBox(u"只可以出一张", u"", 0);
        return;
    }
    if (!m_engine->checkPlay(ownUserId, raised)) {
        messageBox(u"出的牌不符合规则", u"", 0);
        return;
    }
    CgGameDiscard play;
    play.m_userId = ownUserId;
    play.m_cards.assign(raised);
    sendToGameSrv(play);
}

void CMainDialog::sendShow()
{
    if (gameRunning == 0)
        return;
    CardList raised;
    m_hands.row(0).getRaisedCards(raised);
    // An empty selection must not go out from here, because a CgGameShow without cards means a
    // pass.
    if (raised.empty()) {
        messageBox(u"请选择要亮的牌", u"", 0);
        return;
    }
    // One card without a kind refuses the whole selection, even when the others could be shown.
    for (const CCard& c : raised)
        if (kindOf(c) == CardKind::None) {
            messageBox(u"只能亮猪、羊、变压器、红桃A", u"", 0);
            return;
        }
    CgGameShow show;
    show.m_userId = ownUserId;
    show.m_cards.assign(raised);
    sendToGameSrv(show);
}

void CMainDialog::sendPass()
{
    // m_cards stays as constructed, with every slot empty, and that is what makes this show a
    // pass.
    CgGameShow pass;
    pass.m_userId = ownUserId;
    sendToGameSrv(pass);
}

void CMainDialog::sendEntrust(bool on)
{
    CgGameEntrust request;
    request.m_userId = ownUserId;
    request.m_entrust = on ? 1 : 0;
    sendToGameSrv(request);
    // The local flag follows the request at once, without waiting for an answer.
    entrusted = on ? 1 : 0;
}

void CMainDialog::entrust()
{
    if (!m_engine)
        return;
    // From now on the server plays the seat, this turn included.
    sendEntrust(true);
    showPlayButtons(false);
    showOverlay(u"您处于托管状态");
}

void CMainDialog::cancelEntrust()
{
    sendEntrust(false);
    takeOverReleased();
}

bool CMainDialog::ownTurnOpen()
{
    return m_engine && m_engine->phase == CGameAL::kPlaying && m_engine->toPlay == ownUserId;
}

// Needs m_engine to be set, which ownTurnOpen() tests. The argument is true when the trick is
// still empty, that is, when this player leads.
void CMainDialog::resumeOwnTurn() { beginOwnTurn(m_engine->trick.empty()); }

void CMainDialog::onClockExpired()
{
    m_clock.tick();
    // Only the player's own open turn is answered; a clock that runs out in the showing phase or
    // on another player's turn changes nothing.
    if (!m_clock.isExpired() || !m_engine || m_engine->toPlay != ownUserId || m_engine->phase != CGameAL::kPlaying)
        return;
    // The order matters: promptCard() replaces whatever was raised by a suggestion, OnPlay() sends
    // it as if the button had been pressed, and only then is automatic play requested, so the play
    // goes out before the entrust request.
    promptCard();
    OnPlay();
    sendEntrust(true);
    showOverlay(u"操作超时，已进入托管状态");
}

void CMainDialog::showHandSummary()
{
    // Two numberings meet here: p picks the pile and label on the table, m_trickWinnerSeat picks
    // the seat in the engine. A winner of 0xFF means none and is passed on as -1; the p < 4 test
    // keeps such a value away from both arrays.
    uint32_t p = positionOfSeat(m_trickWinnerSeat == 0xFF ? -1 : m_trickWinnerSeat);
    if (!m_lastTrick.empty() && p < 4 && m_engine) {
        // A copy, so that sorting for display leaves the order of the engine's own pile alone.
        CardList won = m_engine->seats[m_trickWinnerSeat].won;
        won.sortForDisplay();
        m_piles.pile(p).clear();
        m_piles.pile(p).show(won);
        setScoreLabel(m_piles.pile(p).cards().seatScore(m_engine->kindShown), p);
        // Must run before m_lastTrick is cleared below, since the effects depend on what the
        // finished trick held.
        playCollectEffects(m_piles.pile(p).cards(), p);
        OnResize(GetWidth(), GetHeight());
    }
    m_lastTrick.clear();
    m_collectStep = 0;
    // Cut to 32 bits, the millisecond count wraps about every 49.7 days, so elapsed time has to be
    // taken by unsigned subtraction.
    m_collectTick = static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now().time_since_epoch())
                                              .count());
    markChanged();
    SetTimer(TimerCollectEnd, tablePauseMs(500));
}

void CMainDialog::endCollect()
{
    for (CCardSurface& t : m_trickCards)
        t.detach();
    m_collectStep = 4;
    dispatchEnabled = 1;
}

void CMainDialog::setScoreLabel(int64_t score, uint32_t p)
{
    CuStatic* label = p < 4 ? m_scoreLabels[p] : nullptr;
    if (!label)
        return;
    std::string d = std::to_string(score);
    label->SetTextStyle(11, score < 0 ? 0xFFFF0000 : 0xFF00FF00, p == 0 || p == 2 ? DT_RIGHT : DT_LEFT);
    // The text holds only digits and perhaps a minus sign, so widening it char by char gives
    // correct UTF-16.
    label->SetText(std::u16string(d.begin(), d.end()));
    label->SetVisible(true);
}

// Looks at the whole pile for completeness but also at the last trick, so an effect plays when
// this trick brought a matching card and not again on later tricks without one.
void CMainDialog::playCollectEffects(const CardList& won, uint32_t p)
{
    bool trickHeart = false, trickSpecial = false;
    for (const CCard& c : m_lastTrick) {
        trickHeart = trickHeart || isHeart(c);
        trickSpecial = trickSpecial || c == kPig || c == kSheep || c == kTransformer;
    }
    uint32_t hearts = won.countSuit(kHearts), specials = 0;
    for (const CCard& c : won)
        specials += c == kPig || c == kSheep || c == kTransformer;
    int32_t x = 0, y = 0;
    collectTarget(p, GetWidth(), GetHeight(), x, y);
    // One deck has 13 hearts plus the pig, the sheep and the transformer, which makes 16. A pile
    // with 13 hearts and 2 of those gives 15 and falls through to the all-hearts test, which needs
    // a heart in this trick.
    if (hearts + specials >= 16 && (trickHeart || trickSpecial))
        playEffect(EffectAllScore, u"Pigres/AllScore.swf", x - 35, y - 47);
    else if (hearts == 13 && trickHeart)
        playEffect(EffectAllRed, u"Pigres/AllRed.swf", x - 35, y - 47);
}

void CMainDialog::playEffect(Effect effect, const char16_t* movie, int32_t x, int32_t y)
{
    m_effects.play(effect, movie, x, y, 2000);
}

}

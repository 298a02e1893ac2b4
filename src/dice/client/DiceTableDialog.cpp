#include "dice/client/DiceTableDialog.h"

#include "dice/client/DiceParams.h"
#include "dice/commands/DiceCommands.h"
#include "dice/rules/DiceAdvice.h"

#include "cardgame/client/ButtonSkin.h"
#include "cardgame/client/CBaseView.h"
#include "cardgame/client/CVerifyExit.h"
#include "cardgame/commands/CardGameCommands.h"
#include "foundation/commands/CmUserInfoOp.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/core/CzLog.h"
#include "toolkit/chat/CuChatView.h"
#include "ui/controls/CuButton.h"
#include "ui/controls/CuPanel.h"
#include "ui/controls/CuStatic.h"

#include <string>

using namespace cardgame;

namespace dice {

namespace {
constexpr uint32_t kTurnSeconds = 30;
constexpr uint32_t kReadySeconds = 10;
constexpr uint32_t kShakeMs = 5000;
constexpr NzFoundation::CzLogCategory kDiceLog{4, 110};

std::u16string decimal(int64_t v) { return NzFoundation::CzString(std::to_string(v).c_str()).text(); }

// 1234567 as "1,234,567".
std::u16string grouped(int64_t v)
{
    std::string digits = std::to_string(v < 0 ? -v : v), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return NzFoundation::CzString(((v < 0 ? "-" : "") + out).c_str()).text();
}

void at(CuControl* c, int32_t x, int32_t y)
{
    if (c)
        c->SetLocation(x, y);
}

CuPanel* addImage(CuDialog& d, int32_t id, int32_t w, int32_t h, uint32_t texture, const char16_t* file)
{
    if (file)
        d.SetTexture(texture, file);
    CuPanel* p = nullptr;
    d.AddPanel(id, 0, 0, w, h, static_cast<int32_t>(texture), 255, &p);
    if (p) {
        p->SetTextureRect({0, 0, w, h});
        p->SetVisible(false);
    }
    return p;
}
}

DiceClock::DiceClock() : CElCockSurface(&kDiceParams) {}

void DiceClock::setSeat(int32_t side, int32_t w, int32_t h)
{
    seat = side;
    if (side == 0)
        x = (w - 54) / 2 - 280, y = h - 282;
    else if (side == 1)
        x = (w - 54) / 2 - 280, y = 58;
    show(isVisible());
}

CMainDialog::CMainDialog() : CBaseDialog(kDiceParams) { seatCount = 2; }

CMainDialog::~CMainDialog() = default;

bool CMainDialog::OnInit()
{
    SetTexture(206, u"Diceres/tableBackGround.dds");
    SetBackgroundTexture(206);
    SetCallback(this);
    SetFont(0, u"宋体", 28, 900);
    SetFont(3, u"宋体", 20, 900);
    m_bar = addImage(*this, 204, 2048, 35, 204, u"commonres/bg/BG_CtrlBar.dds");
    m_plate = addImage(*this, 205, 213, 64, 205, u"btn/BG_ctzt.dds");
    for (CuPanel* p : {m_bar, m_plate})
        if (p)
            p->SetVisible(true);
    m_panel.init(this);
    m_cups[Other] = addImage(*this, 34, 244, 172, 227, u"Diceres/Dice1.dds");
    m_cups[Own] = addImage(*this, 1034, 244, 172, 228, u"Diceres/Dice2.dds");
    m_hand = addImage(*this, IdHand, 81, 55, 229, u"Diceres/TipHand.dds");
    m_lastBidFace = addImage(*this, IdLastBidFace, 32, 32, 218, nullptr);
    if (m_lastBidFace)
        m_lastBidFace->SetTextureRect({0, 0, 34, 34});
    SetTexture(230, u"commonres/btn/Image_OK.dds");
    for (uint32_t side = 0; side < 2; ++side) {
        for (uint32_t i = 0; i < 5; ++i) {
            CuPanel*& die = m_dice[side][i] = addImage(*this, IdFirstDie + static_cast<int32_t>(side * 5 + i), 34, 34, 218, nullptr);
            if (die)
                die->SetTextureRect({0, 0, 34, 34});
        }
        AddStatic(IdName + static_cast<int32_t>(side), u"", 0, 0, 200, 40, false, &m_names[side]);
        AddStatic(IdChips + static_cast<int32_t>(side), u"筹码：", 0, 0, 200, 40, false, &m_chips[side]);
        for (CuStatic* s : {m_names[side], m_chips[side]})
            if (s) {
                s->SetTextStyle(3, 0xFFFFFFFF, DT_LEFT | DT_TOP | DT_SINGLELINE);
                s->SetVisible(false);
            }
        m_readyMarks[side] = addImage(*this, IdReadyMark + static_cast<int32_t>(side), 77, 42, 230, nullptr);
    }
    auto addText = [this](int32_t id, const char16_t* text, int32_t w, int32_t h, int32_t font, uint32_t colour,
                          uint32_t format) {
        CuStatic* s = nullptr;
        AddStatic(id, text, 0, 0, w, h, false, &s);
        if (s)
            s->SetTextStyle(font, colour, format);
        return s;
    };
    addText(IdLastBidText, u"", 100, 30, 0, 0xFFFFFFFF, DT_RIGHT | DT_VCENTER | DT_SINGLELINE)->SetVisible(false);
    addText(IdStake, u"", 130, 18, 3, 0xFFFEEF8B, DT_LEFT | DT_TOP | DT_SINGLELINE);
    addText(IdPot, u"", 130, 18, 3, 0xFFFEEF8B, DT_LEFT | DT_TOP | DT_SINGLELINE);
    addText(IdOpenMark, u" 开", 130, 30, 0, 0xFFFFFFFF, DT_LEFT | DT_TOP | DT_SINGLELINE)->SetVisible(false);
    readyButton = addSkinnedButton(*this, IdReady, 10, 10, 84, 45, 208, u"Diceres/GameStart.dds");
    addSkinnedButton(*this, IdOpen, 0, 0, 84, 45, 226, u"Diceres/Open_Dice.dds");
    CuButton* takeOver = addSkinnedButton(*this, IdTakeOver, 0, 0, 45, 58, 201, u"commonres/btn/TakeOver.dds");
    if (takeOver)
        takeOver->SetEnabled(false);
    SetTexture(8, u"commonres/btn/Btn_ChatHide.dds");
    for (CuButton* b : {takeOver, addSkinnedButton(*this, IdHistory, 0, 0, 45, 58, 202, u"commonres/btn/History.dds"),
                        addSkinnedButton(*this, IdQuit, 0, 0, 45, 58, 203, u"commonres/btn/Quit.dds"),
                        addSkinnedButton(*this, IdRecharge, 0, 0, 60, 58, 200, u"commonres/btn/Recharge.dds"),
                        addSkinnedButton(*this, IdChat, 0, 0, 75, 29, 9, u"commonres/btn/Btn_ChatShow.dds")})
        if (b)
            b->SetVisible(true);
    m_clock.create(this, nullptr);
    m_clock.setRange(kTurnSeconds, 0);
    resetForDeal();
    return true;
}

bool CMainDialog::confirmQuit() { return CVerifyExit::confirm(m_frame); }

CuButton* CMainDialog::button(int32_t id) const { return GetButton(id); }

CuStatic* CMainDialog::label(int32_t id) const { return GetStatic(id); }

std::array<uint32_t, 5> CMainDialog::shownDice(uint32_t side) const { return m_shown[side & 1]; }

const CDicePlayer* CMainDialog::ownPlayer() const
{
    int i = m_state.playerIndex(ownUserId);
    return i < 0 || ownUserId == 0 ? nullptr : &m_state.players[static_cast<size_t>(i)];
}

const CDicePlayer* CMainDialog::otherPlayer() const
{
    int i = m_state.playerIndex(ownUserId);
    return i < 0 || ownUserId == 0 ? nullptr : &m_state.players[static_cast<size_t>(1 - i)];
}

void CMainDialog::OnResize(int32_t w, int32_t h)
{
    const int32_t c = (w - 54) / 2, d = c - 400, e = c - 38;
    m_panel.layout(w);
    at(readyButton, c - 42, h - 301);
    at(GetButton(IdOpen), c - 42, h - 310);
    at(m_bar, 0, h - 35);
    at(m_plate, w - 265, h - 64);
    at(GetButton(IdRecharge), w - 262, h - 61);
    at(GetButton(IdTakeOver), w - 198, h - 61);
    at(GetButton(IdHistory), w - 149, h - 61);
    at(GetButton(IdQuit), w - 100, h - 61);
    at(GetButton(IdChat), w - 342, h - 29);
    at(GetStatic(IdStake), w - 264, 241);
    at(GetStatic(IdPot), w - 264, 221);
    at(m_cups[Other], c - 175, 73);
    at(m_cups[Own], c - 175, h - 269);
    at(m_hand, w - 388, 361);
    at(m_names[Own], d, h - 186);
    at(m_chips[Own], d, h - 156);
    at(m_readyMarks[Own], e, h - 300);
    at(m_names[Other], d, 154);
    at(m_chips[Other], d, 184);
    at(m_readyMarks[Other], e, 58);
    for (uint32_t i = 0; i < 5; ++i) {
        at(m_dice[Own][i], c - 150 + 50 * static_cast<int32_t>(i) + 40, h - 253 + 60);
        at(m_dice[Other][i], c - 150 + 50 * static_cast<int32_t>(i) + 40, 88 + 60);
    }
    const int32_t bidY = m_lastBidSide == Own ? h - 334 : 245;
    at(m_lastBidFace, c + 26, bidY);
    at(GetStatic(IdLastBidText), c - 90, bidY);
    at(GetStatic(IdOpenMark), c - 28, m_lastBidSide == Own ? 245 : h - 334);
    m_clock.relayout(w, h);
    CUiDialog::OnResize(w, h);
}

void CMainDialog::startClock(uint32_t side, bool sound)
{
    m_clock.setRange(kTurnSeconds, 0);
    m_clock.enableSound(sound);
    m_clock.setSeat(static_cast<int32_t>(side), GetWidth(), GetHeight());
    m_clock.start();
}

void CMainDialog::OnGUIEvent(uint32_t event, int32_t controlId, CuControl*, void*)
{
    if (event != CU_EVENT_BUTTON_CLICKED)
        return;
    switch (controlId) {
    case IdReady:
        sendReady();
        break;
    case IdBid:
        sendGuess();
        break;
    case IdOpen:
        sendOpen();
        break;
    case IdHistory:
        KillTimer(TimerHistoryBlink);
        break;
    case IdQuit:
        quitTable();
        break;
    case IdRecharge:
        std::fprintf(stderr, "[Dice] recharge page requested\n");
        break;
    case IdChat:
        if (CuChatView* pane = chatPane(); pane && pane->isAlive())
            pane->showWindow(m_chatHidden ? platform::window::ShowState::Normal : platform::window::ShowState::Hidden);
        m_chatHidden = !m_chatHidden;
        KillTimer(TimerChatBlink);
        break;
    default:
        break;
    }
    if (controlId >= DiceControlPanel::kFirstFaceId && controlId < DiceControlPanel::kFirstFaceId + 6 && gameRunning
        && myTurn && m_panel.bidButton())
        m_panel.bidButton()->SetEnabled(true);
    m_panel.OnButton(controlId);
}

void CMainDialog::sendGuess()
{
    // A selection that would not raise the last bid is never sent.
    if (!m_panel.selectionRaises())
        return;
    CgDiceGuess guess;
    guess.m_count = m_panel.selectedCount();
    guess.m_face = m_panel.selectedFace();
    guess.m_userId = ownUserId;
    sendToGameSrv(guess);
}

void CMainDialog::sendOpen()
{
    CgDiceOpen open;
    open.m_userId = ownUserId;
    sendToGameSrv(open);
}

void CMainDialog::autoMove()
{
    if (!gameRunning || !myTurn || !m_revealed)
        return;
    DiceMove move = suggestMove(m_state, ownUserId);
    if (move.open && m_state.bidsMade) {
        sendOpen();
        return;
    }
    m_panel.OnButton(DiceControlPanel::kFirstCountId + static_cast<int32_t>(move.count) - 2);
    m_panel.OnButton(DiceControlPanel::kFirstFaceId + static_cast<int32_t>(move.face) - 1);
    sendGuess();
}

void CMainDialog::OnTimer(uint32_t timerId)
{
    switch (timerId) {
    case TimerClock:
        m_clock.tick();
        break;
    case TimerReveal:
        onReveal();
        break;
    case TimerHand:
        if (m_hand)
            m_hand->SetVisible(!m_hand->GetVisible());
        break;
    case TimerNudge:
        KillTimer(TimerNudge);
        break;
    case TimerChatBlink:
    case TimerHistoryBlink:
        m_blink = !m_blink;
        break;
    case TimerAutoPilot:
        if (m_view && m_view->shots().pending())
            break; // the picture first
        KillTimer(TimerAutoPilot);
        autoMove();
        break;
    default:
        break;
    }
    CBaseDialog::OnTimer(timerId);
}

void CMainDialog::OnCommand(uint32_t userId, NzMessaging::CzCommand& command)
{
    if (auto* c = dynamic_cast<CmJoinGameCmdOp*>(&command))
        onJoinReply(*c);
    else if (auto* c = dynamic_cast<CgDiceBaseMoney*>(&command))
        stakeWord = static_cast<uint32_t>(c->m_baseStake);
    else if (auto* c = dynamic_cast<CmThrownMsg*>(&command)) {
        OnThrownMsg(*c);
        if (c->m_msgId == 3001) {
            messageBox(u"座位上已有人，请选择其它座位", u"", 0);
            sendThrownToLobby(kCodeSeatRefused);
        }
    } else if (auto* c = dynamic_cast<CgDiceStart*>(&command))
        onStart(c->m_state);
    else if (auto* c = dynamic_cast<CgDiceGuess*>(&command))
        onGuess(c->m_userId, c->m_count, c->m_face, c->m_flag);
    else if (auto* c = dynamic_cast<CgDiceOpen*>(&command))
        onOpen(c->m_userId);
    else if (auto* c = dynamic_cast<CmGameScore*>(&command))
        onScore(*c);
    else if (dynamic_cast<CmGameEnd*>(&command))
        onGameEnd();
    else if (auto* c = dynamic_cast<CgCurGameInfo*>(&command))
        onSnapshot(c->m_state);
    else if (auto* c = dynamic_cast<CmUserLeaveThisTable*>(&command))
        onUserLeave(*c);
    else if (auto* c = dynamic_cast<CmUserInfoOp*>(&command))
        onUserInfo(*c);
    else if (auto* c = dynamic_cast<CmGameReady*>(&command)) {
        if (!gameRunning && m_readyMarks[sideOfUser(c->userId())])
            m_readyMarks[sideOfUser(c->userId())]->SetVisible(true);
    }
    CBaseDialog::OnCommand(userId, command);
}

void CMainDialog::onJoinReply(const CmJoinGameCmdOp& reply)
{
    OnJoinGameCmdOp(reply);
    m_history.reset();
    KillTimer(TimerHistoryBlink);
    if (reply.m_seats[0] && reply.m_seats[1])
        startClock(Own, false);
}

void CMainDialog::OnNextGameCanStart()
{
    CBaseDialog::OnNextGameCanStart();
    if (countSeatedUsers() == 2)
        startClock(Own, false);
}

void CMainDialog::hideDice()
{
    for (auto& side : m_dice)
        for (CuPanel* d : side)
            if (d)
                d->SetVisible(false);
    for (auto& side : m_shown)
        side.fill(0);
}

void CMainDialog::rollDice(uint32_t side, const CDicePlayer& player)
{
    for (uint32_t i = 0; i < 5; ++i) {
        uint32_t face = player.dice[i].face;
        m_shown[side][i] = face;
        if (CuPanel* d = m_dice[side][i]) {
            d->SetTextureIndex(static_cast<int32_t>(217 + face));
            d->SetVisible(true);
        }
    }
}

void CMainDialog::resetForDeal()
{
    if (GetStatic(IdStake))
        GetStatic(IdStake)->SetText(u"");
    if (GetStatic(IdPot))
        GetStatic(IdPot)->SetText(u"");
    hideDice();
    for (CuControl* c : std::initializer_list<CuControl*>{m_cups[Own], m_cups[Other], m_hand, readyButton,
                                                           GetButton(IdOpen), m_lastBidFace,
                                                           GetStatic(IdLastBidText), GetStatic(IdOpenMark)})
        if (c)
            c->SetVisible(false);
    m_panel.reset();
    if (m_panel.bidButton())
        m_panel.bidButton()->SetEnabled(false);
    m_panel.setEnabled(false);
    KillTimer(TimerHand);
    pot = lastStake = 0;
    for (CuPanel* m : m_readyMarks)
        if (m)
            m->SetVisible(false);
}

void CMainDialog::resetTableView()
{
    resetForDeal();
    for (uint32_t side = 0; side < 2; ++side)
        for (CuStatic* s : {m_names[side], m_chips[side]})
            if (s)
                s->SetVisible(false);
}

void CMainDialog::setMyTurn(bool mine)
{
    myTurn = mine ? 1 : 0;
    m_panel.setEnabled(mine);
    if (m_hand)
        m_hand->SetVisible(mine);
    if (mine)
        SetTimer(TimerHand, 400);
    else
        KillTimer(TimerHand);
    if (mine && autoPilot) {
        if (m_view)
            m_view->shots().request("turn", {m_frame});
        SetTimer(TimerAutoPilot, 1200);
    }
}

void CMainDialog::updateFigures()
{
    if (GetStatic(IdStake))
        GetStatic(IdStake)->SetText(decimal(lastStake ? lastStake : stakeWord));
    if (GetStatic(IdPot))
        GetStatic(IdPot)->SetText(decimal(2 * static_cast<int64_t>(pot)));
}

void CMainDialog::onStart(const CDiceAL& state)
{
    gameRunning = 1;
    m_clock.stop();
    m_state.assign(state);
    resetForDeal();
    m_revealed = false;
    stakeWord = static_cast<uint32_t>(m_state.baseStake);
    pot += stakeWord;
    updateFigures();
    OnResize(GetWidth(), GetHeight());
    const CDicePlayer* own = ownPlayer();
    myTurn = own && own->turnState == kTurnToAct ? 1 : 0;
    m_panel.setEnabled(false);
    // The cups shake before anybody sees a die.
    SetTimer(TimerReveal, kShakeMs);
}

void CMainDialog::onReveal()
{
    KillTimer(TimerReveal);
    m_revealed = true;
    if (const CDicePlayer* own = ownPlayer())
        rollDice(Own, *own);
    for (CuPanel* cup : m_cups)
        if (cup)
            cup->SetVisible(true);
    startClock(myTurn ? Own : Other, myTurn != 0);
    if (myTurn) {
        setMyTurn(true);
        flashFrame();
    }
}

void CMainDialog::showLastBid(uint32_t side, uint32_t count, uint32_t face)
{
    if (count < 2 || count > 10 || face < 1 || face > 6)
        return;
    m_lastBidSide = side;
    if (CuStatic* t = GetStatic(IdLastBidText)) {
        t->SetText(decimal(count) + u" 个");
        t->SetVisible(true);
    }
    if (m_lastBidFace) {
        m_lastBidFace->SetTextureIndex(static_cast<int32_t>(217 + face));
        m_lastBidFace->SetVisible(true);
    }
    m_panel.setLastBid(count, face);
    OnResize(GetWidth(), GetHeight());
}

void CMainDialog::onGuess(uint32_t bidder, uint32_t count, uint32_t face, uint8_t flag)
{
    m_state.applyBid(bidder, count, face, flag);
    uint64_t weight = CDiceAL::bidWeight(count);
    pot += static_cast<uint32_t>(weight * stakeWord);
    lastStake = static_cast<uint32_t>(weight * stakeWord);
    updateFigures();
    bool own = bidder == ownUserId;
    showLastBid(own ? Own : Other, count, face);
    if (m_panel.bidButton())
        m_panel.bidButton()->SetEnabled(false);
    if (CuButton* open = GetButton(IdOpen))
        open->SetVisible(!own);
    setMyTurn(!own);
    startClock(own ? Other : Own, !own);
    if (!own)
        flashFrame();
}

void CMainDialog::onOpen(uint32_t opener)
{
    if (CuStatic* mark = GetStatic(IdOpenMark)) {
        mark->SetLocation((GetWidth() - 54) / 2 - 28, opener == ownUserId ? GetHeight() - 334 : 245);
        mark->SetVisible(true);
    }
    KillTimer(TimerHand);
    if (m_hand)
        m_hand->SetVisible(false);
}

void CMainDialog::onGameEnd()
{
    m_state.resolve();
    NZ_TRACE(kDiceLog, "CMainDialog: hand over, winner %u\n", m_state.winnerId);
    gameRunning = 0;
    readySent = 0;
    m_clock.stop();
    KillTimer(TimerReveal);
    KillTimer(TimerAutoPilot);
    setMyTurn(false);
    myTurn = 0;
    if (const CDicePlayer* other = otherPlayer())
        rollDice(Other, *other);
    if (const CDicePlayer* own = ownPlayer())
        rollDice(Own, *own);
    if (CuButton* open = GetButton(IdOpen))
        open->SetVisible(false);
    if (m_panel.bidButton())
        m_panel.bidButton()->SetEnabled(false);
}

void CMainDialog::onScore(const CmGameScore& score)
{
    for (uint32_t seat = 0; seat < kMaxSeats; ++seat) {
        scoreChanges[seat] = score.scores[seat];
        scoreExtras[seat] = static_cast<uint32_t>(score.extras[seat]);
        IgUserInfo* record = seat < 2 ? findUserInfo(seatUserIds[seat]) : nullptr;
        if (!record)
            continue;
        record->data.goldCredit += score.scores[seat];
        if (CuStatic* chips = m_chips[sideOfUser(seatUserIds[seat])])
            chips->SetText(u"筹码：" + grouped(static_cast<int64_t>(record->data.goldCredit)));
    }
    for (uint32_t seat = 0; seat < 2; ++seat)
        if (IgUserInfo* record = findUserInfo(seatUserIds[seat]))
            m_history.addPlayerName(record->data.nickname.text());
    m_history.addEntry(scoreChanges);
    SetTimer(TimerHistoryBlink, 400);
    m_clock.stop();
    if (m_view)
        m_view->shots().request("handend", {m_frame});
}

void CMainDialog::onSnapshot(const CDiceAL& state)
{
    // The open's resolved state shows the other player's dice too.
    if (state.players[0].turnState == kTurnResolved) {
        m_state.assign(state);
        return;
    }
    m_state.assign(state);
    gameRunning = 1;
    resetForDeal();
    m_revealed = true;
    stakeWord = static_cast<uint32_t>(m_state.baseStake);
    const CDicePlayer* last = m_state.lastBid();
    uint64_t weight = last ? CDiceAL::bidWeight(last->bidCount) : 0;
    pot = static_cast<uint32_t>(stakeWord * static_cast<uint32_t>(m_state.weightTotal));
    lastStake = static_cast<uint32_t>(stakeWord * (weight ? weight : 1));
    updateFigures();
    if (const CDicePlayer* own = ownPlayer())
        rollDice(Own, *own);
    bool mine = m_state.nextActor == ownUserId;
    if (m_state.bidsMade && last)
        showLastBid(last->userId == ownUserId ? Own : Other, last->bidCount, last->bidFace);
    startClock(mine ? Own : Other, mine);
    setMyTurn(mine);
    OnResize(GetWidth(), GetHeight());
}

void CMainDialog::onUserInfo(const CmUserInfoOp& reply)
{
    OnUserInfoOp(reply);
    IgUserInfo* record = findUserInfo(reply.m_userId);
    if (record && seatOfUser(reply.m_userId) >= 0) {
        uint32_t side = sideOfUser(reply.m_userId);
        if (m_names[side]) {
            m_names[side]->SetText(record->data.nickname.text());
            m_names[side]->SetVisible(true);
        }
        if (m_chips[side]) {
            if (reply.m_mask & CmUserInfoOp::Wealth)
                m_chips[side]->SetText(u"筹码：" + grouped(static_cast<int64_t>(record->data.goldCredit)));
            m_chips[side]->SetVisible(true);
        }
        if (side == Own && m_view)
            m_view->setOwnerName(record->data.nickname);
    }
    if (!gameRunning && !readySent)
        showReadyButton();
    OnResize(GetWidth(), GetHeight());
}

void CMainDialog::onUserLeave(const CmUserLeaveThisTable& notice)
{
    m_clock.stop();
    if (notice.m_userId == ownUserId) {
        showLeaveReason(notice.m_leaveReason);
        resetTableView();
        resetTable();
    } else {
        for (CuStatic* s : {m_names[Other], m_chips[Other]})
            if (s)
                s->SetVisible(false);
    }
    OnUserLeaveThisTable(notice);
}

}

// The end of a landlord hand: the other hands face up, wealth, the result
// and history records, the win animation, and the ready button for the next.

#include "lord/client/LordTableDialog.h"

#include "cardgame/client/CBaseView.h"
#include "cardgame/client/CuCurGameRecordDlg.h"
#include "cardgame/commands/CardGameCommands.h"
#include "platform/window/Window.h"
#include "toolkit/flash/IuFlashView.h"

#include "foundation/core/CzLog.h"
#include "foundation/core/LogModules.h"

#include <string>

using namespace cardgame;

namespace lord {

namespace {
constexpr NzFoundation::CzLogCategory kLordLog =
    NzFoundation::logCategory(NzFoundation::LogArea::CardGame, NzFoundation::LogModule::LordTable);
}

// Shows the cards of one side seat face up. They are read from the table state, copied in sorted
// order and put into the row of that side, which is then fanned. A negative seat means there is
// nobody to show, and the row stays as it is.
void CMainDialog::revealSideHand(uint32_t side, int32_t seat)
{
    if (seat < 0)
        return;
    CCardSurfaceGroup& row = m_rows.row(side);
    CardList sorted;
    m_state.seats[static_cast<uint32_t>(seat)].hand.copySortedTo(sorted);
    if (side == Right)
        for (CCardSurface& s : row.surfaces()) {
            // Attached again, so the row lies over the controls added since.
            RemoveControl(static_cast<int32_t>(s.controlId));
            s.attach(this);
            s.setVisible(true);
        }
    m_rows.setSeatCards(side, surfaceCards(sorted));
    row.setMode(CCardSurfaceGroup::Fanned);
}

// Closes the hand on screen: the state ends first, then the played cards, buttons and clock go,
// and then both side hands are turned up.
void CMainDialog::onGameEnd()
{
    m_state.gameOver();
    NZ_TRACE(kLordLog, "CMainDialog: hand over, winner %u\n", m_state.winnerId);
    gameRunning = 0;
    m_state.phase = LordPhase::Idle;
    // Rows 3 to 5 hold the last plays of the own, left and right seats; rows 0 to 2 are the hands
    // and stay.
    for (size_t r = 3; r < 6; ++r)
        m_rows.row(r).clear();
    hideActionButtons();
    m_clock.stop();
    readySent = 0;
    othersShown = 1;
    revealSideHand(Left, previousSeat);
    revealSideHand(Right, nextSeat);
    // Laid out last, once the side rows hold the revealed cards in their fanned mode.
    OnResize(GetWidth(), GetHeight());
}

// Books the scores into the user records, then fills the panels, the history and the result popup
// from them, and at the end plays the win movie.
void CMainDialog::onScore(const CmGameScore& score)
{
    for (uint32_t i = 0; i < kMaxSeats; ++i) {
        scoreChanges[i] = score.scores[i];
        scoreExtras[i] = static_cast<uint32_t>(score.extras[i]);
    }
    HandResult result;
    result.baseScore = score.baseScore;
    result.fundPercent = score.fundPercent;
    result.names.assign(3, std::u16string());
    for (uint32_t seat = 0; seat < 3; ++seat) {
        result.scores.push_back(score.scores[seat]);
        result.gains.push_back(score.gains[seat]);
        IgUserInfo* record = findUserInfo(seatUserIds[seat]);
        if (!record)
            continue;
        // The score is added before the balance is read, so popup and panel both show the wealth
        // after the hand: 1000 with a score of -60 gives 940 in both.
        record->data.goldCredit += score.scores[seat];
        result.balances.push_back(record->data.goldCredit);
        uint32_t side = sideOfSeat(static_cast<int32_t>(seat));
        if (side < 3)
            m_panels[side].setWealthText(
                NzFoundation::CzString(std::to_string(record->data.goldCredit).c_str()).text());
    }
    for (uint32_t seat = 0; seat < 3; ++seat)
        if (IgUserInfo* record = findUserInfo(seatUserIds[seat])) {
            m_history.addPlayerName(record->data.nickname.text());
            addName(result.names, record->data.nickname.text());
        }
    m_history.addEntry(scoreChanges);
    int32_t lordSeat = m_state.seatOf(m_state.landlordId);
    // Seats run from 0 to 2, so 4 marks a result without a known landlord seat.
    result.landlordSeat = lordSeat < 0 ? 4 : static_cast<uint32_t>(lordSeat);
    result.handScore = m_state.highestBid;
    // Kept even when there is no popup to show it now.
    m_result = result;
    if (m_resultPopup) {
        m_resultPopup->show(buildResultXml(result, 3));
    }
    pictureHandEnd(m_resultPopup.get());
    // Without a landlord at one of the three sides there is no place for a movie, and lordSide
    // could not index kPeasants below.
    uint32_t lordSide = sideOfUser(m_state.landlordId);
    if (lordSide > 2)
        return;
    int32_t W = GetWidth(), H = GetHeight();
    int32_t c = (W - 54) / 2;
    // Picks the top left corner of a movie for a side. A 1024 by 768 window gives c = 485, so the
    // own spot is 360, 98 and the right one 712, 0.
    auto spot = [&](uint32_t side, int32_t& x, int32_t& y) {
        if (side == Own)
            x = c - 125, y = H - 670;
        else if (side == Left)
            x = 8, y = 0;
        else
            x = W - 312, y = 0;
    };
    auto show = [&](uint32_t view, const char16_t* movie, uint32_t side) {
        int32_t x = 0, y = 0;
        spot(side, x, y);
        m_effects.play(view, movie, x, y, 3000);
    };
    if (m_state.winnerId == m_state.landlordId) {
        show(2, u"flash/diz.swf", lordSide);
    } else {
        // Indexed by the landlord's side, each row names the other two: a landlord on the left (1)
        // gives Own and Right. The two movies need views of their own, 2 and 3, to run together.
        static const uint32_t kPeasants[3][2] = {{Left, Right}, {Own, Right}, {Left, Own}};
        show(2, u"flash/nongmin.swf", kPeasants[lordSide][0]);
        show(3, u"flash/nongmin.swf", kPeasants[lordSide][1]);
    }
}

// Covers the side hands again for the next hand. The own clock starts only with three users at the
// table.
void CMainDialog::OnNextGameCanStart()
{
    CBaseDialog::OnNextGameCanStart();
    othersShown = 0;
    if (userCount() == 3)
        startClock(Own, false);
}

}

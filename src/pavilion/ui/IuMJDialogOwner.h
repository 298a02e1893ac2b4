#pragma once
// What the table's dialogs ask of the table that owns them: the request
// sender, the game context, the own hand's win, and the table-wide steps a
// button takes (stop the clock, hide the claim dialogs, open a side window).

#include <cstdint>

class CuMJGameContext;
class CuMJRequest;

class IuMJDialogOwner {
public:
    virtual ~IuMJDialogOwner() = default;

    virtual CuMJGameContext& context() = 0;
    // Null while the program has no sender (nothing is sent then).
    virtual CuMJRequest* request() = 0;
    // The rule word the own hand wins with now; 0 when it is no win.
    virtual uint16_t ownWinRule() = 0;
    virtual void stopTurnClock() = 0;
    // Hides the clock's dialog without telling the movie.
    virtual void hideTurnClockDialog() = 0;
    virtual void hideClaimDialogs() = 0;
    // The own kong: sends it when there is exactly one candidate (true),
    // otherwise opens the kong chooser.
    virtual bool ownKong() = 0;
    // The player's own voice of a doubling choice.
    virtual void speakOwnChoice(uint8_t voice) = 0;
    virtual void showChatWindow(bool show) = 0;
    // Whether the table shows its chat now (its windows' owner's state):
    // the control bar's chat buttons follow it.
    virtual bool chatShown() = 0;
    virtual void toggleSlang() = 0;
    virtual void showHistory() = 0;
    virtual void stopChatBlink() = 0;
    virtual void quitTable() = 0;
    virtual void openRechargePage() = 0;
};

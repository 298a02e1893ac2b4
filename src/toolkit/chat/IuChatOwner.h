#pragma once
// What the chat pane asks of the program that holds it: each program supplies
// its own (the mahjong client starts a window timer on its table view, see
// CuTimerChatOwner; the card clients' table dialog blinks its chat button),
// so the pane needs no program's code.

class IuChatOwner {
public:
    virtual ~IuChatOwner() = default;
    // A chat line arrived while the pane was hidden (it is shown in the log all
    // the same); the owner signals it to the player.
    virtual void notifyChatActivity() = 0;
};

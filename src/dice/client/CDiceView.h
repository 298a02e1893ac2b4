#pragma once
// The dice client's view: the card-game view with the dice table dialog.

#include "cardgame/client/CBaseView.h"
#include "dice/client/DiceTableDialog.h"

namespace dice {

class CDiceView : public cardgame::CBaseView {
public:
    CDiceView();
    void CreateMainDialog() override;
    std::string chatTitle() const override { return "骰子聊天"; }
    CMainDialog* table() const { return static_cast<CMainDialog*>(mainDialog()); }
};

std::unique_ptr<cardgame::CBaseView> makeDiceView();

}

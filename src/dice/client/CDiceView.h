#pragma once
// The dice client's view: the card-game view with the dice table dialog and
// the seven transparent movie windows the table plays its shakes, dice, bids
// and results in. The windows are children of the view, so they follow the
// frame when it is dragged.

#include "cardgame/client/CBaseView.h"
#include "dice/client/DiceMovieWindows.h"
#include "dice/client/DiceTableDialog.h"

namespace dice {

class CDiceView : public cardgame::CBaseView {
public:
    CDiceView();
    void CreateMainDialog() override;
    CMainDialog* table() const { return static_cast<CMainDialog*>(mainDialog()); }
    std::vector<std::pair<int32_t, int32_t>> effectSizes() const override;
};

std::unique_ptr<cardgame::CBaseView> makeDiceView();

}

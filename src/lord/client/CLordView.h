#pragma once
// The landlord client's view: the card-game view with the landlord table
// dialog, four hidden animation views (bomb, rocket, two for the end of a
// hand) and the mouse handling that clicks and drags across the hand.
// Mouse input goes to the modal dialog of the tree, so the take-over overlay
// keeps the cards from being touched.

#include "cardgame/client/CardTableView.h"
#include "lord/client/LordTableDialog.h"


namespace lord {

class CLordView : public cardgame::CardTableView {
public:
    CLordView();

    void CreateMainDialog() override;
    std::vector<std::pair<int32_t, int32_t>> effectSizes() const override;
    CMainDialog* table() const { return static_cast<CMainDialog*>(mainDialog()); }
};

std::unique_ptr<cardgame::CBaseView> makeLordView();

}

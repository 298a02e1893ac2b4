#pragma once
// The pig client's view: the card-game view with the pig table dialog and
// five hidden effect windows (pig, sheep, transformer, all hearts, all
// scoring cards). Mouse presses go to the modal dialog of the tree, so the
// take-over overlay keeps the cards from being touched.

#include "cardgame/client/CardTableView.h"
#include "pig/client/PigTableDialog.h"

namespace pig {

class CPigView : public cardgame::CardTableView {
public:
    CPigView();

    void CreateMainDialog() override;
    std::vector<std::pair<int32_t, int32_t>> effectSizes() const override;
    CMainDialog* table() const { return static_cast<CMainDialog*>(mainDialog()); }
};

std::unique_ptr<cardgame::CBaseView> makePigView();

}

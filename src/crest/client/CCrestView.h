#pragma once
// The Crest client's view: the card table view with the Crest table dialog
// and four hidden animation views (the subsidy, then one per position).

#include "cardgame/client/CardTableView.h"
#include "crest/client/CrestTableDialog.h"

namespace crest {

class CCrestView : public cardgame::CardTableView {
public:
    CCrestView();

    void CreateMainDialog() override;
    std::vector<std::pair<int32_t, int32_t>> effectSizes() const override;
    CMainDialog* table() const { return static_cast<CMainDialog*>(mainDialog()); }
};

std::unique_ptr<cardgame::CBaseView> makeCrestView();

}

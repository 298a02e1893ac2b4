/*
 * Gives the shared card table view its landlord dialog, created before the base class continues,
 * and the sizes of four effect windows.
 */
#include "lord/client/CLordView.h"

namespace lord {

CLordView::CLordView() : CardTableView(cardgame::kLordParams) {}

void CLordView::CreateMainDialog()
{
    m_mainDialog = std::make_unique<CMainDialog>();
    CBaseView::CreateMainDialog();
}

std::vector<std::pair<int32_t, int32_t>> CLordView::effectSizes() const
{
    return {{300, 250}, {300, 375}, {250, 350}, {250, 350}};
}

std::unique_ptr<cardgame::CBaseView> makeLordView() { return std::make_unique<CLordView>(); }

}

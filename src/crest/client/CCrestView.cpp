/*
 * Fits the Crest table dialog and its four effect window sizes into the shared card table view.
 */
#include "crest/client/CCrestView.h"

namespace crest {

CCrestView::CCrestView() : CardTableView(kCrestParams) {}

void CCrestView::CreateMainDialog()
{
    // Stored before the base method runs, so that the base finds the Crest dialog in place.
    m_mainDialog = std::make_unique<CMainDialog>();
    CBaseView::CreateMainDialog();
}

std::vector<std::pair<int32_t, int32_t>> CCrestView::effectSizes() const
{
    return {{250, 350}, {250, 350}, {250, 350}, {250, 350}};
}

std::unique_ptr<cardgame::CBaseView> makeCrestView() { return std::make_unique<CCrestView>(); }

}

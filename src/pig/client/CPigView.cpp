/*
 * Plugs the pig dialog and effect sizes into the shared table view, storing the dialog before the
 * base class's creation step runs.
 */
#include "pig/client/CPigView.h"

#include "pig/client/PigParams.h"

namespace pig {

CPigView::CPigView() : CardTableView(kPigParams) {}

void CPigView::CreateMainDialog()
{
    m_mainDialog = std::make_unique<CMainDialog>();
    CBaseView::CreateMainDialog();
}

std::vector<std::pair<int32_t, int32_t>> CPigView::effectSizes() const
{
    // A change of kEffects stops the build here until the size list is revisited.
    static_assert(CMainDialog::kEffects == 5);
    return {{150, 190}, {150, 180}, {150, 180}, {180, 180}, {192, 220}};
}

std::unique_ptr<cardgame::CBaseView> makePigView() { return std::make_unique<CPigView>(); }

}

#include "dice/client/CDiceView.h"

#include "dice/client/DiceParams.h"

namespace dice {

CDiceView::CDiceView() : CBaseView(kDiceParams) {}

void CDiceView::CreateMainDialog()
{
    m_mainDialog = std::make_unique<CMainDialog>();
    CBaseView::CreateMainDialog();
}

std::unique_ptr<cardgame::CBaseView> makeDiceView() { return std::make_unique<CDiceView>(); }

}

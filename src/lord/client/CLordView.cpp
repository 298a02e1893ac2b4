#include "lord/client/CLordView.h"

#include "toolkit/flash/IuFlashView.h"

using namespace platform::window;

namespace lord {

CLordView::CLordView() : CardTableView(cardgame::kLordParams) {}

void CLordView::CreateMainDialog()
{
    m_mainDialog = std::make_unique<CMainDialog>();
    CBaseView::CreateMainDialog();
}

void CLordView::OnFirstLayout()
{
    createEffectViews({{300, 250}, {300, 375}, {250, 350}, {250, 350}});
    if (table())
        table()->setEffectViews({m_effects[0], m_effects[1], m_effects[2], m_effects[3]});
}

std::unique_ptr<cardgame::CBaseView> makeLordView() { return std::make_unique<CLordView>(); }

}

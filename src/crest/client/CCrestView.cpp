#include "crest/client/CCrestView.h"

namespace crest {

CCrestView::CCrestView() : CardTableView(kCrestParams) {}

void CCrestView::CreateMainDialog()
{
    m_mainDialog = std::make_unique<CMainDialog>();
    CBaseView::CreateMainDialog();
}

void CCrestView::OnFirstLayout()
{
    createEffectViews({{250, 350}, {250, 350}, {250, 350}, {250, 350}});
    if (table())
        table()->setEffectViews({m_effects[0], m_effects[1], m_effects[2], m_effects[3]});
}

std::unique_ptr<cardgame::CBaseView> makeCrestView() { return std::make_unique<CCrestView>(); }

}

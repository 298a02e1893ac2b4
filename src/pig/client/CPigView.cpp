#include "pig/client/CPigView.h"

#include "pig/client/PigParams.h"
#include "toolkit/flash/IuFlashView.h"

using namespace platform::window;

namespace pig {

CPigView::CPigView() : CBaseView(kPigParams) {}

CPigView::~CPigView()
{
    for (IuFlashView*& v : m_effects)
        if (v) {
            v->destroy();
            v = nullptr;
        }
}

void CPigView::CreateMainDialog()
{
    m_mainDialog = std::make_unique<CMainDialog>();
    CBaseView::CreateMainDialog();
}

void CPigView::OnFirstLayout()
{
    static const int32_t kSizes[CMainDialog::kEffects][2] = {{150, 190}, {150, 180}, {150, 180}, {180, 180}, {192, 220}};
    for (size_t i = 0; i < m_effects.size(); ++i) {
        if (m_effects[i])
            continue;
        IuFlashView* v = createFlashTransparentView();
        if (!v->create(this, {0, 0, 0, 0}, nullptr)) {
            v->destroy();
            continue;
        }
        if (Window* w = v->getWindow())
            w->showWindow(ShowState::Hidden);
        v->resize(kSizes[i][0], kSizes[i][1]);
        v->move(0, 0);
        m_effects[i] = v;
    }
    if (table())
        table()->setEffectViews(m_effects);
}

cardgame::CUiDialog* CPigView::inputDialog() const
{
    cardgame::CUiDialog* root = mainDialog();
    if (!root)
        return nullptr;
    cardgame::CUiDialog* modal = root->modalDialog();
    return modal ? modal : root;
}

intptr_t CPigView::handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled)
{
    int32_t x = static_cast<int32_t>(lParam & 0xFFFF), y = static_cast<int32_t>((lParam >> 16) & 0xFFFF);
    if (msg == MsgLButtonDown || msg == MsgRButtonDown) {
        if (cardgame::CUiDialog* d = inputDialog()) {
            if (msg == MsgLButtonDown)
                d->OnClick(x, y);
            else
                d->OnRightClick(x, y);
        }
        handled = true;
        return 0;
    }
    return CBaseView::handleMessage(msg, wParam, lParam, handled);
}

std::unique_ptr<cardgame::CBaseView> makePigView() { return std::make_unique<CPigView>(); }

}

#include "lord/client/CLordView.h"

#include "toolkit/flash/IuFlashView.h"

using namespace platform::window;

namespace lord {

CLordView::CLordView() : CBaseView(cardgame::kLordParams) {}

CLordView::~CLordView()
{
    for (IuFlashView*& v : m_effects)
        if (v) {
            v->destroy();
            v = nullptr;
        }
}

void CLordView::CreateMainDialog()
{
    m_mainDialog = std::make_unique<CMainDialog>();
    CBaseView::CreateMainDialog();
}

void CLordView::OnFirstLayout()
{
    static const int32_t kSizes[4][2] = {{300, 250}, {300, 375}, {250, 350}, {250, 350}};
    for (size_t i = 0; i < m_effects.size(); ++i)
        if (!m_effects[i])
            m_effects[i] = createHiddenEffect(kSizes[i][0], kSizes[i][1]);
    if (table())
        table()->setEffectViews(m_effects);
}

void CLordView::onLButtonDown(int32_t x, int32_t y)
{
    m_pressX = x, m_pressY = y;
    m_mouseDown = true;
    if (cardgame::CUiDialog* d = inputDialog())
        d->OnClick(x, y);
}

void CLordView::onMouseMove(int32_t x, int32_t y)
{
    if (!m_mouseDown)
        return;
    if (cardgame::CUiDialog* d = inputDialog())
        d->OnDrag(m_pressX, m_pressY, x, y);
}

void CLordView::onRButtonDown(int32_t x, int32_t y)
{
    if (cardgame::CUiDialog* d = inputDialog())
        d->OnRightClick(x, y);
}

intptr_t CLordView::handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled)
{
    int32_t x = static_cast<int32_t>(lParam & 0xFFFF), y = static_cast<int32_t>((lParam >> 16) & 0xFFFF);
    switch (msg) {
    case MsgLButtonDown:
        onLButtonDown(x, y);
        handled = true;
        return 0;
    case MsgRButtonDown:
        onRButtonDown(x, y);
        handled = true;
        return 0;
    case MsgMouseMove:
        onMouseMove(x, y);
        handled = true;
        return 0;
    case MsgLButtonUp:
        onLButtonUp();
        handled = true;
        return 0;
    default:
        return CBaseView::handleMessage(msg, wParam, lParam, handled);
    }
}

std::unique_ptr<cardgame::CBaseView> makeLordView() { return std::make_unique<CLordView>(); }

}

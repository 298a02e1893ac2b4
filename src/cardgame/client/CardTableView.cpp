#include "cardgame/client/CardTableView.h"

#include "toolkit/flash/IuFlashView.h"

using namespace platform::window;

namespace cardgame {

CardTableView::~CardTableView()
{
    for (IuFlashView*& v : m_effects)
        if (v) {
            v->destroy();
            v = nullptr;
        }
}

void CardTableView::createEffectViews(const std::vector<std::pair<int32_t, int32_t>>& sizes)
{
    m_effects.resize(sizes.size(), nullptr);
    for (size_t i = 0; i < sizes.size(); ++i) {
        if (m_effects[i])
            continue;
        IuFlashView* v = createFlashTransparentView();
        if (!v->create(this, {0, 0, 0, 0}, nullptr)) {
            v->destroy();
            continue;
        }
        if (Window* w = v->getWindow())
            w->showWindow(ShowState::Hidden);
        v->resize(sizes[i].first, sizes[i].second);
        v->move(0, 0);
        m_effects[i] = v;
    }
}

CUiDialog* CardTableView::inputDialog() const
{
    CUiDialog* root = mainDialog();
    if (!root)
        return nullptr;
    CUiDialog* modal = root->modalDialog();
    return modal ? modal : root;
}

void CardTableView::onLButtonDown(int32_t x, int32_t y)
{
    m_pressX = x, m_pressY = y;
    m_mouseDown = true;
    if (CUiDialog* d = inputDialog())
        d->OnClick(x, y);
}

void CardTableView::onMouseMove(int32_t x, int32_t y)
{
    if (!m_mouseDown)
        return;
    if (CUiDialog* d = inputDialog())
        d->OnDrag(m_pressX, m_pressY, x, y);
}

void CardTableView::onRButtonDown(int32_t x, int32_t y)
{
    if (CUiDialog* d = inputDialog())
        d->OnRightClick(x, y);
}

intptr_t CardTableView::handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled)
{
    // The coordinates travel as the message's two unsigned 16-bit halves.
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

}

#pragma once
// The view of a card table whose own hand is picked with the mouse: a press
// toggles the card under the pointer, a drag with the button down toggles
// every card between the press and the pointer, a right press plays. Input
// goes to the modal dialog of the tree, so an overlay keeps the cards from
// being touched. It also makes the hidden animation views a table plays its
// effects in.

#include "cardgame/client/CBaseView.h"

#include <utility>
#include <vector>

class IuFlashView;

namespace cardgame {

class CardTableView : public CBaseView {
public:
    using CBaseView::CBaseView;
    ~CardTableView() override;

    void onLButtonDown(int32_t x, int32_t y);
    void onMouseMove(int32_t x, int32_t y);
    void onLButtonUp() { m_mouseDown = false; }
    void onRButtonDown(int32_t x, int32_t y);

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;
    // Makes the views still missing, hidden, sized as given, at (0, 0).
    void createEffectViews(const std::vector<std::pair<int32_t, int32_t>>& sizes);

    std::vector<IuFlashView*> m_effects;

private:
    CUiDialog* inputDialog() const;

    bool m_mouseDown = false;
    int32_t m_pressX = 0, m_pressY = 0;
};

}

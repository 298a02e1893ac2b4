#pragma once
// The view of a card table whose own hand is picked with the mouse: a press
// toggles the card under the pointer, a drag with the button down toggles
// every card between the press and the pointer (for dialogs that take
// drags), a right press plays. Input goes to the modal dialog of the tree, so
// an overlay keeps the cards from being touched.

#include "cardgame/client/CBaseView.h"

namespace cardgame {

class CardTableView : public CBaseView {
public:
    using CBaseView::CBaseView;

    void onLButtonDown(int32_t x, int32_t y);
    void onMouseMove(int32_t x, int32_t y);
    void onLButtonUp() { m_mouseDown = false; }
    void onRButtonDown(int32_t x, int32_t y);

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;

private:
    bool m_mouseDown = false;
    int32_t m_pressX = 0, m_pressY = 0;
};

}

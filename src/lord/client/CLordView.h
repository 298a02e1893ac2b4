#pragma once
// The landlord client's view: the card-game view with the landlord table
// dialog, four hidden animation views (bomb, rocket, two for the end of a
// hand) and the mouse handling that clicks and drags across the hand.
// Mouse input goes to the modal dialog of the tree, so the take-over overlay
// keeps the cards from being touched.

#include "cardgame/client/CBaseView.h"
#include "lord/client/LordTableDialog.h"

#include <array>

namespace lord {

class CLordView : public cardgame::CBaseView {
public:
    CLordView();
    ~CLordView() override;

    void CreateMainDialog() override;
    void OnFirstLayout() override;
    std::string chatTitle() const override { return "斗地主聊天"; }
    CMainDialog* table() const { return static_cast<CMainDialog*>(mainDialog()); }

    void onLButtonDown(int32_t x, int32_t y);
    void onMouseMove(int32_t x, int32_t y);
    void onLButtonUp() { m_mouseDown = false; }
    void onRButtonDown(int32_t x, int32_t y);

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;

private:
    std::array<IuFlashView*, 4> m_effects{};
    bool m_mouseDown = false;
    int32_t m_pressX = 0, m_pressY = 0;
};

std::unique_ptr<cardgame::CBaseView> makeLordView();

}

#pragma once
// The pig client's view: the card-game view with the pig table dialog and
// five hidden effect windows (pig, sheep, transformer, all hearts, all
// scoring cards). Mouse presses go to the modal dialog of the tree, so the
// take-over overlay keeps the cards from being touched.

#include "cardgame/client/CBaseView.h"
#include "pig/client/PigTableDialog.h"

#include <array>

namespace pig {

class CPigView : public cardgame::CBaseView {
public:
    CPigView();
    ~CPigView() override;

    void CreateMainDialog() override;
    void OnFirstLayout() override;
    std::string chatTitle() const override { return "拱猪聊天"; }
    CMainDialog* table() const { return static_cast<CMainDialog*>(mainDialog()); }

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;

private:
    cardgame::CUiDialog* inputDialog() const;

    std::array<IuFlashView*, CMainDialog::kEffects> m_effects{};
};

std::unique_ptr<cardgame::CBaseView> makePigView();

}

#pragma once
// The sevens client's view: the card-game view with the sevens table dialog.
// A click on the table toggles the card under it; a right click plays or puts
// the raised card face down. Mouse input goes to the modal dialog of the tree,
// so the take-over overlay keeps the cards from being touched. The domain
// token of the command line goes to the side bar once its movie is ready.
// The table plays its two finish movies in windows of the sizes it names.

#include "cardgame/client/CardTableView.h"
#include "ladder/client/LadderTableDialog.h"


#include <string>

namespace ladder {

class CLadderView : public cardgame::CardTableView {
public:
    CLadderView();

    void CreateMainDialog() override;
    void onCreationComplete(IuFlashView* view, const CuArgumentList& args) override;
    CMainDialog* table() const { return static_cast<CMainDialog*>(mainDialog()); }

    // An empty token counts as 1.
    void setDomain(const std::u16string& token);
    int32_t domain() const { return m_domain; }
    std::vector<std::pair<int32_t, int32_t>> effectSizes() const override;

private:
    int32_t m_domain = 1;
};

std::unique_ptr<cardgame::CBaseView> makeLadderView();

// The sevens client's command line: the login name, the domain token, then
// the pipe switches.
struct LadderCommandLine {
    std::u16string loginName;
    std::u16string domain;
    std::u16string rest;
};
LadderCommandLine parseLadderCommandLine(const std::u16string& line);
// The domain token every view made from now on gives its side bar.
void setDomainToken(const std::u16string& token);

}

#include "dice/client/CDiceView.h"

#include "dice/client/DiceParams.h"
#include "dice/movies/DiceMovies.h"

#include "toolkit/flash/IuFlashView.h"

namespace dice {

CDiceView::CDiceView() : CBaseView(kDiceParams) { registerDiceMovies(); }

CDiceView::~CDiceView()
{
    for (IuFlashView*& v : m_windows)
        if (v) {
            v->destroy();
            v = nullptr;
        }
}

void CDiceView::CreateMainDialog()
{
    m_mainDialog = std::make_unique<CMainDialog>();
    CBaseView::CreateMainDialog();
}

void CDiceView::OnFirstLayout()
{
    for (uint32_t i = 0; i < kDiceMovieWindows; ++i)
        if (!m_windows[i])
            m_windows[i] = createHiddenEffect(kDiceMovieSizes[i][0], kDiceMovieSizes[i][1]);
    if (table())
        table()->setMovieWindows(m_windows);
}

std::unique_ptr<cardgame::CBaseView> makeDiceView() { return std::make_unique<CDiceView>(); }

}

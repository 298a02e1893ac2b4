/*
 * Plugs the dice table dialog, its movies and its movie window sizes into the card-game view.
 */
#include "dice/client/CDiceView.h"

#include "dice/client/DiceParams.h"
#include "dice/movies/DiceMovies.h"

#include "toolkit/flash/IuFlashView.h"

namespace dice {

CDiceView::CDiceView() : CBaseView(kDiceParams) { registerDiceMovies(); }

void CDiceView::CreateMainDialog()
{
    // Set before the base step runs, which then finds the dialog in place; table() casts to this
    // type unchecked.
    m_mainDialog = std::make_unique<CMainDialog>();
    CBaseView::CreateMainDialog();
}

std::vector<std::pair<int32_t, int32_t>> CDiceView::effectSizes() const
{
    std::vector<std::pair<int32_t, int32_t>> sizes;
    for (uint32_t i = 0; i < kDiceMovieWindows; ++i)
        sizes.emplace_back(kDiceMovieSizes[i][0], kDiceMovieSizes[i][1]);
    return sizes;
}

std::unique_ptr<cardgame::CBaseView> makeDiceView() { return std::make_unique<CDiceView>(); }

}

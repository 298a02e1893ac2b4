/*
 * Opens a mini game's movie in a centred window and gives it the player's name once it is created.
 * Path, size and rectangle are read when the window is made, so values set while it is open wait
 * for the next opening. The movie's quit call and the close box both end in close(), which
 * destroys the movie before its window.
 */
#include "atrium/app/CuPinballDlg.h"

#include "foundation/core/Utf8.h"
#include "platform/window/WindowSystem.h"
#include "toolkit/flash/IuFlashView.h"

using NzFoundation::CzString;
using namespace platform::window;

namespace {
// In the first row the movie runs from (-1, -50) to (850, 700), so it is 851 x 750 and its top 50
// pixel rows and left column fall outside the window.
const CuPinballDlg::Game kGames[] = {
    {u"backuppinball.swf", 856, 700, {-1, -50, 850, 700}},
    {u"MatchingGame.swf", 850, 660, {-1, -40, 850, 660}},
    {u"soccerWithRanks.swf", 800, 634, {-1, 0, 800, 634}},
    {u"twin.swf", 505, 680, {-1, 0, 505, 680}},
    {u"linkit.swf", 695, 730, {-1, 0, 695, 730}},
};
}

const CuPinballDlg::Game* CuPinballDlg::findGame(const std::u16string& path)
{
    // The name is compared exactly and without the "HallRes/" that open() adds; the result points
    // into the static table and is not the caller's to free.
    for (const Game& g : kGames)
        if (path == g.movie)
            return &g;
    return nullptr;
}

CuPinballDlg::~CuPinballDlg() { close(); }

void CuPinballDlg::close()
{
    if (m_movie) {
        m_movie->destroy();
        m_movie = nullptr;
    }
    if (isAlive())
        destroy();
}

bool CuPinballDlg::open(uint32_t style, Window* owner)
{
    if (isAlive()) {
        showWindow(ShowState::Normal);
        bringToTop();
        return true;
    }
    const WindowRect desk = WindowSystem::desktopRect();
    const int32_t x = desk.left + (desk.width() - m_width) / 2, y = desk.top + (desk.height() - m_height) / 2;
    if (!createTopLevel("", {x, y, x + m_width, y + m_height}, style, owner))
        return false;
    m_movie = createFlexView();
    const CzString movie(u"HallRes/" + m_moviePath);
    m_movie->create(this, m_flashRect, this, &movie);
    showWindow(ShowState::Normal);
    setFocus();
    return true;
}

void CuPinballDlg::onCreationComplete(IuFlashView* view, const CuArgumentList&)
{
    // Without the own user in the table the game gets no name.
    if (!view || m_userName.empty())
        return;
    view->setVariable(CzString(u"username"), CzString(m_userName));
    view->callFunction(CzString(u"setUsername"), {CuPrimitiveArg::makeString(CzString(m_userName))});
}

void CuPinballDlg::onCall(IuFlashView* view, const CzString& name, const CuArgumentList& args)
{
    if (name.text() == u"OnQuit")
        postMessage(kQuitMessage); // the window goes once the movie's call has returned
    else if (name.text() == u"onCreationComplete")
        onCreationComplete(view, args);
}

intptr_t CuPinballDlg::handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled)
{
    if (msg == kQuitMessage || msg == MsgClose) {
        handled = true;
        close();
        return 0;
    }
    return CuControlView::handleMessage(msg, wParam, lParam, handled);
}

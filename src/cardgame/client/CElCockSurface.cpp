/*
 * Counts on a timer of the dialog and uses the movie only for display, so the count goes on
 * without a movie window. The dialog calls tick() for each timer event, and current moves from
 * startValue towards endValue. The movie loads on its own time: whichever of start() and
 * onCreationComplete() comes second sends it the value and shows it.
 */
#include "cardgame/client/CElCockSurface.h"

#include "cardgame/client/CBaseDialog.h"
#include "cardgame/client/GameSound.h"
#include "platform/window/Window.h"
#include "toolkit/flash/IuFlashView.h"
#include "ui/controls/CuDialog.h"

namespace cardgame {

// Takes the clock off the table's list so that the table keeps no dead pointer. A table that goes
// first must call tableGone(), or this would reach into a destroyed dialog.
CElCockSurface::~CElCockSurface()
{
    if (m_table)
        m_table->removeClock(this);
    if (m_movie)
        m_movie->destroy();
}

void CElCockSurface::create(CuDialog* dialog, GameSound* sounds)
{
    // A clock created again leaves its former table before joining the new one.
    if (m_table)
        m_table->removeClock(this);
    m_dialog = dialog;
    // A clock on a table is the table's to stop when the table is cleared.
    m_table = dynamic_cast<CBaseDialog*>(dialog);
    if (m_table)
        m_table->addClock(this);
    m_sounds = sounds;
    movieReady = 0;
    platform::window::Window* parent = dialog ? dialog->GetHWND() : nullptr;
    if (!parent || m_movie)
        return;
    m_movie = createFlexView();
    NzFoundation::CzString movie(u"/flex/common/clock.swf");
    if (!m_movie->create(parent, {0, 0, kWidth, kHeight}, this, &movie)) {
        m_movie->destroy();
        m_movie = nullptr;
        return;
    }
    show(false);
}

void CElCockSurface::show(bool visible)
{
    // Remembered even without a movie, so isVisible() and setSeat() still have the wanted state.
    m_visible = visible;
    if (!m_movie)
        return;
    if (platform::window::Window* w = m_movie->getWindow()) {
        w->setWindowPos({x, y, x + kWidth, y + kHeight});
        w->showWindow(visible ? platform::window::ShowState::Normal : platform::window::ShowState::Hidden);
    }
}

void CElCockSurface::setSeat(int32_t s, int32_t width, int32_t height)
{
    seat = s;
    if (s == 0) {
        // For a table of 1000 by 700 this gives (946 >> 1) - 43 = 430, and y = 335. The shift is
        // unsigned, so the width must be at least 54.
        x = static_cast<int32_t>((static_cast<uint32_t>(width - 54) >> 1) - 43);
        y = height - 365;
    } else if (s == 1) {
        x = 164, y = 256;
    } else {
        x = width - 275, y = 256;
    }
    // Moves the window and leaves it shown or hidden as it was.
    show(m_visible);
}

void CElCockSurface::start()
{
    // Equal ends mean no time limit, and no timer is started.
    if (startValue == endValue || !m_dialog)
        return;
    m_dialog->SetTimer(m_params->clockTimerId, 1000);
    current = startValue;
    if (movieReady) {
        CuArgumentList args;
        appendArgument(args, CuPrimitiveArg::makeInt(static_cast<int32_t>(current)));
        if (m_movie)
            m_movie->callFunction(NzFoundation::CzString(u"setTimer"), args);
        show(true);
    }
}

void CElCockSurface::stop()
{
    if (m_dialog)
        m_dialog->KillTimer(m_params->clockTimerId);
    // Zero also keeps a movie that finishes loading later from appearing, as onCreationComplete()
    // shows only a non-zero count.
    current = 0;
    show(false);
}

void CElCockSurface::tick()
{
    if (startValue == endValue)
        return;
    if (startValue > endValue)
        --current;
    else
        ++current;
    // current stays at endValue once the timer is off, so isExpired() goes on returning true. A
    // range of 20 to 0 gets here on the twentieth tick.
    if (current == endValue && m_dialog)
        m_dialog->KillTimer(m_params->clockTimerId);
    // The sound table needs six entries in a row from clockSoundAtZero, for the values 0 to 5; at
    // 3 it plays clockSoundAtZero + 3.
    if (soundOn && m_sounds && m_params->clockSoundAtZero != CardGameParams::kNoSound && current <= 5)
        m_sounds->play(m_params->clockSoundAtZero + current);
}

void CElCockSurface::onCreationComplete(IuFlashView*, const CuArgumentList&)
{
    movieReady = 1;
    if (current != 0) {
        CuArgumentList args;
        appendArgument(args, CuPrimitiveArg::makeInt(static_cast<int32_t>(current)));
        if (m_movie)
            m_movie->callFunction(NzFoundation::CzString(u"setTimer"), args);
        show(true);
    }
}

void CElCockSurface::onCall(IuFlashView*, const NzFoundation::CzString& name, const CuArgumentList&)
{
    if (name.text() == u"timerEnd")
        onTimerEnd();
}

// Only hides the window. The movie's end does not touch the count, which the dialog timer alone
// moves on.
void CElCockSurface::onTimerEnd() { show(false); }

}

/*
 * Drives a countdown movie that loads on its own time, so a start may come before the movie can
 * take it. Such a start is parked in m_pendingSeconds and carried out by onCreationComplete; later
 * ones go straight to the movie. The movie does the counting and reports the end through onCall,
 * which hides the window and tells the listener.
 */
#include "pavilion/ui/CuStopWatch.h"

#include "pavilion/ui/MjDialogLook.h"

#include "platform/window/Window.h"
#include "toolkit/flash/IuFlashView.h"

CuStopWatch::~CuStopWatch()
{
    if (m_movie)
        m_movie->destroy();
}

bool CuStopWatch::OnInit()
{
    // A new movie must report ready again before it is given a time, so the old flag and waiting
    // start are dropped.
    m_ready = 0;
    m_pendingSeconds = 0;
    if (m_movie)
        m_movie->destroy();
    m_movie = mjlook::movieWindow(m_parent, kWidth, kHeight, this, u"/flex/common/clock.swf");
    place(false);
    return true;
}

void CuStopWatch::place(bool show)
{
    // m_shown holds what was asked for, even while covered, so uncovering brings a running clock
    // back and leaves a stopped one hidden.
    m_shown = show;
    mjlook::placeMovie(m_movie, m_px, m_py, kWidth, kHeight, show && !m_covered);
}

void CuStopWatch::setCovered(bool covered)
{
    m_covered = covered;
    place(m_shown);
}

void CuStopWatch::callMovie(const char16_t* name, int32_t seconds, bool withArgument)
{
    if (!m_movie)
        return;
    CuArgumentList args;
    if (withArgument)
        appendArgument(args, CuPrimitiveArg::makeInt(seconds));
    m_movie->callFunction(NzFoundation::CzString(name), args);
}

bool CuStopWatch::start(int32_t seconds)
{
    if (seconds <= 0)
        return false;
    if (!m_ready) {
        m_pendingSeconds = seconds;
        return false;
    }
    callMovie(u"setTimer", seconds, true);
    place(true);
    return true;
}

void CuStopWatch::stop()
{
    // A stop also forgets a start still waiting for the movie.
    m_pendingSeconds = 0;
    place(false);
    callMovie(u"stopTimer", 0, false);
}

void CuStopWatch::setPos(int32_t x, int32_t y)
{
    m_px = x;
    m_py = y;
    place(m_shown);
}

void CuStopWatch::onCreationComplete(IuFlashView*, const CuArgumentList&)
{
    m_ready = 1;
    if (m_pendingSeconds != 0) {
        callMovie(u"setTimer", m_pendingSeconds, true);
        place(true);
        m_pendingSeconds = 0;
    }
}

void CuStopWatch::onCall(IuFlashView*, const NzFoundation::CzString& name, const CuArgumentList&)
{
    if (name.text() == u"timerEnd")
        onTimerEnd();
}

void CuStopWatch::onTimerEnd()
{
    // Hidden before the listener runs: a listener that starts the clock again would otherwise have
    // it hidden straight after.
    place(false);
    if (m_listener)
        m_listener(m_clockType);
}

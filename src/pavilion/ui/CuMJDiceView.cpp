/*
 * Plays the dice movie for a sum in a transparent Flash view and keeps the values of three throws.
 * create makes the view hidden and without size; play then sizes it and loads the movie. Until
 * create succeeds, play, move and hideSoon do nothing.
 */
#include "pavilion/ui/CuMJDiceView.h"

#include "foundation/core/Utf8.h"
#include "platform/window/Window.h"
#include "toolkit/flash/IuFlashView.h"

#include <string>

CuMJDiceView::~CuMJDiceView()
{
    if (m_view)
        m_view->destroy();
}

bool CuMJDiceView::create(platform::window::Window* parent)
{
    // A repeated call keeps the existing view and returns true.
    if (m_view || !parent)
        return m_view != nullptr;
    m_view = createFlashTransparentView();
    if (!m_view->create(parent, {0, 0, 0, 0}, nullptr)) {
        m_view->destroy();
        // Back to null, so create can be tried again.
        m_view = nullptr;
        return false;
    }
    if (platform::window::Window* w = m_view->getWindow())
        w->showWindow(platform::window::ShowState::Hidden);
    return true;
}

void CuMJDiceView::play(uint8_t sum)
{
    // Two dice give 2 to 12; a sum of 7 loads /dice/7.swf.
    if (!m_view || sum < 2 || sum > 12)
        return;
    m_played = sum;
    m_view->resize(kWidth, kHeight);
    m_view->loadMovie(NzFoundation::CzString(NzFoundation::utf8ToUtf16("/dice/" + std::to_string(sum) + ".swf")));
}

void CuMJDiceView::move(int32_t x, int32_t y)
{
    if (m_view)
        m_view->move(x, y);
}

void CuMJDiceView::hideSoon()
{
    if (m_view)
        m_view->closeAfter(kShownMs, false);
}

void CuMJDiceView::setThrow(uint8_t value, int i)
{
    // Throws count from 1, so throw 3 is stored at index 2; other numbers are ignored.
    if (i >= 1 && i <= 3)
        m_throws[i - 1] = value;
}

uint8_t CuMJDiceView::getThrow(int i) const { return i >= 1 && i <= 3 ? m_throws[i - 1] : 0; }

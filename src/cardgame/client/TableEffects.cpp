/*
 * Keeps one transparent flash view per effect slot and plays movies in them. create makes the
 * views hidden, play loads a movie and shows its view, and hide stops and hides it again. destroy
 * empties the slots, which a later create can fill.
 */
#include "cardgame/client/TableEffects.h"

#include "foundation/core/CzString.h"
#include "platform/movie/MovieHost.h"
#include "platform/window/Window.h"
#include "toolkit/flash/IuFlashView.h"

using namespace platform::window;

namespace cardgame {

TableEffects::~TableEffects() { destroy(); }

void TableEffects::create(Window& parent, const std::vector<std::pair<int32_t, int32_t>>& sizes)
{
    // Both lists grow together, so an index checked against one is valid in the other.
    if (m_views.size() < sizes.size()) {
        m_views.resize(sizes.size(), nullptr);
        m_shown.resize(sizes.size());
    }
    for (size_t i = 0; i < sizes.size(); ++i) {
        // A slot that has a view keeps it, size included, so calling again fills only the slots
        // left empty by a failure or by destroy.
        if (m_views[i])
            continue;
        IuFlashView* v = createFlashTransparentView();
        if (!v->create(&parent, {0, 0, 0, 0}, nullptr)) {
            v->destroy();
            continue;
        }
        if (Window* w = v->getWindow())
            w->showWindow(ShowState::Hidden);
        v->resize(sizes[i].first, sizes[i].second);
        v->move(0, 0);
        m_views[i] = v;
    }
}

void TableEffects::destroy()
{
    for (IuFlashView*& v : m_views)
        if (v) {
            v->destroy();
            v = nullptr;
        }
}

const std::u16string& TableEffects::shown(size_t index) const
{
    // The function returns a reference, so the empty answer needs a string that outlives the call.
    static const std::u16string kNone;
    return index < m_shown.size() ? m_shown[index] : kNone;
}

void TableEffects::play(size_t index, const std::u16string& movie, int32_t x, int32_t y, uint32_t closeMs)
{
    if (index >= m_shown.size())
        return;
    // The request is recorded before the view is tested, so shown reports the movie even for a
    // slot whose view could not be created.
    m_shown[index] = movie;
    m_played.push_back(movie);
    IuFlashView* v = m_views[index];
    if (!v)
        return;
    v->move(x, y);
    v->loadMovie(NzFoundation::CzString(movie));
    if (closeMs)
        v->closeAfter(closeMs, false);
    if (Window* w = v->getWindow())
        w->showWindow(ShowState::Normal);
}

void TableEffects::hide(size_t index)
{
    IuFlashView* v = view(index);
    Window* w = v ? v->getWindow() : nullptr;
    // The slot may still hold a view whose window is gone; the movie is then left alone too.
    if (!w || !w->isAlive())
        return;
    v->movieHost().stop();
    w->showWindow(ShowState::Hidden);
}

void TableEffects::hideAll()
{
    for (size_t i = 0; i < m_views.size(); ++i)
        hide(i);
}

void TableEffects::move(size_t index, int32_t x, int32_t y)
{
    IuFlashView* v = view(index);
    Window* w = v ? v->getWindow() : nullptr;
    if (w && w->isAlive())
        v->move(x, y);
}

}

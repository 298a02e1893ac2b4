#pragma once
// The effect movies a card table plays over itself: hidden transparent movie
// windows, children of the table's view, each of its own size, shown where
// and while an effect plays. The table view makes and owns them; the table
// dialog plays them. What each window played last is kept, so tests and the
// dialog can tell which effect ran.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class IuFlashView;

namespace platform::window {
class Window;
}

namespace cardgame {

class TableEffects {
public:
    TableEffects() = default;
    TableEffects(const TableEffects&) = delete;
    TableEffects& operator=(const TableEffects&) = delete;
    ~TableEffects();

    // Makes the windows still missing over parent, hidden, sized as given
    // (width, height), at (0, 0); a window that cannot be made stays null.
    void create(platform::window::Window& parent, const std::vector<std::pair<int32_t, int32_t>>& sizes);
    void destroy();

    size_t size() const { return m_views.size(); }
    IuFlashView* view(size_t index) const { return index < m_views.size() ? m_views[index] : nullptr; }
    // The movie window index played last ("" before any).
    const std::u16string& shown(size_t index) const;
    // Every movie played, in order.
    const std::vector<std::u16string>& played() const { return m_played; }
    void forgetPlayed() { m_played.clear(); }

    // Plays movie in window index at (x, y) of the table; after closeMs (0:
    // never) the window hides again.
    void play(size_t index, const std::u16string& movie, int32_t x, int32_t y, uint32_t closeMs);
    // Stops the window's movie and hides it.
    void hide(size_t index);
    void hideAll();
    // Moves a window that exists.
    void move(size_t index, int32_t x, int32_t y);

private:
    std::vector<IuFlashView*> m_views;
    std::vector<std::u16string> m_shown;
    std::vector<std::u16string> m_played;
};

}

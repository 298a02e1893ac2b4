#pragma once
// The card table's chat window: a tool window owned by the table's frame,
// with the window manager's caption (the game's chat title) and sizing
// frame, off the taskbar, holding the chat pane, which fills it at any size.
// It starts hidden. The first time it shows it stands at the table view's
// bottom left corner, 240 x 233; after that it stays where the player moves
// and sizes it. A close from the window manager goes to the close handler
// (the table hides it as its chat button does). UI thread only.

#include "toolkit/CuToolWindow.h"

#include <string>

class CuChatView;

namespace cardgame {

class TableChatWindow : public CuToolWindow {
public:
    static constexpr int32_t kWidth = 240, kHeight = 233;
    // Its first place, in the view's client coordinates (h: the view's height).
    static platform::window::WindowRect firstRect(int32_t h) { return {2, h - 235, 2 + kWidth, h - 235 + kHeight}; }

    // Hidden, owned by the view's frame, with the pane made in it.
    bool create(platform::window::Window& view, CuChatView& pane, const std::u16string& title);
    // Shows it (at its first place the first time) or hides it.
    void show(bool show);
    bool placed() const { return m_placed; }

private:
    platform::window::Window* m_view = nullptr;
    bool m_placed = false;
};

}

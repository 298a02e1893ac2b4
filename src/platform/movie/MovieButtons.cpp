/*
 * Keeps a row of buttons and turns a press and release into the name of a call. The only state
 * between messages is the index of the pressed button, which also selects its darker colour in
 * draw(). Hits are tested against the same rectangles that are drawn.
 */
#include "platform/movie/MovieButtons.h"

#include "platform/movie/MovieCanvas.h"
#include "platform/ui/GfxTextLayout.h"
#include "platform/window/WindowMessages.h"

namespace platform::movie {

void MovieButtons::add(const gfx::Rect& rect, std::string caption, std::string call)
{
    m_buttons.push_back({rect, std::move(caption), std::move(call), true});
}

MovieButtons::Button* MovieButtons::find(const std::string& call)
{
    // The pointer goes into the vector, so a later add() or clear() can invalidate it.
    for (Button& b : m_buttons)
        if (b.call == call)
            return &b;
    return nullptr;
}

void MovieButtons::draw(MovieCanvas& canvas, int32_t textHeight) const
{
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        const Button& b = m_buttons[i];
        const gfx::Color face = !b.enabled ? kDisabled : static_cast<int>(i) == m_pressed ? kPressed : kFace;
        canvas.fill(b.rect, face);
        canvas.frame(b.rect, 0xFF1C3550);
        canvas.text(b.rect, b.caption, gfx::kDtCenter | gfx::kDtVCenter | gfx::kDtSingleLine, kCaption, textHeight);
    }
}

int MovieButtons::indexAt(int32_t x, int32_t y) const
{
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        const gfx::Rect& r = m_buttons[i].rect;
        // Disabled buttons are passed over, so one disabled between press and release gives no
        // click.
        if (m_buttons[i].enabled && x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return static_cast<int>(i);
    }
    return -1;
}

bool MovieButtons::mouse(uint32_t msg, int32_t x, int32_t y, std::string& clicked)
{
    clicked.clear();
    if (msg == window::MsgLButtonDown) {
        m_pressed = indexAt(x, y);
        return m_pressed >= 0;
    }
    if (msg == window::MsgLButtonUp) {
        const int was = m_pressed;
        m_pressed = -1;
        // Letting go elsewhere cancels the click, but the message still counts as handled.
        if (was >= 0 && indexAt(x, y) == was)
            clicked = m_buttons[static_cast<size_t>(was)].call;
        return was >= 0;
    }
    return false;
}

}

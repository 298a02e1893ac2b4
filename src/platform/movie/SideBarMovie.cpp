#include "platform/movie/SideBarMovie.h"

#include "platform/movie/MovieCanvas.h"
#include "platform/ui/GfxTextLayout.h"
#include "platform/window/WindowMessages.h"

#include <algorithm>

namespace platform::movie {

MovieValue SideBarMovie::call(const std::string& name, const MovieArgs& args)
{
    if (name == "setLoginName" && !args.empty() && args[0].kind == MovieValue::Kind::String) {
        m_loginName = args[0].text;
    } else if (name == "startCheckShortMsg" && !args.empty()) {
        double ms = args[0].kind == MovieValue::Kind::Int      ? args[0].integer
                    : args[0].kind == MovieValue::Kind::Double ? args[0].number
                                                               : 0;
        // Less than a second between checks would only load the server.
        m_periodMs = ms >= 1000 ? static_cast<uint32_t>(std::min(ms, 3600000.0)) : m_periodMs;
    }
    return {};
}

gfx::Rect SideBarMovie::messageButton() const
{
    return {4, kButtonTop, std::max(5, width() - 4), kButtonTop + kButtonHeight};
}

void SideBarMovie::draw(MovieCanvas& canvas)
{
    const int32_t w = width(), h = height();
    if (w <= 0 || h <= 0)
        return;
    canvas.fill({0, 0, w, h}, kStrip);
    const gfx::Rect b = messageButton();
    canvas.fill(b, m_pressed ? kButtonPressed : kButton);
    // An envelope: a light card with the flap's two edges.
    const int32_t ew = std::min(b.width() - 10, 30), eh = ew * 2 / 3;
    const int32_t ex = b.left + (b.width() - ew) / 2, ey = b.top + 8;
    canvas.fill({ex, ey, ex + ew, ey + eh}, kEnvelope);
    for (int32_t i = 0; i < ew / 2; ++i) {
        int32_t y = ey + i * eh / ew;
        canvas.fill({ex + i, y, ex + i + 1, y + 2}, kButton);
        canvas.fill({ex + ew - 1 - i, y, ex + ew - i, y + 2}, kButton);
    }
    canvas.text({b.left, ey + eh + 2, b.right, b.bottom}, "短信", gfx::kDtCenter | gfx::kDtSingleLine | gfx::kDtVCenter,
                kText, 14);
}

bool SideBarMovie::mouse(uint32_t msg, int32_t x, int32_t y)
{
    const gfx::Rect b = messageButton();
    const bool inside = x >= b.left && x < b.right && y >= b.top && y < b.bottom;
    if (msg == window::MsgLButtonDown) {
        m_pressed = inside;
        return inside;
    }
    if (msg == window::MsgLButtonUp) {
        const bool clicked = m_pressed && inside;
        const bool wasPressed = m_pressed;
        m_pressed = false;
        if (clicked)
            raise("showShortMsgWin"); // may end the movie: nothing of this object is used after it
        return clicked || wasPressed;
    }
    return false;
}

}

/*
 * Draws a strip of one to three buttons and reports a click on one by raising that button's call.
 * The program's settings and calls decide which bar this is: a domain gives three buttons,
 * otherwise the mahjong path gives two, otherwise there is one. Positions on the strip are
 * indices, which kindOf turns into the kind that selects call name and caption. Drawing and hit
 * testing both go through buttonCount and buttonRect, so they agree on what is there.
 */
#include "platform/movie/SideBarMovie.h"

#include "platform/movie/MovieCanvas.h"
#include "platform/ui/GfxTextLayout.h"
#include "platform/window/WindowMessages.h"

#include <algorithm>

namespace platform::movie {

namespace {
// Indexed by kindOf, as is kCaptions, so both tables must keep the same order. Kind 3 sits at
// position 1 on the mahjong bar.
const char* const kCalls[4] = {"showShortMsgWin", "onClickedPersonal", "onClickWater", "onSettingClicked"};
const char* const kCaptions[4] = {"短信", "个人", "社区", "设置"};

// Accepts whole numbers and doubles, the latter cut toward zero (2.9 gives 2). On false, out is
// left as it was.
bool intOf(const MovieArgs& args, int32_t& out)
{
    if (args.empty())
        return false;
    if (args[0].kind == MovieValue::Kind::Int)
        out = args[0].integer;
    else if (args[0].kind == MovieValue::Kind::Double)
        out = static_cast<int32_t>(args[0].number);
    else
        return false;
    return true;
}
}

void SideBarMovie::configure(const std::map<std::string, std::string>& settings)
{
    auto path = settings.find("path");
    // The comparison is exact, including case: the card tables' path differs in its spelling and
    // must not match.
    m_settings = path != settings.end() && path->second == kMahjongPath;
}

MovieValue SideBarMovie::call(const std::string& name, const MovieArgs& args)
{
    int32_t n = 0;
    if (name == "setLoginName" && !args.empty() && args[0].kind == MovieValue::Kind::String) {
        m_loginName = args[0].text.substr(0, 64);
        changed();
    } else if (name == "startCheckShortMsg" && !args.empty()) {
        // A value that is no number becomes 0, which falls under the one-second minimum and leaves
        // the period unchanged.
        double ms = args[0].kind == MovieValue::Kind::Int      ? args[0].integer
                    : args[0].kind == MovieValue::Kind::Double ? args[0].number
                                                               : 0;
        // Less than a second between checks would only load the server.
        m_periodMs = ms >= 1000 ? static_cast<uint32_t>(std::min(ms, 3600000.0)) : m_periodMs;
    } else if (name == "setDomain" && intOf(args, n)) {
        // Negative values become 0, since -1 is reserved for a bar that was never given a domain.
        // From here on the bar has the three lobby buttons and no settings button.
        m_domain = std::max(0, n);
        changed();
    } else if (name == "showShortMsgNum" && intOf(args, n) && n != m_count) {
        // A negative count is stored as 0, which shows no badge.
        m_count = std::max(0, n);
        changed();
    }
    return {};
}

gfx::Rect SideBarMovie::buttonRect(int index) const
{
    // Buttons repeat every 72 pixels: index 1 runs from 80 to 144. The right edge is at least 5,
    // so even a very narrow strip leaves a button one pixel wide.
    const int32_t top = kButtonTop + index * (kButtonHeight + kButtonGap);
    return {4, top, std::max(5, width() - 4), top + kButtonHeight};
}

int SideBarMovie::buttonAt(int32_t x, int32_t y) const
{
    // Right and bottom edges are exclusive, and a point in the gap between two buttons gives -1.
    for (int i = 0; i < buttonCount(); ++i) {
        const gfx::Rect b = buttonRect(i);
        if (x >= b.left && x < b.right && y >= b.top && y < b.bottom)
            return i;
    }
    return -1;
}

void SideBarMovie::draw(MovieCanvas& canvas)
{
    const int32_t w = width(), h = height();
    if (w <= 0 || h <= 0)
        return;
    canvas.fill({0, 0, w, h}, kStrip);
    for (int i = 0; i < buttonCount(); ++i) {
        const gfx::Rect b = buttonRect(i);
        canvas.fill(b, m_pressed == i ? kButtonPressed : kButton);
        // The icon is at most 30 by 20 pixels and shrinks with a narrow strip, keeping its 3:2
        // shape.
        const int32_t ew = std::min(b.width() - 10, 30), eh = ew * 2 / 3;
        const int32_t ex = b.left + (b.width() - ew) / 2, ey = b.top + 8;
        if (i == 0) {
            // An envelope: a light card with the flap's two edges.
            canvas.fill({ex, ey, ex + ew, ey + eh}, kEnvelope);
            // The two edges start at the upper corners and meet near the middle: for 30 by 20, k
            // runs to 14 and y sinks by 14 * 20 / 30 = 9.
            for (int32_t k = 0; k < ew / 2; ++k) {
                int32_t y = ey + k * eh / ew;
                canvas.fill({ex + k, y, ex + k + 1, y + 2}, kButton);
                canvas.fill({ex + ew - 1 - k, y, ex + ew - k, y + 2}, kButton);
            }
            if (m_count > 0) {
                const gfx::Rect badge{b.right - 20, b.top + 2, b.right - 2, b.top + 18};
                canvas.fill(badge, kBadge);
                // Counts above 99 are drawn as 99 to fit the 18-pixel badge; m_count keeps the
                // full value.
                canvas.text(badge, std::to_string(std::min(m_count, 99)),
                            gfx::kDtCenter | gfx::kDtSingleLine | gfx::kDtVCenter, kText, 12);
            }
        } else if (kindOf(i) == 3) {
            // A gear: a light square ring with four teeth.
            const int32_t cx = ex + ew / 2, cy = ey + eh / 2, r = eh / 2;
            canvas.fill({cx - r, cy - r, cx + r, cy + r}, kEnvelope);
            canvas.fill({cx - r / 2, cy - r / 2, cx + r / 2, cy + r / 2}, kButton);
            canvas.fill({cx - 2, cy - r - 3, cx + 2, cy + r + 3}, kEnvelope);
            canvas.fill({cx - r - 3, cy - 2, cx + r + 3, cy + 2}, kEnvelope);
            canvas.fill({cx - 2, cy - 2, cx + 2, cy + 2}, kButton);
        } else if (i == 1) {
            // A head and shoulders.
            canvas.fill({ex + ew / 2 - 6, ey, ex + ew / 2 + 6, ey + 10}, kEnvelope);
            canvas.fill({ex + 4, ey + 12, ex + ew - 4, ey + eh}, kEnvelope);
        } else {
            // Water: three light waves.
            for (int32_t k = 0; k < 3; ++k)
                canvas.fill({ex, ey + 2 + k * 6, ex + ew, ey + 5 + k * 6}, kEnvelope);
        }
        canvas.text({b.left, ey + eh + 2, b.right, b.bottom}, kCaptions[kindOf(i)],
                    gfx::kDtCenter | gfx::kDtSingleLine | gfx::kDtVCenter, kText, 14);
    }
    if (m_domain >= 0 && !m_loginName.empty()) { // the lobby's bar names its player
        // Placed under the last button: with three of them that one ends at 216, so the name
        // starts at 224.
        const int32_t top = buttonRect(buttonCount() - 1).bottom + kButtonGap;
        canvas.text({0, top, w, top + 80}, m_loginName, gfx::kDtCenter | gfx::kDtWordBreak, kText, 13);
    }
}

bool SideBarMovie::mouse(uint32_t msg, int32_t x, int32_t y)
{
    const int at = buttonAt(x, y);
    if (msg == window::MsgLButtonDown) {
        if (at != m_pressed)
            changed();
        // A press beside the buttons stores -1, so the release that follows cannot count as a
        // click.
        m_pressed = at;
        return at >= 0;
    }
    if (msg == window::MsgLButtonUp) {
        const int pressed = m_pressed;
        // Reset before raise, with the old index kept in a local. A release away from the pressed
        // button raises nothing but is still reported as handled.
        m_pressed = -1;
        if (pressed >= 0)
            changed();
        if (pressed >= 0 && pressed == at) {
            raise(kCalls[kindOf(pressed)]); // may end the movie: nothing of this object is used after it
            return true;
        }
        return pressed >= 0;
    }
    return false;
}

}

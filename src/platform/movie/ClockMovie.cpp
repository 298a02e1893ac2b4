/*
 * Counts milliseconds down and paints what is left as bar digits beside a dial. call() starts or
 * clears the count, advance() lowers it and raises the end, and nextAdvanceMs() tells how long
 * until the shown second changes. All of them work on m_running and m_msLeft, which draw() only
 * reads through secondsShown().
 */
#include "platform/movie/ClockMovie.h"

#include "platform/movie/MovieCanvas.h"
#include "platform/movie/SegmentDigits.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace platform::movie {

namespace {
// Seconds from a number, or a string holding one; negative and junk give 0.
uint32_t secondsOf(const MovieArgs& args)
{
    if (args.empty())
        return 0;
    const MovieValue& v = args.front();
    double s = 0;
    if (v.kind == MovieValue::Kind::Int)
        s = v.integer;
    else if (v.kind == MovieValue::Kind::Double)
        s = v.number;
    else if (v.kind == MovieValue::Kind::String)
        s = std::strtod(v.text.c_str(), nullptr);
    // Written as a negated comparison so that NaN gives 0 as well.
    if (!(s > 0))
        return 0;
    // Cut while still a double, so the cast cannot overflow: 0.2 becomes 1 and 1e12 becomes 86400.
    return static_cast<uint32_t>(std::min<double>(std::ceil(s), ClockMovie::kMaxSeconds));
}
}

MovieValue ClockMovie::call(const std::string& name, const MovieArgs& args)
{
    if (name == "setTimer") {
        uint32_t seconds = secondsOf(args);
        m_msLeft = uint64_t(seconds) * 1000;
        // A timer of 0 clears the clock without raising "timerEnd", because advance() does nothing
        // unless running.
        m_running = seconds > 0;
        changed();
    } else if (name == "stopTimer") {
        m_running = false;
        m_msLeft = 0;
        changed();
    }
    return {};
}

// 1001 ms shows 2, 1000 shows 1, and 0 appears only when the count is over.
uint32_t ClockMovie::secondsShown() const { return static_cast<uint32_t>((m_msLeft + 999) / 1000); }

void ClockMovie::advance(uint32_t elapsedMs)
{
    if (!m_running)
        return;
    uint32_t before = secondsShown();
    // Compared before subtracting, since the unsigned difference would wrap on a late step.
    m_msLeft = m_msLeft > elapsedMs ? m_msLeft - elapsedMs : 0;
    if (secondsShown() != before)
        changed();
    if (m_msLeft == 0) {
        // Cleared before the raise, so a setTimer made by the handler stays in force.
        m_running = false;
        raise("timerEnd"); // may end the movie: nothing of this object is used after it
    }
}

uint32_t ClockMovie::nextAdvanceMs() const
{
    if (!m_running)
        return 0;
    // With 3200 ms left the display turns from 4 to 3 after 200 ms; on a whole second the next
    // change is a full 1000 away.
    uint32_t toNextSecond = static_cast<uint32_t>(m_msLeft % 1000);
    return toNextSecond == 0 ? 1000 : toNextSecond;
}

gfx::Rect ClockMovie::digitBox() const
{
    const int32_t h = height(), w = width();
    return {w * 40 / 100, h * 18 / 100, w - w * 8 / 100, h - h * 18 / 100};
}

void ClockMovie::draw(MovieCanvas& canvas)
{
    const int32_t w = width(), h = height();
    if (w <= 0 || h <= 0)
        return;
    canvas.fill({0, 0, w, h}, kFace);
    canvas.frame({0, 0, w, h}, kRim);
    canvas.frame({1, 1, w - 1, h - 1}, kRim);

    // The dial: a square face with a hand that turns once a minute.
    const int32_t d = std::min(w * 30 / 100, h * 70 / 100);
    const int32_t dx = w * 6 / 100, dy = (h - d) / 2;
    canvas.fill({dx, dy, dx + d, dy + d}, kRim);
    canvas.fill({dx + 2, dy + 2, dx + d - 2, dy + d - 2}, kFace);
    const int32_t cx = dx + d / 2, cy = dy + d / 2;
    // Zero points up and 15 seconds left points right; the cosine is subtracted below because y
    // grows downwards.
    const float angle = static_cast<float>(secondsShown() % 60) * 6.2831853f / 60.0f;
    for (int i = 0; i < d * 4 / 10; ++i) {
        auto x = static_cast<int32_t>(static_cast<float>(cx) + static_cast<float>(i) * std::sin(angle));
        auto y = static_cast<int32_t>(static_cast<float>(cy) - static_cast<float>(i) * std::cos(angle));
        canvas.fill({x - 1, y - 1, x + 1, y + 1}, kRim);
    }

    const gfx::Rect box = digitBox();
    const uint32_t seconds = secondsShown();
    const gfx::Color color = seconds <= kWarningSeconds ? kWarning : kDigits;
    const int32_t thickness = std::max(2, box.height() / 8);
    const int32_t digitWidth = std::max(3 * thickness, box.height() / 2);
    for (const gfx::Rect& r : numberBars(seconds, box, digitWidth, thickness, thickness))
        canvas.fill(r, color);
}

}

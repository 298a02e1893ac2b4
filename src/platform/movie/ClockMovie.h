#pragma once
// Stand-in of the turn clock "clock.swf": "setTimer" with a number of seconds
// starts a countdown from it, "stopTimer" stops it. The clock shows the
// seconds left in large digits (red in the last five) beside a small dial,
// and calls "timerEnd" once when the count reaches 0. It is redrawn only when
// the second shown changes.

#include "platform/gfx/GfxTypes.h"
#include "platform/movie/MovieStandIn.h"

namespace platform::movie {

class ClockMovie : public MovieStandIn {
public:
    static constexpr gfx::Color kFace = 0xFF1E3A5F;
    static constexpr gfx::Color kRim = 0xFFF2F2F2;
    static constexpr gfx::Color kDigits = 0xFFFFD23C;
    static constexpr gfx::Color kWarning = 0xFFFF4030;
    static constexpr uint32_t kWarningSeconds = 5;
    // A count longer than a day is cut to a day.
    static constexpr uint32_t kMaxSeconds = 86400;

    bool reportsCreation() const override { return true; }
    MovieValue call(const std::string& name, const MovieArgs& args) override;
    void advance(uint32_t elapsedMs) override;
    void draw(MovieCanvas& canvas) override;
    // The next change of the second shown, or the end of the count.
    uint32_t nextAdvanceMs() const override;

    bool running() const { return m_running; }
    // The seconds shown: the remaining time rounded up.
    uint32_t secondsShown() const;
    // Where the digits go in the movie's own pixels.
    gfx::Rect digitBox() const;

private:
    bool m_running = false;
    uint64_t m_msLeft = 0;
};

}

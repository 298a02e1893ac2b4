#pragma once
// Stand-in of the short effect movies shown over a table: a burst of rings
// and sparks for the movie's duration (descriptor "duration", in ms), then
// nothing. It takes no calls and makes none. Drawn transparently.

#include "platform/gfx/GfxTypes.h"
#include "platform/movie/MovieStandIn.h"

namespace platform::movie {

class EffectMovie : public MovieStandIn {
public:
    static constexpr uint32_t kDefaultDurationMs = 1200;
    static constexpr gfx::Color kRing = 0xFFFFC83C;

    void configure(const std::map<std::string, std::string>& settings) override;
    void advance(uint32_t elapsedMs) override;
    void draw(MovieCanvas& canvas) override;
    bool transparent() const override { return true; }
    bool finished() const override { return m_elapsed >= m_duration; }
    bool animating() const override { return !finished(); }

    uint32_t duration() const { return m_duration; }
    uint32_t elapsed() const { return m_elapsed; }

private:
    uint32_t m_duration = kDefaultDurationMs;
    uint32_t m_elapsed = 0;
};

}

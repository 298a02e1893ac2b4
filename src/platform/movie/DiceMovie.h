#pragma once
// Stand-in of the mahjong table's dice movies ("/dice/2.swf" to
// "/dice/12.swf", descriptor "standin=dice" with "sum=N"): two dice tumble
// across the movie for its roll time (descriptor "duration", in ms) and come
// to rest showing faces that add up to the sum. Drawn transparently; it
// takes no calls and makes none.

#include "platform/gfx/GfxTypes.h"
#include "platform/movie/MovieStandIn.h"

namespace platform::movie {

class DiceMovie : public MovieStandIn {
public:
    static constexpr uint32_t kDefaultRollMs = 1000;
    static constexpr gfx::Color kFace = 0xFFFFFFFF;
    static constexpr gfx::Color kPip = 0xFF1A1A1A;
    static constexpr gfx::Color kOnePip = 0xFFD02020;

    void configure(const std::map<std::string, std::string>& settings) override;
    void advance(uint32_t elapsedMs) override;
    void draw(MovieCanvas& canvas) override;
    bool transparent() const override { return true; }
    bool animating() const override { return m_elapsed < m_roll; }

    uint8_t sum() const { return m_sum; }
    bool resting() const { return !animating(); }
    // The faces shown now (while rolling they change with time).
    uint8_t face(int die) const;
    // The box of a die in the movie's pixels.
    gfx::Rect dieBox(int die) const;

private:
    uint8_t m_sum = 7;
    uint32_t m_roll = kDefaultRollMs;
    uint32_t m_elapsed = 0;
};

}

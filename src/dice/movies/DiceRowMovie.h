#pragma once
// Stand-in of "Show_dice.swf", one player's five dice on a dark tray.
// "rollDices" with five numbers sets the faces: the dice hop on the tray for
// a moment, then rest (a number outside 1..6 shows a blank die). Nothing
// moves between rolls, so a resting row is drawn once.

#include "platform/gfx/GfxTypes.h"
#include "platform/movie/MovieStandIn.h"

#include <array>

namespace dice {

class DiceRowMovie : public platform::movie::MovieStandIn {
public:
    static constexpr platform::gfx::Color kTray = 0xFF3A2614;
    static constexpr platform::gfx::Color kFace = 0xFFFAFAF4;
    static constexpr platform::gfx::Color kEdge = 0xFF505050;
    static constexpr platform::gfx::Color kPip = 0xFF1A1A1A;
    static constexpr platform::gfx::Color kOnePip = 0xFFD0202A;
    static constexpr uint32_t kTumbleMs = 600;
    // Where die i stands in the movie's pixels: 34 x 34 at (40 + 50 i, 60),
    // on a tray from (28, 50) to (278, 104).
    static constexpr int32_t kDieSize = 34, kFirstX = 40, kStep = 50, kDieY = 60;
    static constexpr platform::gfx::Rect kTrayRect{28, 50, 278, 104};

    platform::movie::MovieValue call(const std::string& name, const platform::movie::MovieArgs& args) override;
    void advance(uint32_t elapsedMs) override;
    void draw(platform::movie::MovieCanvas& canvas) override;
    bool transparent() const override { return true; }
    bool animating() const override { return m_rolled && m_tumbleMs < kTumbleMs; }

    // The faces last rolled (0 before any roll).
    const std::array<uint32_t, 5>& faces() const { return m_faces; }
    bool rolled() const { return m_rolled; }

    // A die with its pips at (x, y), size pixels wide; face 0 or above 6 is blank.
    static void drawDie(platform::movie::MovieCanvas& canvas, int32_t x, int32_t y, int32_t size, uint32_t face,
                        uint32_t alpha = 255);

private:
    std::array<uint32_t, 5> m_faces{};
    bool m_rolled = false;
    uint32_t m_tumbleMs = 0;
};

}

#pragma once
// Stand-ins of the dice table's timed movies, each drawn plainly and
// transparently for its duration (descriptor "duration", in ms), then nothing:
//   "Dice.swf"  a cup rocking over rattling dice (the shake);
//   "boast.swf" a speech bubble popping up with "吹牛!" (a bid);
//   "Win.swf"   a gold star and "赢了" (the player won);
//   "Lose.swf"  a grey cloud and "输了" (the player lost).
// They take no calls and make none.

#include "platform/movie/EffectMovie.h"

namespace dice {

class DiceEffectMovie : public platform::movie::EffectMovie {
public:
    enum class Kind { Shake, Boast, Win, Lose };

    static constexpr platform::gfx::Color kCup = 0xFF8A4A20;
    static constexpr platform::gfx::Color kBubble = 0xFFFFFFF0;
    static constexpr platform::gfx::Color kGold = 0xFFFFC83C;
    static constexpr platform::gfx::Color kGrey = 0xFF8A8F96;
    static constexpr platform::gfx::Color kRed = 0xFFD0202A;

    explicit DiceEffectMovie(Kind kind) : m_kind(kind) {}

    void draw(platform::movie::MovieCanvas& canvas) override;

    Kind kind() const { return m_kind; }
    // The words the movie shows ("" for the shake).
    const char* caption() const;

private:
    void drawShake(platform::movie::MovieCanvas& canvas, uint32_t alpha);
    void drawBoast(platform::movie::MovieCanvas& canvas, float t, uint32_t alpha);
    void drawOutcome(platform::movie::MovieCanvas& canvas, float t, uint32_t alpha);

    Kind m_kind;
};

}

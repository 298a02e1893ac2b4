#pragma once
// Stand-ins of the landlord table's effect movies, each a short animation of
// its kind over the table, drawn plainly and transparently for the movie's
// duration (descriptor "duration", in ms), then nothing:
//   "load_bomb.swf"   a bomb whose fuse burns down, then a burst and "炸弹";
//   "lord_rocket.swf" a rocket rising on its flame, "火箭";
//   "diz.swf"         the landlord's win: a crown dropping onto a gold banner "地主胜利";
//   "nongmin.swf"     the peasants' win: a sheaf of wheat over a green banner "农民胜利".
// They take no calls and make none.

#include "platform/movie/EffectMovie.h"

namespace platform::movie {

class TableEffectMovie : public EffectMovie {
public:
    enum class Kind { Bomb, Rocket, LandlordWins, PeasantsWin };

    static constexpr gfx::Color kGold = 0xFFFFC83C;
    static constexpr gfx::Color kGreen = 0xFF3FA34D;
    static constexpr gfx::Color kFlame = 0xFFFF7A1A;
    static constexpr gfx::Color kWhite = 0xFFFFFFFF;
    static constexpr gfx::Color kDark = 0xFF202020;
    static constexpr gfx::Color kRed = 0xFFE03020;

    explicit TableEffectMovie(Kind kind) : m_kind(kind) {}

    void draw(MovieCanvas& canvas) override;

    Kind kind() const { return m_kind; }
    // The caption the effect shows.
    const char* caption() const;

private:
    void drawBomb(MovieCanvas& canvas, float t, uint32_t alpha);
    void drawRocket(MovieCanvas& canvas, float t, uint32_t alpha);
    void drawBanner(MovieCanvas& canvas, float t, uint32_t alpha);

    Kind m_kind;
};

}

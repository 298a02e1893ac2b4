#pragma once
// Stand-ins of the sevens table's finish movies, played where a player laid
// his last card without ever putting one face down; drawn plainly and
// transparently for the movie's duration (descriptor "duration", in ms), then
// nothing:
//   "jingshou.swf" a clean finish: a card dropping onto a gold ribbon "净手";
//   "daolaqi.swf"  a finish on a seven: a large seven spinning in, "倒拉七".
// They take no calls and make none.

#include "platform/movie/EffectMovie.h"

namespace ladder {

class LadderFinishMovie : public platform::movie::EffectMovie {
public:
    enum class Kind { CleanHand, OnSeven };

    static constexpr platform::gfx::Color kGold = 0xFFFFC83C;
    static constexpr platform::gfx::Color kRed = 0xFFD0202A;
    static constexpr platform::gfx::Color kCard = 0xFFFAFAF4;

    explicit LadderFinishMovie(Kind kind) : m_kind(kind) {}

    void draw(platform::movie::MovieCanvas& canvas) override;

    Kind kind() const { return m_kind; }
    const char* caption() const { return m_kind == Kind::CleanHand ? "净手" : "倒拉七"; }

private:
    Kind m_kind;
};

// Registers the finish movies with the movie host (once per process is enough).
void registerLadderMovies();

}

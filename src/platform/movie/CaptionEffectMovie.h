#pragma once
// Stand-in of the effect movies that announce a call at a table (the
// mahjong table's "/flash/mj_peng.swf" and the like, descriptor
// "standin=caption" with "caption=碰"): the plain effect's rings behind a
// gold disc with the caption, for the movie's duration, then nothing.

#include "platform/movie/EffectMovie.h"

#include <string>

namespace platform::movie {

class CaptionEffectMovie : public EffectMovie {
public:
    static constexpr gfx::Color kDisc = 0xFFB22222;
    static constexpr gfx::Color kText = 0xFFFFD23C;

    void configure(const std::map<std::string, std::string>& settings) override;
    void draw(MovieCanvas& canvas) override;
    const std::string& caption() const { return m_caption; }

private:
    std::string m_caption;
};

}

#pragma once
// Stand-in of the bulletin bar "BulletinBar.swf": one line of notice across a
// thin strip. It takes no calls. The line comes from the descriptor's "text"
// setting, else a greeting. Drawn once; it does not scroll.

#include "platform/gfx/GfxTypes.h"
#include "platform/movie/MovieStandIn.h"

#include <string>

namespace platform::movie {

class BulletinBarMovie : public MovieStandIn {
public:
    static constexpr gfx::Color kStrip = 0xFF2B2014;
    static constexpr gfx::Color kText = 0xFFFFE08A;
    static constexpr size_t kMaxTextBytes = 512;

    void configure(const std::map<std::string, std::string>& settings) override;
    void draw(MovieCanvas& canvas) override;

    const std::string& text() const { return m_text; }

private:
    std::string m_text = "欢迎来到游戏中心，祝您游戏愉快！";
};

}

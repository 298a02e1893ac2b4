#pragma once
// Stand-in of the control bar's advertising strip "banner_bottom.swf": one
// line of the community's news on a dark strip. It takes no calls and makes
// none; the line comes from the descriptor's "text" setting, else a greeting.

#include "platform/gfx/GfxTypes.h"
#include "platform/movie/MovieStandIn.h"

#include <string>

namespace platform::movie {

class BannerMovie : public MovieStandIn {
public:
    static constexpr gfx::Color kStrip = 0xFF323232;
    static constexpr gfx::Color kAccent = 0xFFE8B830;
    static constexpr size_t kMaxTextBytes = 256;

    void configure(const std::map<std::string, std::string>& settings) override;
    void draw(MovieCanvas& canvas) override;
    const std::string& text() const { return m_text; }

private:
    std::string m_text = "邀请好友一起来玩！";
};

}

#pragma once
// Stand-in of the personal-information movie "UserInfo.swf": the player's
// name ("setName") on a card, with a pointer to the community site, where
// his details are kept. "setPwd" is taken and dropped: the stand-in signs in
// nowhere, so it keeps no secret.

#include "platform/gfx/GfxTypes.h"
#include "platform/movie/MovieStandIn.h"

#include <string>

namespace platform::movie {

class UserInfoMovie : public MovieStandIn {
public:
    static constexpr gfx::Color kGround = 0xFFF4F1E8;
    static constexpr gfx::Color kBar = 0xFF3C6E9E;

    bool reportsCreation() const override { return true; }
    MovieValue call(const std::string& name, const MovieArgs& args) override;
    void draw(MovieCanvas& canvas) override;
    const std::string& name() const { return m_name; }

private:
    std::string m_name;
};

}

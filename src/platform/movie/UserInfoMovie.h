#pragma once
// Stand-in of the personal-information movie "UserInfo.swf": the player's
// name ("setName") on a card, with a pointer to the community site, where
// his details are kept. "setPwd" takes what proves the player to the site
// (the lobby gives a single-use page token there, never a password); the
// stand-in signs in nowhere, and only keeps it to say whether one came.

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
    const std::string& proof() const { return m_proof; }

private:
    std::string m_name;
    std::string m_proof;
};

}

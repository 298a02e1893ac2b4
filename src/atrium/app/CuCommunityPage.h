#pragma once
// The community web site's page of the player, opened in the user's browser
// (the city map's lake, the side bar). The address carries a single-use page
// token the community server sells for the player's name and password, never
// the password itself, and goes to the browser as one argument, no shell.

#include <string>

class CuHallContext;

namespace platform::window {
class Window;
}

class CuCommunityPage {
public:
    static constexpr const char* kPath = "/orvanelogin.php";
    // The partner site's front page, served by the community server here.
    static constexpr const char* kPartnerPath = "/";

    // The page's address for the player (a token fetched now; without one the
    // page asks to be opened from the lobby).
    static std::string address(CuHallContext& hall);
    // Opens it; where no browser opens it, a box owned by owner gives the
    // address. False then.
    static bool open(CuHallContext& hall, platform::window::Window* owner);
};

#pragma once
// Stand-in of the side bar "sideBar.swf" of the card tables and the lobby: a
// narrow strip along the window's edge with a short-message button.
// "setLoginName" names the player (the lobby shows it under its buttons),
// "startCheckShortMsg" sets how often (ms) the bar would look for new short
// messages; a click on the button calls "showShortMsgWin". No message service
// is reached from here: the program may tell the count to show
// ("showShortMsgNum"), drawn as a badge on the button.
//
// The lobby's bar (the one told its login area with "setDomain") also has a
// personal-information button ("onClickedPersonal") and a community button
// ("onClickWater"). The mahjong table's bar (the program loads it as
// kMahjongPath; the card tables spell theirs "flex/common/sideBar.swf") also
// has a settings button ("onSettingClicked").

#include "platform/gfx/GfxTypes.h"
#include "platform/movie/MovieStandIn.h"

#include <string>
#include <vector>

namespace platform::movie {

class SideBarMovie : public MovieStandIn {
public:
    static constexpr gfx::Color kStrip = 0xFF24313F;
    static constexpr gfx::Color kButton = 0xFF3C6E9E;
    static constexpr gfx::Color kButtonPressed = 0xFF2A4F73;
    static constexpr gfx::Color kEnvelope = 0xFFF5F5F0;
    static constexpr gfx::Color kBadge = 0xFFD03030;
    static constexpr gfx::Color kText = 0xFFFFFFFF;
    static constexpr int32_t kButtonTop = 8;
    static constexpr int32_t kButtonHeight = 64;
    static constexpr int32_t kButtonGap = 8;

    static constexpr const char* kMahjongPath = "/flex/common/SideBar.swf";

    void configure(const std::map<std::string, std::string>& settings) override;
    bool reportsCreation() const override { return true; }
    MovieValue call(const std::string& name, const MovieArgs& args) override;
    void draw(MovieCanvas& canvas) override;
    bool mouse(uint32_t msg, int32_t x, int32_t y) override;

    const std::string& loginName() const { return m_loginName; }
    // 0 until "startCheckShortMsg".
    uint32_t checkPeriodMs() const { return m_periodMs; }
    // The lobby's login area; -1 until "setDomain".
    int32_t domain() const { return m_domain; }
    // The unread count shown; -1 until told.
    int32_t shownCount() const { return m_count; }
    gfx::Rect messageButton() const { return buttonRect(0); }
    // The lobby's buttons (empty rectangles on the card tables' bar).
    gfx::Rect personalButton() const { return m_domain >= 0 ? buttonRect(1) : gfx::Rect{}; }
    gfx::Rect communityButton() const { return m_domain >= 0 ? buttonRect(2) : gfx::Rect{}; }
    // The mahjong table's settings button (empty on the other bars).
    gfx::Rect settingsButton() const { return m_settings && m_domain < 0 ? buttonRect(1) : gfx::Rect{}; }

private:
    gfx::Rect buttonRect(int index) const;
    int buttonCount() const { return m_domain >= 0 ? 3 : m_settings ? 2 : 1; }
    // What a button calls and shows: index 1 is the settings on the mahjong bar.
    int kindOf(int index) const { return index == 1 && m_domain < 0 ? 3 : index; }
    int buttonAt(int32_t x, int32_t y) const;

    std::string m_loginName;
    uint32_t m_periodMs = 0;
    int32_t m_domain = -1;
    int32_t m_count = -1;
    int m_pressed = -1;
    bool m_settings = false;
};

}

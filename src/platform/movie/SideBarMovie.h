#pragma once
// Stand-in of the card tables' side bar "sideBar.swf": a narrow strip along
// the window's edge with a short-message button. "setLoginName" names the
// player, "startCheckShortMsg" sets how often (ms) the bar would look for new
// short messages; a click on the button calls "showShortMsgWin". No message
// service is reached from here, so the bar shows no count of its own.

#include "platform/gfx/GfxTypes.h"
#include "platform/movie/MovieStandIn.h"

namespace platform::movie {

class SideBarMovie : public MovieStandIn {
public:
    static constexpr gfx::Color kStrip = 0xFF24313F;
    static constexpr gfx::Color kButton = 0xFF3C6E9E;
    static constexpr gfx::Color kButtonPressed = 0xFF2A4F73;
    static constexpr gfx::Color kEnvelope = 0xFFF5F5F0;
    static constexpr gfx::Color kText = 0xFFFFFFFF;
    static constexpr int32_t kButtonTop = 8;
    static constexpr int32_t kButtonHeight = 64;

    bool reportsCreation() const override { return true; }
    MovieValue call(const std::string& name, const MovieArgs& args) override;
    void draw(MovieCanvas& canvas) override;
    bool mouse(uint32_t msg, int32_t x, int32_t y) override;

    const std::string& loginName() const { return m_loginName; }
    // 0 until "startCheckShortMsg".
    uint32_t checkPeriodMs() const { return m_periodMs; }
    gfx::Rect messageButton() const;

private:
    std::string m_loginName;
    uint32_t m_periodMs = 0;
    bool m_pressed = false;
};

}

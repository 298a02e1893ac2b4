#pragma once
// Stand-in of the exit lottery "SlotsLottery.swf" with its slot machine
// "SlotsMachine.swf": "setLoginName" names the player, "setSlotsSwfUrl"
// (the machine's file and the minutes played) sets up the machine. Every
// full ten minutes of play earn one spin of the three reels; a spin calls
// "setIsPlayedFlag" (true). "退出大厅" calls "onOk", "返回大厅" "onCancel",
// "规则" shows the rules and calls "onShowRules". Without the machine's file
// the reels are not shown and no spin is offered.

#include "platform/gfx/GfxTypes.h"
#include "platform/movie/MovieButtons.h"
#include "platform/movie/MovieStandIn.h"

#include <array>
#include <cstdint>
#include <string>

namespace platform::movie {

class SlotsLotteryMovie : public MovieStandIn {
public:
    static constexpr uint32_t kMinutesPerSpin = 10;
    static constexpr uint32_t kMaxSpins = 20;
    static constexpr uint32_t kSpinMs = 1200;
    static constexpr gfx::Color kGround = 0xFF5A1E1E;
    static constexpr gfx::Color kReel = 0xFFFFF8E0;
    static constexpr int kSymbols = 6;

    bool reportsCreation() const override { return true; }
    MovieValue call(const std::string& name, const MovieArgs& args) override;
    void advance(uint32_t elapsedMs) override;
    bool animating() const override { return m_spinLeftMs > 0; }
    void draw(MovieCanvas& canvas) override;
    bool mouse(uint32_t msg, int32_t x, int32_t y) override;

    // Spins a given number of played minutes earn.
    static uint32_t spinsFor(uint32_t minutes);
    // The line over the reels: the minutes of play the lobby counted and the spins left.
    static std::string playLine(const std::string& loginName, uint32_t minutes, uint32_t spinsLeft);

    const std::string& loginName() const { return m_loginName; }
    uint32_t minutes() const { return m_minutes; }
    bool hasMachine() const { return m_machine; }
    uint32_t spinsLeft() const { return m_spinsLeft; }
    bool spinning() const { return m_spinLeftMs > 0; }
    bool showingRules() const { return m_rules; }
    const std::array<int, 3>& reels() const { return m_reels; }
    // The buttons where they are drawn at the current size.
    const MovieButtons& buttons();
    gfx::Rect reelRect(int reel) const;

private:
    void layout();
    void spin();

    std::string m_loginName;
    uint32_t m_minutes = 0;
    uint32_t m_spinsLeft = 0;
    bool m_machine = false;
    bool m_rules = false;
    uint32_t m_spinLeftMs = 0;
    uint32_t m_seed = 0x2545F491u;
    std::array<int, 3> m_reels{0, 1, 2};
    MovieButtons m_buttons;
    int32_t m_laidOutWidth = -1;
};

}

#pragma once
// Stand-ins of the games square's mini games. "MatchingGame.swf" (翻牌配对)
// is played here: sixteen cards face down, two turned at a time, a pair
// stays open, two that differ turn back after a moment; all open wins. The
// other four mini games are not part of this suite: their stand-in is a
// panel that says so. Either calls "OnQuit" from its close button and takes
// "setUsername".

#include "platform/gfx/GfxTypes.h"
#include "platform/movie/MovieButtons.h"
#include "platform/movie/MovieStandIn.h"

#include <array>
#include <string>

namespace platform::movie {

class MiniGameMovie : public MovieStandIn {
public:
    static constexpr int kCards = 16;
    static constexpr int kColumns = 4;
    static constexpr uint32_t kTurnBackMs = 800;
    static constexpr gfx::Color kGround = 0xFF2F5D50;
    static constexpr gfx::Color kBack = 0xFF3C6E9E;
    static constexpr gfx::Color kFace = 0xFFFFF8E0;

    // title: the game's name; playable: false for a game not included.
    MiniGameMovie(std::string title, bool playable, uint32_t seed = 0x9E3779B9u);

    bool reportsCreation() const override { return true; }
    MovieValue call(const std::string& name, const MovieArgs& args) override;
    void advance(uint32_t elapsedMs) override;
    uint32_t nextAdvanceMs() const override { return m_turnBackMs ? m_turnBackMs : 0; }
    void draw(MovieCanvas& canvas) override;
    bool mouse(uint32_t msg, int32_t x, int32_t y) override;

    bool playable() const { return m_playable; }
    const std::string& userName() const { return m_userName; }
    // The game: a card's pair symbol (0..7), whether it shows its face, the turns taken.
    int symbol(int card) const { return m_symbols[static_cast<size_t>(card)]; }
    bool isOpen(int card) const { return m_open[static_cast<size_t>(card)]; }
    bool won() const;
    uint32_t turns() const { return m_turns; }
    // Turns a card as a click on it does; false when it cannot be turned now.
    bool turn(int card);
    gfx::Rect cardRect(int card) const;
    const MovieButtons& buttons();

private:
    void layout();

    std::string m_title;
    bool m_playable;
    std::string m_userName;
    std::array<int, kCards> m_symbols{};
    std::array<bool, kCards> m_open{};
    int m_first = -1, m_second = -1;
    uint32_t m_turnBackMs = 0;
    uint32_t m_turns = 0;
    MovieButtons m_buttons;
    int32_t m_laidOutWidth = -1, m_laidOutHeight = -1;
};

}

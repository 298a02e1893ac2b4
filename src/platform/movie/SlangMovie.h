#pragma once
// Stand-in of the quick-phrase picker "Slang.swf": a list of phrases; a click
// on one calls "sendSlangMsg", after which the program asks for the choice
// with "getSlangType" (the phrase group), "getSlangContentIndex" (its number
// in the group) and "getSlangContent" (its text).

#include "platform/gfx/GfxTypes.h"
#include "platform/movie/MovieStandIn.h"

#include <string>

namespace platform::movie {

class SlangMovie : public MovieStandIn {
public:
    static constexpr gfx::Color kBackground = 0xF0FFF8E8;
    static constexpr gfx::Color kRow = 0xFFE8DCC0;
    static constexpr gfx::Color kRowPressed = 0xFFD0B880;
    static constexpr gfx::Color kText = 0xFF202020;
    static constexpr int32_t kRowHeight = 30;
    static constexpr int32_t kMargin = 6;
    // The one group of phrases the picker offers.
    static constexpr int32_t kGroup = 0;

    static int32_t phraseCount();
    static const char* phrase(int32_t index);

    MovieValue call(const std::string& name, const MovieArgs& args) override;
    void draw(MovieCanvas& canvas) override;
    bool mouse(uint32_t msg, int32_t x, int32_t y) override;

    // The row of a phrase in the movie's pixels.
    gfx::Rect row(int32_t index) const;
    int32_t chosen() const { return m_chosen; }

private:
    int32_t m_chosen = -1;
    int32_t m_pressed = -1;
};

}

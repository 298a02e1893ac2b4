#pragma once
// The push buttons of a stand-in's plain rendition: a caption on a coloured
// rectangle that darkens while pressed, and the call the movie makes when
// the press is let go over the same button. Stand-ins keep one row each.

#include "platform/gfx/GfxTypes.h"

#include <string>
#include <vector>

namespace platform::movie {

class MovieCanvas;

class MovieButtons {
public:
    struct Button {
        gfx::Rect rect;
        std::string caption;
        std::string call; // the call the movie makes, or a stand-in's own action name
        bool enabled = true;
    };
    static constexpr gfx::Color kFace = 0xFF3C6E9E;
    static constexpr gfx::Color kPressed = 0xFF2A4F73;
    static constexpr gfx::Color kDisabled = 0xFF8A8A8A;
    static constexpr gfx::Color kCaption = 0xFFFFFFFF;

    void add(const gfx::Rect& rect, std::string caption, std::string call);
    void clear() { m_buttons.clear(); m_pressed = -1; }
    // The button making this call (null when none does).
    Button* find(const std::string& call);
    const std::vector<Button>& buttons() const { return m_buttons; }

    void draw(MovieCanvas& canvas, int32_t textHeight = 16) const;
    // Pointer messages of the window layer. True when the message was the
    // buttons'; clicked receives the call of a button pressed and let go.
    bool mouse(uint32_t msg, int32_t x, int32_t y, std::string& clicked);

private:
    int indexAt(int32_t x, int32_t y) const;
    std::vector<Button> m_buttons;
    int m_pressed = -1;
};

}

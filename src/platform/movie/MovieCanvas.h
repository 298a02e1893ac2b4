#pragma once
// What a stand-in draws with: filled rectangles and text in the movie's own
// pixels, on one device. Made by the host for the device it draws on; the
// caller holds the device lock. Text needs a font; without one (no font could
// be found) text is left out and the rest is drawn.

#include "platform/gfx/IGfxDevice.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace platform::gfx {
class GfxFont;
class GfxSprite;
}

namespace platform::movie {

class MovieCanvas {
public:
    explicit MovieCanvas(gfx::IGfxDevice& device);
    ~MovieCanvas();
    MovieCanvas(const MovieCanvas&) = delete;
    MovieCanvas& operator=(const MovieCanvas&) = delete;

    gfx::IGfxDevice& device() const { return m_device; }

    // Starts and ends one rendition; the device's states are put back at end.
    void begin(int32_t width, int32_t height);
    void end();
    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }

    void fill(const gfx::Rect& rect, gfx::Color color);
    void frame(const gfx::Rect& rect, gfx::Color color);
    // UTF-8 text in rect with the kDt* format of platform/ui, in a font whose
    // cell is the given number of pixels high.
    void text(const gfx::Rect& rect, std::string_view utf8, uint32_t format, gfx::Color color,
              int32_t pixelHeight = kTextHeight);
    bool hasFont() { return font(kTextHeight) != nullptr; }
    // The extent of the text laid out with format in a rectangle maxWidth wide
    // (kDtWordBreak breaks its lines there); {0, 0} without a font.
    gfx::Vec2 measure(std::string_view utf8, uint32_t format, int32_t maxWidth, int32_t pixelHeight = kTextHeight);

    static constexpr int32_t kTextHeight = 16;

private:
    gfx::IGfxDevice& m_device;
    std::unique_ptr<gfx::GfxSprite> m_sprite;
    // Fonts by height, made on first use; null where none could be made.
    gfx::GfxFont* font(int32_t pixelHeight);
    std::map<int32_t, std::unique_ptr<gfx::GfxFont>> m_fonts;
    int32_t m_width = 0, m_height = 0;
};

// UTF-8 to UTF-16; malformed bytes become U+FFFD.
std::u16string utf8ToUtf16(std::string_view utf8);

}

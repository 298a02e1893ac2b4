#pragma once
// The look every dialog of the mahjong table shares: image buttons of a
// texture with two images side by side (the face on the left, the highlight
// on the right laid over it while pressed or under the mouse), image panels
// showing part of a texture, and the dark see-through background.

#include <cstdint>
#include <string>

class CuAsProcessor;
class CuButton;
class IuFlashView;
class CuDialog;
class CuPanel;
class CuStatic;
struct CuRect;

namespace platform::window {
class Window;
}

namespace mjlook {

constexpr uint32_t kBackground = 0x000A0A0A;

// A visible, enabled button at (x, y) of w x h whose texture (registered
// under textureIndex) holds the face at (0, 0, w, h) and the highlight at
// (w, 0, 2w, h).
CuButton* imageButton(CuDialog& dialog, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h, int32_t textureIndex);
// A panel showing rect of the texture.
CuPanel* imagePanel(CuDialog& dialog, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h, int32_t textureIndex,
                    const CuRect& rect);
// A panel showing the whole w x h picture of the texture.
CuPanel* imagePanel(CuDialog& dialog, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h, int32_t textureIndex);
CuStatic* label(CuDialog& dialog, int32_t id, const std::u16string& text, int32_t x, int32_t y, int32_t w, int32_t h,
                uint32_t font, uint32_t colour = 0xFFFFFFFF, uint32_t format = 0);

// Shown: visible and enabled.
void show(CuButton* button, bool shown);

// The seat-wind label (0-3: 东 南 西 北, the dealer mark hidden) or, for 4, the
// dealer mark beside it; false above 4 or without the label.
bool showSeatWind(CuPanel* wind, CuPanel* dealer, uint32_t p);

// A windowed movie of w x h as a hidden child of parent playing path; null
// when none can be made.
IuFlashView* movieWindow(platform::window::Window* parent, int32_t w, int32_t h, CuAsProcessor* processor,
                         const char16_t* path);
// Moves the movie window to (x, y), w x h, and shows or hides it.
void placeMovie(IuFlashView* movie, int32_t x, int32_t y, int32_t w, int32_t h, bool shown);

}

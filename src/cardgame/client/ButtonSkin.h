#pragma once
// The card tables' button look: a texture of two frames side by side, the
// left one the face (greyed when disabled), the right one laid over it when
// the button is pressed, focused or under the mouse.

#include <cstdint>

class CuButton;
class CuDialog;

namespace cardgame {

void skinButton(CuButton* button, int32_t textureIndex, int32_t frameWidth, int32_t frameHeight);
// A hidden button skinned from the texture file registered under textureIndex.
CuButton* addSkinnedButton(CuDialog& dialog, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                           int32_t textureIndex, const char16_t* file);

}

#pragma once
// The dialog toolkit's built-in default texture: a 256 x 255 A8R8G8B8 DDS
// image made in code. The default elements cut two rectangles from it:
// the button's fill layer and its top (highlight) layer.

#include <cstdint>
#include <vector>

struct CuTextureRect {
    int32_t left, top, right, bottom;
};

inline constexpr uint32_t kDefaultTextureWidth = 256;
inline constexpr uint32_t kDefaultTextureHeight = 255;
inline constexpr CuTextureRect kButtonFillRect{0, 0, 136, 54};
inline constexpr CuTextureRect kButtonTopRect{136, 0, 252, 54};

// The DDS bytes (made once, then shared).
const std::vector<uint8_t>& defaultTextureDds();
// The same image as 0xAARRGGBB pixels, rows top to bottom.
std::vector<uint32_t> defaultTexturePixels();

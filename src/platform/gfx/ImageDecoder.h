#pragma once
// Decodes texture files held in memory: PNG, JPEG, BMP and TGA through
// stb_image, and uncompressed DDS (16, 24 and 32 bits per pixel, RGB or
// luminance, with or without alpha) with a reader of our own. Only the top
// level of a DDS file is read.

#include "platform/gfx/GfxTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::gfx {

struct DecodedImage {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> argb; // rows top to bottom
    ImageInfo info;
};

// False for empty, truncated, compressed-DDS or unknown data.
bool decodeImage(const void* data, size_t size, DecodedImage& out);

// Writes an uncompressed 32-bit A8R8G8B8 DDS file of the pixels.
std::vector<uint8_t> encodeDds(uint32_t width, uint32_t height, const uint32_t* argb);

}

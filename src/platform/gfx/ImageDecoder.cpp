/*
 * Turns image bytes in memory into 0xAARRGGBB pixels plus a description of the source, and writes
 * such pixels back as DDS. decodeImage tells DDS by its magic and hands it to decodeDds; all else
 * goes to stb_image. Both paths check the announced size before they allocate or decode pixels,
 * and fill the result only after the last check. encodeDds lays out its header so that decodeDds
 * takes its fast path.
 */
#include "platform/gfx/ImageDecoder.h"

#include <stb/stb_image.h>

#include <bit>
#include <cstring>

namespace platform::gfx {

namespace {

uint32_t readLe32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
void writeLe32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

constexpr uint32_t kDdsHeaderSize = 124;
constexpr uint32_t kPfAlphaPixels = 0x1, kPfFourCC = 0x4, kPfRgb = 0x40, kPfLuminance = 0x20000;

// Scales a masked channel to 8 bits; a missing mask gives the fallback.
uint32_t channel(uint32_t pixel, uint32_t mask, uint32_t fallback)
{
    // A zero mask must leave here: countr_zero would give 32, a shift too wide for the value.
    if (mask == 0)
        return fallback;
    uint32_t shift = std::countr_zero(mask);
    uint32_t bits = std::popcount(mask);
    uint32_t v = (pixel & mask) >> shift;
    uint32_t maxV = bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1);
    // Rounds to the nearest: mask 0xF800 has shift 11 and maximum 31, so 16 becomes (16 * 255 +
    // 15) / 31 = 132 and 31 becomes 255.
    return maxV ? (v * 255 + maxV / 2) / maxV : 0;
}

// The largest texture taken: a side of 16,384 pixels, 16.7 million pixels in
// all (64 MiB decoded). Some formats (TGA) decode a large image from a few
// bytes, so the size a header announces is checked before decoding.
constexpr uint32_t kMaxSide = 16384;
constexpr size_t kMaxPixels = size_t(4096) * 4096;

// Both limits are needed: 16384 x 1024 is just taken, while 16384 x 1025 passes the side limit but
// not the pixel limit.
bool acceptableSize(uint32_t width, uint32_t height)
{
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide
           && size_t(width) * height <= kMaxPixels;
}

bool decodeDds(const uint8_t* p, size_t size, DecodedImage& out)
{
    // Guarantees the 128 bytes that the fixed offsets below read, and that the subtraction in the
    // data check cannot wrap.
    if (size < 4 + kDdsHeaderSize || std::memcmp(p, "DDS ", 4) != 0 || readLe32(p + 4) != kDdsHeaderSize)
        return false;
    const uint8_t* h = p + 4;
    uint32_t height = readLe32(h + 8), width = readLe32(h + 12), mips = readLe32(h + 24);
    const uint8_t* pf = h + 72;
    uint32_t pfFlags = readLe32(pf + 4), bitCount = readLe32(pf + 12);
    uint32_t rMask = readLe32(pf + 16), gMask = readLe32(pf + 20), bMask = readLe32(pf + 24), aMask = readLe32(pf + 28);
    if ((pfFlags & kPfFourCC) || !(pfFlags & (kPfRgb | kPfLuminance)))
        return false;
    if (bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return false;
    if (!acceptableSize(width, height))
        return false;
    uint32_t bytesPerPixel = bitCount / 8;
    size_t need = size_t(width) * height * bytesPerPixel;
    const uint8_t* pixels = p + 4 + kDdsHeaderSize;
    if (size - (4 + kDdsHeaderSize) < need)
        return false;
    // Without the alpha flag the mask is void; zero makes channel fall back to 255, opaque.
    if (!(pfFlags & kPfAlphaPixels))
        aMask = 0;
    out.width = width;
    out.height = height;
    out.argb.resize(size_t(width) * height);
    // Pixels already laid out as the result are read as whole words. The flag stands in both loop
    // conditions, so just one of the two loops runs.
    bool plainArgb = bytesPerPixel == 4 && !(pfFlags & kPfLuminance) && rMask == 0x00FF0000 && gMask == 0x0000FF00
                     && bMask == 0x000000FF && (aMask == 0xFF000000 || aMask == 0);
    for (size_t i = 0; plainArgb && i < out.argb.size(); ++i)
        out.argb[i] = readLe32(pixels + i * 4) | (aMask ? 0 : 0xFF000000);
    // Gathers the bytes little-endian, then scales each channel: with 5-6-5 masks the bytes 00 F8
    // give 0xF800 and end as 0xFFFF0000.
    for (size_t i = 0; !plainArgb && i < out.argb.size(); ++i) {
        const uint8_t* s = pixels + i * bytesPerPixel;
        uint32_t px = 0;
        for (uint32_t b = 0; b < bytesPerPixel; ++b)
            px |= uint32_t(s[b]) << (8 * b);
        uint32_t a = channel(px, aMask, 255);
        uint32_t r, g, bl;
        if (pfFlags & kPfLuminance)
            r = g = bl = channel(px, rMask, 0);
        else
            r = channel(px, rMask, 0), g = channel(px, gMask, 0), bl = channel(px, bMask, 0);
        out.argb[i] = (a << 24) | (r << 16) | (g << 8) | bl;
    }
    out.info.width = width;
    out.info.height = height;
    out.info.mipLevels = mips ? mips : 1;
    out.info.fileFormat = ImageFileFormat::Dds;
    // Reports the layout in the file, not that of argb, which is 32-bit in every case. Sixteen-bit
    // layouts are told apart by their masks: six green bits (0x07E0) mean R5G6B5, four alpha bits
    // (0xF000) A4R4G4B4, and the rest count as 1-5-5-5.
    if (pfFlags & kPfLuminance)
        out.info.format = static_cast<uint32_t>(PixelFormat::L8);
    else if (bitCount == 32)
        out.info.format = static_cast<uint32_t>(aMask ? PixelFormat::A8R8G8B8 : PixelFormat::X8R8G8B8);
    else if (bitCount == 24)
        out.info.format = static_cast<uint32_t>(PixelFormat::R8G8B8);
    else if (gMask == 0x07E0)
        out.info.format = static_cast<uint32_t>(PixelFormat::R5G6B5);
    else if (aMask == 0xF000)
        out.info.format = static_cast<uint32_t>(PixelFormat::A4R4G4B4);
    else
        out.info.format = static_cast<uint32_t>(aMask ? PixelFormat::A1R5G5B5 : PixelFormat::X1R5G5B5);
    return true;
}

// Runs after stb_image has accepted the data, so it only names the format. TGA has no leading
// signature and is what remains.
ImageFileFormat sniff(const uint8_t* p, size_t size)
{
    if (size >= 8 && std::memcmp(p, "\x89PNG", 4) == 0)
        return ImageFileFormat::Png;
    if (size >= 3 && p[0] == 0xFF && p[1] == 0xD8)
        return ImageFileFormat::Jpg;
    if (size >= 2 && p[0] == 'B' && p[1] == 'M')
        return ImageFileFormat::Bmp;
    return ImageFileFormat::Tga;
}

}

bool decodeImage(const void* data, size_t size, DecodedImage& out)
{
    out = DecodedImage{};
    if (!data || size == 0)
        return false;
    const auto* p = static_cast<const uint8_t*>(data);
    if (size >= 4 && std::memcmp(p, "DDS ", 4) == 0)
        return decodeDds(p, size, out);
    if (size > 0x7FFFFFFF)
        return false;
    int w = 0, h = 0, comp = 0;
    if (!stbi_info_from_memory(p, static_cast<int>(size), &w, &h, &comp)
        || !acceptableSize(static_cast<uint32_t>(w), static_cast<uint32_t>(h)))
        return false;
    // The 4 asks for RGBA whatever the file holds, while comp still tells the file's own channel
    // count, used below for the format.
    stbi_uc* rgba = stbi_load_from_memory(p, static_cast<int>(size), &w, &h, &comp, 4);
    if (!rgba)
        return false;
    out.width = static_cast<uint32_t>(w);
    out.height = static_cast<uint32_t>(h);
    out.argb.resize(size_t(w) * h);
    for (size_t i = 0; i < out.argb.size(); ++i) {
        const stbi_uc* s = rgba + i * 4;
        out.argb[i] = (uint32_t(s[3]) << 24) | (uint32_t(s[0]) << 16) | (uint32_t(s[1]) << 8) | s[2];
    }
    stbi_image_free(rgba);
    out.info.width = out.width;
    out.info.height = out.height;
    out.info.fileFormat = sniff(p, size);
    out.info.format = static_cast<uint32_t>(comp == 4 || comp == 2 ? PixelFormat::A8R8G8B8 : PixelFormat::X8R8G8B8);
    return true;
}

// argb must hold width * height pixels. The result is 128 bytes plus 4 per pixel: 136 for 2 x 1.
std::vector<uint8_t> encodeDds(uint32_t width, uint32_t height, const uint32_t* argb)
{
    std::vector<uint8_t> out{'D', 'D', 'S', ' '};
    writeLe32(out, kDdsHeaderSize);
    writeLe32(out, 0x1 | 0x2 | 0x4 | 0x8 | 0x1000); // caps, height, width, pitch, pixel format
    writeLe32(out, height);
    writeLe32(out, width);
    writeLe32(out, width * 4);
    writeLe32(out, 0); // depth
    writeLe32(out, 1); // mip levels
    // Seven words stand before these eleven, which puts the pixel format at byte 72 of the header,
    // where decodeDds reads it.
    for (int i = 0; i < 11; ++i)
        writeLe32(out, 0);
    writeLe32(out, 32);
    writeLe32(out, kPfRgb | kPfAlphaPixels);
    writeLe32(out, 0);
    writeLe32(out, 32);
    writeLe32(out, 0x00FF0000);
    writeLe32(out, 0x0000FF00);
    writeLe32(out, 0x000000FF);
    writeLe32(out, 0xFF000000);
    writeLe32(out, 0x1000); // caps: texture
    for (int i = 0; i < 4; ++i)
        writeLe32(out, 0);
    for (size_t i = 0; i < size_t(width) * height; ++i)
        writeLe32(out, argb[i]);
    return out;
}

}

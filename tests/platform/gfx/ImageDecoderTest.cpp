/*
 * Builds small image files in memory and checks that decodeImage either turns them into 32-bit
 * ARGB pixels with the right size and format, or refuses them. The DDS cases come from encodeDds
 * or from ddsHeader with pixel bytes appended, while the TGA and BMP cases are spelled out byte by
 * byte. Files that must fail are each built to break a rule on size, format or completeness.
 */
#include "platform/gfx/ImageDecoder.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace platform::gfx;

namespace {

// A DDS header for an uncompressed image with the given pixel format.
std::vector<uint8_t> ddsHeader(uint32_t w, uint32_t h, uint32_t flags, uint32_t bits, uint32_t r, uint32_t g,
                               uint32_t b, uint32_t a)
{
    // 32 words make 128 bytes: the 4-byte magic and a header of 124 bytes. Words that are not set
    // below stay 0.
    std::vector<uint32_t> words(32, 0);
    words[0] = 0x20534444; // "DDS "
    words[1] = 124;
    words[2] = 0x100F;
    words[3] = h;
    words[4] = w;
    words[19] = 32; // pixel format: size, flags, four-cc, bits, masks
    words[20] = flags;
    words[22] = bits;
    words[23] = r, words[24] = g, words[25] = b, words[26] = a;
    std::vector<uint8_t> out(words.size() * 4);
    // The words are copied in the machine's own byte order, which matches the little-endian file
    // format only on a little-endian host.
    std::memcpy(out.data(), words.data(), out.size());
    return out;
}

TEST(ImageDecoder, DdsRoundTripKeepsPixelsAndReportsTheFormat)
{
    // The alpha values differ and include 0, so a decoder that forced pixels opaque would fail.
    // Width and height differ too, which exposes swapped dimensions.
    const uint32_t px[6] = {0xFF112233, 0x80445566, 0x00778899, 0xFFAABBCC, 0x12345678, 0xFFFFFFFF};
    std::vector<uint8_t> dds = encodeDds(3, 2, px);
    DecodedImage image;
    ASSERT_TRUE(decodeImage(dds.data(), dds.size(), image));
    EXPECT_EQ(image.width, 3u);
    EXPECT_EQ(image.height, 2u);
    EXPECT_EQ(std::vector<uint32_t>(px, px + 6), image.argb);
    EXPECT_EQ(image.info.fileFormat, ImageFileFormat::Dds);
    EXPECT_EQ(image.info.format, static_cast<uint32_t>(PixelFormat::A8R8G8B8));
}

TEST(ImageDecoder, DdsPixelFormats)
{
    struct Row {
        const char* name;
        std::vector<uint8_t> header;
        // Pixel bytes are stored low byte first: {0x00, 0xF8} reads as 0xF800, which is red at 31
        // of 31 and widens to 255. Without an alpha mask the result is opaque; the A1R5G5B5 row
        // has the mask but a clear bit, so its alpha is 0.
        std::vector<uint8_t> pixel;
        uint32_t expected;
        PixelFormat format;
    } rows[] = {
        {"R5G6B5 red", ddsHeader(1, 1, 0x40, 16, 0xF800, 0x07E0, 0x001F, 0), {0x00, 0xF8}, 0xFFFF0000,
         PixelFormat::R5G6B5},
        {"A1R5G5B5 transparent green", ddsHeader(1, 1, 0x41, 16, 0x7C00, 0x03E0, 0x001F, 0x8000), {0xE0, 0x03},
         0x0000FF00, PixelFormat::A1R5G5B5},
        {"R8G8B8", ddsHeader(1, 1, 0x40, 24, 0xFF0000, 0xFF00, 0xFF, 0), {0x30, 0x20, 0x10}, 0xFF102030,
         PixelFormat::R8G8B8},
        {"X8R8G8B8 ignores the unused byte", ddsHeader(1, 1, 0x40, 32, 0xFF0000, 0xFF00, 0xFF, 0),
         {0x03, 0x02, 0x01, 0x55}, 0xFF010203, PixelFormat::X8R8G8B8},
        {"L8", ddsHeader(1, 1, 0x20000, 8, 0xFF, 0, 0, 0), {0x7F}, 0xFF7F7F7F, PixelFormat::L8},
    };
    for (Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<uint8_t> file = r.header;
        file.insert(file.end(), r.pixel.begin(), r.pixel.end());
        DecodedImage image;
        ASSERT_TRUE(decodeImage(file.data(), file.size(), image));
        EXPECT_EQ(image.argb.at(0), r.expected);
        EXPECT_EQ(image.info.format, static_cast<uint32_t>(r.format));
    }
}

TEST(ImageDecoder, RefusesBrokenInput)
{
    std::vector<uint8_t> truncated = ddsHeader(4, 4, 0x40, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    truncated.resize(truncated.size() + 10); // 64 bytes of pixels needed
    // 64 bytes follow this header, as many as 4 x 4 pixels of 32 bits would need, so the refusal
    // has to come from the pixel format and not from a short file.
    std::vector<uint8_t> compressed = ddsHeader(4, 4, 0x4, 0, 0, 0, 0, 0);
    compressed.resize(compressed.size() + 64);
    const uint8_t garbage[] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Uncompressed true-colour TGA headers announcing more pixels than a
    // texture may have, with a few bytes of pixels behind them.
    auto tga = [](uint16_t width, uint16_t height) {
        // Width and height are stored low byte first: 61696 is 0xF100 and becomes 0x00, 0xF1.
        std::vector<uint8_t> t = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, uint8_t(width), uint8_t(width >> 8),
                                  uint8_t(height), uint8_t(height >> 8), 24, 0};
        t.resize(t.size() + 30, 0x40);
        return t;
    };
    // The square image keeps its sides within 16384, so only the pixel limit can stop it: 8192 *
    // 8192 is 67108864, four times 4096 * 4096.
    const std::vector<uint8_t> wide = tga(61696, 768), square = tga(8192, 8192);
    struct Row {
        const char* name;
        const void* data;
        size_t size;
    } rows[] = {{"truncated pixels", truncated.data(), truncated.size()},
                {"compressed DDS", compressed.data(), compressed.size()},
                {"not an image", garbage, sizeof garbage},
                {"empty", garbage, 0},
                {"header only", truncated.data(), 40},
                {"side above 16384", wide.data(), wide.size()},
                {"pixels above 4096 x 4096", square.data(), square.size()}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        DecodedImage image;
        EXPECT_FALSE(decodeImage(r.data, r.size, image));
    }
}

TEST(ImageDecoder, DecodesBmpThroughTheGenericReader)
{
    // A 2 x 1 24-bit BMP: blue then red (rows bottom-up, BGR, padded to 4 bytes).
    const uint8_t bmp[] = {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0,
                           24, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                           0xFF, 0, 0, 0, 0, 0xFF, 0, 0};
    DecodedImage image;
    ASSERT_TRUE(decodeImage(bmp, sizeof bmp, image));
    // This has to stop the test on failure, because the next lines index both pixels.
    ASSERT_EQ(image.argb.size(), 2u);
    EXPECT_EQ(image.argb[0], 0xFF0000FFu);
    EXPECT_EQ(image.argb[1], 0xFFFF0000u);
    EXPECT_EQ(image.info.fileFormat, ImageFileFormat::Bmp);
}

}

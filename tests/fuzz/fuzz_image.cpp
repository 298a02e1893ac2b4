// The image decoders of textures from the packages: PNG, JPEG, BMP and TGA
// through stb_image and our own DDS reader. A decoded image has as many
// pixels as its size says.

#include "FuzzSupport.h"

#include "platform/gfx/ImageDecoder.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::quietLogs();
    fuzz::Seeds seeds;
    const uint32_t pixels[6] = {0xFF102030, 0x80FFFFFF, 0, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    seeds.add(platform::gfx::encodeDds(3, 2, pixels));
    seeds.addToken({'D', 'D', 'S', ' '});
    seeds.addToken({0x89, 'P', 'N', 'G'});
    seeds.addToken({'B', 'M'});
    fuzz::addSeeds(argc, argv, "fuzz_image", seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    platform::gfx::DecodedImage image;
    if (platform::gfx::decodeImage(data, size, image)
        && image.argb.size() != size_t(image.width) * size_t(image.height))
        __builtin_trap();
    return 0;
}

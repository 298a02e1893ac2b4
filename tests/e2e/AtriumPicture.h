#pragma once
// What the lobby's whole-system tests read back: files whole, and the
// lobby's screenshots (binary PPM) with pixel counts over rectangles.

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace atriume2e {

inline std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Picture {
    uint32_t width = 0, height = 0;
    std::string rgb;
    uint32_t at(uint32_t x, uint32_t y) const
    {
        const size_t i = (size_t(y) * width + x) * 3;
        return (uint32_t(uint8_t(rgb[i])) << 16) | (uint32_t(uint8_t(rgb[i + 1])) << 8) | uint8_t(rgb[i + 2]);
    }
    // Pixels in [x0, x1) x [y0, y1) for which test holds; what lies outside
    // the picture (a window smaller than expected, or none) counts as nothing.
    template <class Test>
    size_t count(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, Test test) const
    {
        x1 = std::min(x1, width);
        y1 = std::min(y1, height);
        size_t n = 0;
        for (uint32_t y = y0; y < y1; ++y)
            for (uint32_t x = x0; x < x1; ++x)
                n += test(at(x, y)) ? 1 : 0;
        return n;
    }
};

inline bool readPpm(const std::string& path, Picture& out)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    if (!(in >> magic >> out.width >> out.height >> maxValue) || magic != "P6" || maxValue != 255)
        return false;
    in.get();
    out.rgb.assign(size_t(out.width) * out.height * 3, '\0');
    return bool(in.read(out.rgb.data(), std::streamsize(out.rgb.size())));
}

inline bool isDark(uint32_t c) { return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 300; }

}

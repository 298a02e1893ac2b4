#pragma once
// The pictures the table clients write under ATRIUM_SHOT_DIR, read back for
// their pixels.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace e2e {

struct Picture {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> rgb;
    bool load(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::string magic;
        int max = 0;
        if (!(in >> magic >> width >> height >> max) || magic != "P6")
            return false;
        in.get();
        rgb.resize(size_t(width) * height);
        for (uint32_t& p : rgb) {
            unsigned char c[3];
            if (!in.read(reinterpret_cast<char*>(c), 3))
                return false;
            p = (uint32_t(c[0]) << 16) | (uint32_t(c[1]) << 8) | c[2];
        }
        return true;
    }
    // Pixels of the box whose every channel is at least the threshold.
    int bright(int x0, int y0, int w, int h, int threshold = 200) const
    {
        int n = 0;
        for (int y = y0; y < y0 + h && y < int(height); ++y)
            for (int x = x0; x < x0 + w && x < int(width); ++x) {
                uint32_t p = rgb[size_t(y) * width + x];
                n += int(p >> 16 & 0xFF) >= threshold && int(p >> 8 & 0xFF) >= threshold && int(p & 0xFF) >= threshold;
            }
        return n;
    }
    // Pixels of the box that differ from the table's felt (read left of the middle).
    int marked(int x0, int y0, int w, int h) const
    {
        int n = 0;
        uint32_t felt = rgb[size_t(height / 2) * width + 20];
        for (int y = y0; y < y0 + h && y < int(height); ++y)
            for (int x = x0; x < x0 + w && x < int(width); ++x)
                n += rgb[size_t(y) * width + x] != felt;
        return n;
    }
    // Pixels of the box within tolerance of a colour in every channel.
    int near(int x0, int y0, int w, int h, uint32_t colour, int tolerance) const
    {
        int n = 0;
        for (int y = y0; y < y0 + h && y < int(height); ++y)
            for (int x = x0; x < x0 + w && x < int(width); ++x) {
                const uint32_t p = rgb[size_t(y) * width + x];
                bool close = true;
                for (int shift : {0, 8, 16})
                    close = close && std::abs(int(p >> shift & 0xFF) - int(colour >> shift & 0xFF)) <= tolerance;
                n += close;
            }
        return n;
    }
    // Pixels of the box warmer than its ground: green standing over blue by a
    // margin more than the box's median pixel has. The gold of an effect ring
    // or a coin has it; white or grey letters over any felt never do.
    int warm(int x0, int y0, int w, int h) const
    {
        std::vector<int> lead;
        for (int y = y0; y < y0 + h && y < int(height); ++y)
            for (int x = x0; x < x0 + w && x < int(width); ++x) {
                const uint32_t p = rgb[size_t(y) * width + x];
                lead.push_back(int(p >> 8 & 0xFF) - int(p & 0xFF));
            }
        if (lead.empty())
            return 0;
        std::vector<int> sorted = lead;
        std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
        const int ground = sorted[sorted.size() / 2];
        return int(std::count_if(lead.begin(), lead.end(), [&](int l) { return l - ground > 25; }));
    }
    // Pixels of the box that are clearly red (the red suits' ink).
    int red(int x0, int y0, int w, int h) const
    {
        int n = 0;
        for (int y = y0; y < y0 + h && y < int(height); ++y)
            for (int x = x0; x < x0 + w && x < int(width); ++x) {
                uint32_t p = rgb[size_t(y) * width + x];
                n += int(p >> 16 & 0xFF) >= 160 && int(p >> 8 & 0xFF) <= 90 && int(p & 0xFF) <= 90;
            }
        return n;
    }
};

}

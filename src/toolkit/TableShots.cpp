#include "toolkit/TableShots.h"

#include "platform/gfx/WindowPresent.h"
#include "platform/window/Window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace toolkit {

TableShots::TableShots()
{
    if (const char* dir = std::getenv("ATRIUM_SHOT_DIR"); dir && *dir)
        m_folder = dir;
}

bool TableShots::taken(const std::string& name) const
{
    return std::find(m_taken.begin(), m_taken.end(), name) != m_taken.end();
}

void TableShots::request(const std::string& name, std::vector<platform::window::Window*> windows)
{
    if (!enabled() || pending() || taken(name))
        return;
    m_name = name;
    m_windows = std::move(windows);
    m_frames = 0;
    // Copies of the composed frames cost a read-back per present: only while a picture is due.
    platform::gfx::keepComposedFrames(true);
}

void TableShots::onFrame()
{
    if (!pending() || ++m_frames < kFramesBeforeShot)
        return;
    bool waiting = false;
    for (size_t i = 0; i < m_windows.size(); ++i) {
        platform::window::Window* w = m_windows[i];
        std::vector<uint32_t> px;
        uint32_t width = 0, height = 0;
        if (!w || !w->isAlive())
            continue;
        // A popup presents on its own schedule: it is pictured once it has.
        if (!platform::gfx::composedFrame(*w, px, width, height)) {
            waiting = true;
            continue;
        }
        std::string path = m_folder + "/" + m_login + "-" + m_name + (i ? "-" + std::to_string(i) : "") + ".ppm";
        std::string part = path + ".part";
        // Written aside and renamed, so a reader never sees half a picture.
        if (writePpm(part, px, width, height))
            std::rename(part.c_str(), path.c_str());
        m_windows[i] = nullptr;
    }
    if (waiting && m_frames < kFramesToWait)
        return;
    m_taken.push_back(m_name);
    m_name.clear();
    m_windows.clear();
    platform::gfx::keepComposedFrames(false);
}

bool TableShots::writePpm(const std::string& path, const std::vector<uint32_t>& argb, uint32_t w, uint32_t h)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    std::fprintf(f, "P6\n%u %u\n255\n", w, h);
    std::vector<unsigned char> row(size_t(w) * 3);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            uint32_t p = argb[size_t(y) * w + x];
            row[x * 3] = static_cast<unsigned char>(p >> 16);
            row[x * 3 + 1] = static_cast<unsigned char>(p >> 8);
            row[x * 3 + 2] = static_cast<unsigned char>(p);
        }
        std::fwrite(row.data(), 1, row.size(), f);
    }
    return std::fclose(f) == 0;
}

}

#include "toolkit/TableShots.h"

#include "platform/gfx/WindowPresent.h"
#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace toolkit {

namespace {

// Every window of the tree paints again now, so its views present a new
// frame. Not left to the queue: a paint waits there for a moment with no
// posted message, which a busy table on a loaded machine (a command, so a
// posted wake, in every frame) may not have for as long as the picture waits.
void paintTree(platform::window::Window& w)
{
    using platform::window::WindowSystem;
    w.invalidate();
    WindowSystem::dispatchMessage({w.id(), platform::window::MsgPaint, 0, 0, WindowSystem::tickCount()});
    for (platform::window::Window* child : w.children())
        paintTree(*child);
}

std::string& defaultFolder()
{
    static std::string folder;
    return folder;
}

bool near(uint32_t pixel, uint32_t rgb, int tolerance)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int(pixel >> shift & 0xFF) - int(rgb >> shift & 0xFF)) > tolerance)
            return false;
    return true;
}

}

TableShots::TableShots() : m_folder(defaultFolder()) {}

void TableShots::setDefaultFolder(const std::string& folder) { defaultFolder() = folder; }

uint32_t TableShots::now() const { return m_clock ? m_clock() : platform::window::WindowSystem::tickCount(); }

bool TableShots::taken(const std::string& name) const
{
    return std::find(m_taken.begin(), m_taken.end(), name) != m_taken.end();
}

void TableShots::request(const std::string& name, std::vector<platform::window::Window*> windows,
                         std::vector<std::vector<ShotPixels>> expected)
{
    if (!enabled() || pending() || taken(name))
        return;
    m_name = name;
    m_windows = std::move(windows);
    m_expected = std::move(expected);
    m_expected.resize(m_windows.size());
    m_frames = 0;
    m_requestedAt = now();
    // Copies of the composed frames cost a read-back per present: only while a picture is due.
    platform::gfx::keepComposedFrames(true);
}

bool TableShots::shows(const std::vector<uint32_t>& argb, const std::vector<ShotPixels>& expected)
{
    for (const ShotPixels& e : expected) {
        uint32_t n = 0;
        for (uint32_t p : argb)
            if (near(p, e.rgb, e.tolerance) && ++n >= e.minPixels)
                break;
        if (n < e.minPixels)
            return false;
    }
    return true;
}

void TableShots::write(size_t index, const std::vector<uint32_t>& argb, uint32_t width, uint32_t height) const
{
    std::string path = m_folder + "/" + m_login + "-" + m_name + (index ? "-" + std::to_string(index) : "") + ".ppm";
    std::string part = path + ".part";
    // Written aside and renamed, so a reader never sees half a picture.
    if (writePpm(part, argb, width, height))
        std::rename(part.c_str(), path.c_str());
}

void TableShots::onFrame()
{
    if (!pending() || ++m_frames < kFramesBeforeShot)
        return;
    const bool late = now() - m_requestedAt >= kWaitMs;
    bool waiting = false;
    for (size_t i = 0; i < m_windows.size(); ++i) {
        platform::window::Window* w = m_windows[i];
        std::vector<uint32_t> px;
        uint32_t width = 0, height = 0;
        // A window not shown has nothing to picture (a popup never opened).
        if (!w || !w->isAlive() || !w->isVisible())
            continue;
        // A popup presents on its own schedule: it is pictured once it has
        // shown what it must, or as it is when time is up. A window that has
        // not presented since the request is composed whole now, so a picture
        // never waits on a change to be drawn.
        bool presented = platform::gfx::composedFrame(*w, px, width, height);
        if (!presented && platform::gfx::presentWindow(*w->topLevel()) == platform::gfx::kOk)
            presented = platform::gfx::composedFrame(*w, px, width, height);
        if (presented && (late || shows(px, m_expected[i]))) {
            write(i, px, width, height);
            m_windows[i] = nullptr;
            continue;
        }
        if (late)
            continue;
        waiting = true;
        paintTree(*w);
    }
    if (!waiting)
        finish();
}

void TableShots::finish()
{
    m_taken.push_back(m_name);
    m_name.clear();
    m_windows.clear();
    m_expected.clear();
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

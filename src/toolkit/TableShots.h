#pragma once
// Screenshots for whole-system tests: with a folder set (by the test-only
// variant of a program, through setDefaultFolder before its windows are made),
// the frame's composed picture (and that of any popup
// named with it) is written as "<dir>/<login>-<name>.ppm" a few frames after
// the table asked for it, so what changed has been drawn. A picture may name
// pixels it must show (a popup's rows, drawn on the popup's own schedule):
// until they appear, or until kWaitMs passed, the window is painted again
// each frame (at once, not through the queue) and pictured anew; at the deadline the last picture is written as it
// is. Without a folder (the shipped programs) nothing is kept and requests do nothing.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform::window {
class Window;
}

namespace toolkit {

// At least minPixels pixels within tolerance of rgb (0xRRGGBB) in every channel.
struct ShotPixels {
    uint32_t rgb = 0;
    int tolerance = 0;
    uint32_t minPixels = 1;
};

class TableShots {
public:
    static constexpr uint32_t kFramesBeforeShot = 2;
    static constexpr uint32_t kWaitMs = 20000;

    TableShots();
    bool enabled() const { return !m_folder.empty(); }
    void setLogin(const std::string& login) { m_login = login; }
    // Asks for one picture of each window; a name already taken is not taken
    // again. expected[i]: what the picture of windows[i] must show.
    void request(const std::string& name, std::vector<platform::window::Window*> windows,
                 std::vector<std::vector<ShotPixels>> expected = {});
    bool pending() const { return !m_name.empty(); }
    bool taken(const std::string& name) const;
    // Once per frame: writes a picture that is due.
    void onFrame();

    // The folder of every TableShots made afterwards in this process (empty: off).
    static void setDefaultFolder(const std::string& folder);
    // Test hooks: the folder (empty: off) and the millisecond clock.
    void setFolder(const std::string& folder) { m_folder = folder; }
    void setClock(std::function<uint32_t()> clock) { m_clock = std::move(clock); }

    static bool writePpm(const std::string& path, const std::vector<uint32_t>& argb, uint32_t width, uint32_t height);
    // Whether the picture shows what is expected.
    static bool shows(const std::vector<uint32_t>& argb, const std::vector<ShotPixels>& expected);

private:
    uint32_t now() const;
    void write(size_t index, const std::vector<uint32_t>& argb, uint32_t width, uint32_t height) const;
    void finish();

    std::string m_folder, m_login, m_name;
    std::vector<platform::window::Window*> m_windows;
    std::vector<std::vector<ShotPixels>> m_expected;
    std::vector<std::string> m_taken;
    uint32_t m_frames = 0;
    uint32_t m_requestedAt = 0;
    std::function<uint32_t()> m_clock;
};

}

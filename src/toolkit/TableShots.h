#pragma once
// Screenshots for whole-system tests, a test policy like ATRIUM_MSGBOX: with
// ATRIUM_SHOT_DIR set, the frame's composed picture (and that of any popup
// named with it) is written as "<dir>/<login>-<name>.ppm" a few frames after
// the table asked for it, so what changed has been drawn. Without the
// variable nothing is kept and requests do nothing.

#include <cstdint>
#include <string>
#include <vector>

namespace platform::window {
class Window;
}

namespace toolkit {

class TableShots {
public:
    static constexpr uint32_t kFramesBeforeShot = 2;
    static constexpr uint32_t kFramesToWait = 100;

    TableShots();
    bool enabled() const { return !m_folder.empty(); }
    void setLogin(const std::string& login) { m_login = login; }
    // Asks for one picture of each window; a name already taken is not taken again.
    void request(const std::string& name, std::vector<platform::window::Window*> windows);
    bool pending() const { return !m_name.empty(); }
    bool taken(const std::string& name) const;
    // Once per frame: writes a picture that is due.
    void onFrame();

    static bool writePpm(const std::string& path, const std::vector<uint32_t>& argb, uint32_t width, uint32_t height);

private:
    std::string m_folder, m_login, m_name;
    std::vector<platform::window::Window*> m_windows;
    std::vector<std::string> m_taken;
    uint32_t m_frames = 0;
};

}

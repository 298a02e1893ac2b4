// The whole-system tests' screenshots in a real window (Xvfb and Mesa): a
// picture that must show certain pixels (a popup's rows, drawn late) is
// retaken frame after frame, the window drawn again each time, until they
// appear, even when the loop never gets to its queued paints; one that never
// shows them is written as it is at the deadline; a window that does not
// present by itself is composed for its picture.

#include "../e2e/TablePicture.h"

#include "platform/gfx/DeviceFactory.h"
#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"
#include "toolkit/CuD3dView.h"
#include "toolkit/TableShots.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

using namespace platform::gfx;
using namespace platform::window;
namespace fs = std::filesystem;

namespace {

constexpr Color kBlank = 0xFFF0F0F0;
constexpr Color kRows = 0xFF2F5F8F;

// A popup whose rows arrive with its third frame.
class LatePopup : public CuD3dView {
public:
    Color getClearColor() override { return ++frames >= 3 ? kRows : kBlank; }
    bool drawScene() override { return true; }
    int frames = 0;
};

class TableShotsScreen : public testing::Test {
protected:
    void SetUp() override
    {
        setBackend(Backend::OpenGL);
        m_dir = fs::temp_directory_path() / ("shots_" + std::to_string(std::random_device{}()));
        fs::create_directories(m_dir);
        ASSERT_TRUE(m_top.createTopLevel("popup", {0, 0, 200, 120})) << "no GL 3.3 window";
        ASSERT_NE(m_popup.create(m_top, {0, 0, 200, 120}), 0u);
        ASSERT_TRUE(m_popup.isDeviceOk());
        m_shots.setFolder(m_dir.string());
        m_shots.setLogin("tester");
        m_shots.setClock([this] { return m_now; });
    }
    void TearDown() override
    {
        m_popup.destroy();
        m_top.destroy();
        fs::remove_all(m_dir);
    }

    // Frames of a table's loop: the messages waiting (paints), then the shots;
    // a busy loop (pumped false) handles a posted message between frames and
    // never comes to a paint. False when the picture was still pending after the frames.
    bool runFrames(int frames, bool pumped = true)
    {
        for (int i = 0; i < frames && m_shots.pending(); ++i) {
            Message m;
            while (pumped && WindowSystem::peekMessage(m, true))
                WindowSystem::dispatchMessage(m);
            m_shots.onFrame();
        }
        return !m_shots.pending();
    }

    fs::path m_dir;
    Window m_top;
    LatePopup m_popup;
    toolkit::TableShots m_shots;
    uint32_t m_now = 1000;
};

TEST_F(TableShotsScreen, APictureIsRetakenUntilThePopupShowsItsRows)
{
    struct Case {
        const char* name;
        bool pumped; // false: the loop never comes to a queued paint
    };
    for (const Case& c : {Case{"result", true}, Case{"busy", false}}) {
        SCOPED_TRACE(c.name);
        m_popup.frames = 0;
        m_popup.render(); // the rows of the case before are gone: the popup shows none yet
        m_shots.request(c.name, {&m_top}, {{{kRows & 0xFFFFFF, 4, 200 * 120 / 2}}});
        ASSERT_TRUE(runFrames(50, c.pumped));
        EXPECT_TRUE(m_shots.taken(c.name));
        EXPECT_GE(m_popup.frames, 3); // drawn again until the rows were there
        e2e::Picture picture;
        ASSERT_TRUE(picture.load((m_dir / ("tester-" + std::string(c.name) + ".ppm")).string()));
        ASSERT_EQ(picture.rgb.size(), 200u * 120u);
        EXPECT_EQ(picture.rgb[60 * 200 + 100], kRows & 0xFFFFFF);
    }
}

TEST_F(TableShotsScreen, APictureThatNeverShowsItsPixelsIsWrittenAtTheDeadline)
{
    m_shots.request("result", {&m_top}, {{{0x00FF00, 0, 1}}});
    EXPECT_FALSE(runFrames(10));
    EXPECT_FALSE(fs::exists(m_dir / "tester-result.ppm"));
    m_now += toolkit::TableShots::kWaitMs;
    ASSERT_TRUE(runFrames(2));
    EXPECT_TRUE(m_shots.taken("result"));
    e2e::Picture picture;
    ASSERT_TRUE(picture.load((m_dir / "tester-result.ppm").string()));
    ASSERT_EQ(picture.rgb.size(), 200u * 120u);
    EXPECT_EQ(picture.rgb[60 * 200 + 100], kRows & 0xFFFFFF); // as it was
}

TEST_F(TableShotsScreen, AWindowThatDoesNotPresentIsComposedForItsPicture)
{
    // The loop dispatches no paint, as when a busy program draws rarely.
    m_popup.render();
    m_shots.request("table", {&m_top});
    for (uint32_t i = 0; i < toolkit::TableShots::kFramesBeforeShot && m_shots.pending(); ++i)
        m_shots.onFrame();
    EXPECT_TRUE(m_shots.taken("table"));
    e2e::Picture picture;
    ASSERT_TRUE(picture.load((m_dir / "tester-table.ppm").string()));
    ASSERT_EQ(picture.rgb.size(), 200u * 120u);
    EXPECT_EQ(picture.rgb[60 * 200 + 100], kBlank & 0xFFFFFF);
}

}

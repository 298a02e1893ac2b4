// The pavilion's 3D table drawn by the OpenGL device under Xvfb: the tile the
// camera shows under a point is the one a click plays, the tile under the
// mouse rises, a blocked table plays nothing, and the own hand's faces show
// where the camera puts them.
#include "DealtTableWindow.h"

#include "platform/gfx/GfxMath.h"
#include "platform/window/WindowMessages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace platform::gfx;
using namespace platform::window;

namespace {

// The standing tile's size (the own hand's mesh) and the faces' background.
constexpr float kWidth = 3.286f, kHeight = 4.508f, kDepth = 2.34f;
constexpr uint32_t kIvory = 0xF6F1E1;
constexpr uint32_t kFelt = CuMJGameTableView::kClearColour & 0xFFFFFF;
// Fourteen tiles of every suit, no wildcard among them.
constexpr uint8_t kHand[14] = {0, 4, 7, 11, 13, 16, 20, 22, 26, 31, 32, 33, 34, 36};

bool near(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

class TableViewTest : public testing::Test {
protected:
    // One window and package for the suite: writing the package is the slow part.
    static void SetUpTestSuite() { s_table = new testsupport::DealtTableWindow; }
    static void TearDownTestSuite()
    {
        delete s_table;
        s_table = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(m_table.ok()) << m_table.error();
        m_table.picture().setTakeOver(false, false);
        m_table.deal(kHand);
        move(3, 3); // no tile under the mouse
        ASSERT_EQ(m_table.picture().hand().heldCount(), 14);
        m_boxes = CuMJTableLayout::handPickBoxes(m_table.picture().hand(), m_slots);
        ASSERT_EQ(m_boxes.size(), 14u);
        m_table.view().setTileClickHandler([this](uint8_t slot) { m_clicked.push_back(slot); });
    }

    // Where the camera puts a point of a standing tile (in the tile's own
    // space: x across the face, y up, z from the face back), in client pixels.
    Vec3 project(const MjTilePlacement& tile, Vec3 local)
    {
        const Matrix world = matrixMultiply(matrixRotationX(tile.rotationX), matrixTranslation(tile.x, tile.y, tile.z));
        CuCamera& camera = m_table.view().camera();
        return vec3Project(local, m_table.view().device().get()->getViewport(), camera.projectionMatrix(),
                           camera.viewMatrix(), world);
    }
    // The middle of a tile as seen.
    void centreOf(size_t i, int32_t& x, int32_t& y)
    {
        const Vec3 at = project(m_boxes[i], {0, kHeight / 2, -kDepth / 2});
        x = static_cast<int32_t>(std::lround(at.x));
        y = static_cast<int32_t>(std::lround(at.y));
    }
    void grab()
    {
        ASSERT_TRUE(m_table.view().render());
        ASSERT_EQ(m_table.view().device().get()->readBackBuffer(m_pixels, m_width, m_height), kOk);
        ASSERT_EQ(m_width, uint32_t(testsupport::DealtTableWindow::kViewWidth));
        ASSERT_EQ(m_height, uint32_t(testsupport::DealtTableWindow::kViewHeight));
    }
    uint32_t pixel(int32_t x, int32_t y)
    {
        EXPECT_TRUE(x >= 0 && y >= 0 && uint32_t(x) < m_width && uint32_t(y) < m_height) << x << "," << y;
        return x >= 0 && y >= 0 && uint32_t(x) < m_width && uint32_t(y) < m_height
                   ? m_pixels[size_t(y) * m_width + x] & 0xFFFFFF
                   : 0;
    }
    void move(int32_t x, int32_t y) { m_table.view().sendMessage(MsgMouseMove, 0, packPoint(x, y)); }
    void click(int32_t x, int32_t y) { m_table.view().sendMessage(MsgLButtonDown, 0, packPoint(x, y)); }

    static inline testsupport::DealtTableWindow* s_table = nullptr;
    testsupport::DealtTableWindow& m_table = *s_table;
    std::vector<MjTilePlacement> m_boxes;
    std::vector<uint8_t> m_slots;
    std::vector<uint8_t> m_clicked;
    std::vector<uint32_t> m_pixels;
    uint32_t m_width = 0, m_height = 0;
};

TEST_F(TableViewTest, ThePointWhereATileIsSeenPicksItsSlot)
{
    grab();
    // Both ends of the row, the drawn tile apart from it, and some between.
    for (size_t i : {size_t(0), size_t(1), size_t(4), size_t(7), size_t(12), size_t(13)}) {
        SCOPED_TRACE("slot " + std::to_string(m_slots[i]));
        int32_t x, y;
        centreOf(i, x, y);
        EXPECT_EQ(m_table.view().pickSlot(x, y), m_slots[i]) << "at " << x << "," << y;
    }
    // The drawn tile (the dealer's fourteenth) stands apart, right of the row.
    EXPECT_EQ(m_slots[0], 13);
    // Empty felt: the corners and the gap beside the drawn tile.
    int32_t x13, y13, x12, y12;
    centreOf(0, x13, y13);
    centreOf(1, x12, y12);
    for (auto [x, y] : {std::pair{3, 3}, std::pair{3, 740}, std::pair{973, 740}, std::pair{(x13 + x12) / 2, y13}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        EXPECT_EQ(m_table.view().pickSlot(x, y), CuMJTableLayout::kNoSlot);
        EXPECT_TRUE(near(pixel(x, y), kFelt, 2)) << std::hex << pixel(x, y);
    }
}

TEST_F(TableViewTest, ATileIsPickedUpToItsSeenEdges)
{
    grab();
    // The leaning tile's outline: its top edge is the back's, its foot the face's.
    const size_t i = 6;
    int32_t x, y;
    centreOf(i, x, y);
    const float top = std::min(project(m_boxes[i], {0, kHeight, 0}).y, project(m_boxes[i], {0, kHeight, -kDepth}).y);
    const float foot = std::max(project(m_boxes[i], {0, 0, 0}).y, project(m_boxes[i], {0, 0, -kDepth}).y);
    struct Row {
        const char* name;
        float y;
        uint8_t expected;
    } rows[] = {{"inside the top", top + 3, m_slots[i]},
                {"above the top", top - 3, CuMJTableLayout::kNoSlot},
                {"inside the foot", foot - 3, m_slots[i]},
                {"below the foot", foot + 3, CuMJTableLayout::kNoSlot}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(m_table.view().pickSlot(x, static_cast<int32_t>(std::lround(r.y))), r.expected);
    }
}

TEST_F(TableViewTest, TheTileUnderTheMouseRisesAndDrawsOnce)
{
    grab();
    int32_t x, y;
    centreOf(5, x, y);
    move(x, y);
    EXPECT_EQ(m_table.view().hoverSlot(), m_slots[5]);
    EXPECT_TRUE(m_table.view().needsDrawing());
    grab();
    // The risen tile is still picked where its pick box stays; moving within it draws nothing.
    move(x + 1, y);
    EXPECT_EQ(m_table.view().hoverSlot(), m_slots[5]);
    EXPECT_FALSE(m_table.view().needsDrawing());
    move(3, 3);
    EXPECT_EQ(m_table.view().hoverSlot(), CuMJTableLayout::kNoSlot);
    EXPECT_TRUE(m_table.view().needsDrawing());
}

TEST_F(TableViewTest, ATableDrawnAgainShowsWhatChangedAndNothingElse)
{
    move(3, 3);
    grab();
    const std::vector<uint32_t> still = m_pixels;
    grab();
    EXPECT_EQ(m_pixels, still) << "an unchanged table drawn again";
    int32_t x, y;
    centreOf(5, x, y);
    move(x, y);
    grab();
    EXPECT_NE(m_pixels, still) << "the tile under the mouse rises";
    move(3, 3);
    grab();
    EXPECT_EQ(m_pixels, still) << "and comes back down";
}

TEST_F(TableViewTest, AClickPlaysTheTileUnlessTheTableIsTakenOver)
{
    grab();
    int32_t x, y;
    centreOf(3, x, y);
    click(x, y);
    click(3, 3); // felt: no tile
    ASSERT_EQ(m_clicked.size(), 1u);
    EXPECT_EQ(m_clicked[0], m_slots[3]);

    m_table.picture().setTakeOver(true, false);
    click(x, y);
    EXPECT_EQ(m_clicked.size(), 1u);
    m_table.picture().setTakeOver(false, false);
    click(x, y);
    EXPECT_EQ(m_clicked.size(), 2u);
}

TEST_F(TableViewTest, TheOwnHandShowsIvoryFacesAlongTheBottom)
{
    grab();
    for (size_t i = 0; i < m_boxes.size(); ++i) {
        SCOPED_TRACE("slot " + std::to_string(m_slots[i]));
        // The face is the tile's front (z = -depth); most of it is the ivory ground.
        int ivory = 0, samples = 0;
        float lowest = 0;
        for (float u = 0.15f; u < 0.9f; u += 0.175f)
            for (float v = 0.15f; v < 0.9f; v += 0.175f) {
                const Vec3 at = project(m_boxes[i], {(u - 0.5f) * kWidth, v * kHeight, -kDepth});
                ivory += near(pixel(int32_t(at.x), int32_t(at.y)), kIvory, 24);
                lowest = std::max(lowest, at.y);
                ++samples;
            }
        EXPECT_GE(ivory * 3, samples) << ivory << " of " << samples;
        EXPECT_GT(lowest, 0.75f * float(m_height)); // the bottom quarter of the table
    }
}

}

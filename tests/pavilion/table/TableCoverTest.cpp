// What the start button covers, in the picture the OpenGL device draws under
// Xvfb: it waits between hands while the last hand's discards still lie on
// the table; wherever the player has put the camera, it covers no tile's face.
#include "DealtTableWindow.h"

#include "pavilion/ui/CuMJDialogTable.h"
#include "platform/window/WindowMessages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace platform::window;

namespace {

using DialogTableWindow = testsupport::BasicDealtTableWindow<CuMJDialogTable>;

constexpr uint8_t kHand[14] = {0, 4, 7, 11, 13, 16, 20, 22, 26, 31, 32, 33, 34, 36};
constexpr uint32_t kFelt = CuMJGameTableView::kClearColour & 0xFFFFFF;
// The tiles' faces: the ivory ground the pictures stand on.
constexpr uint32_t kIvory = 0xF6F1E1;

bool near(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

std::vector<uint32_t> grab(DialogTableWindow& table)
{
    std::vector<uint32_t> pixels;
    uint32_t w = 0, h = 0;
    table.view().invalidate();
    EXPECT_TRUE(table.view().render());
    EXPECT_EQ(table.view().device().get()->readBackBuffer(pixels, w, h), platform::gfx::kOk);
    EXPECT_EQ(w, uint32_t(DialogTableWindow::kViewWidth));
    EXPECT_EQ(h, uint32_t(DialogTableWindow::kViewHeight));
    for (uint32_t& p : pixels)
        p &= 0xFFFFFF;
    return pixels;
}

TEST(TableCoverTest, TheStartButtonCoversNoDiscardAndNoHandTile)
{
    DialogTableWindow table;
    ASSERT_TRUE(table.ok()) << table.error();
    table.deal(kHand);
    // The last hand's discards: three rows of the player's own, and the rivals'.
    const uint8_t discards[24] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 21, 22, 23, 24, 25};
    for (uint8_t code : discards)
        ASSERT_TRUE(table.picture().hand().addDiscard(code));
    for (MjRival r : {MjRival::Right, MjRival::Front, MjRival::Left})
        for (int i = 0; i < 20; ++i)
            table.picture().rival(r).playOut(discards[i]);
    // The wall drawn to its end: its sides are ivory too, and say nothing.
    for (int i = 0; i < 200 && table.picture().wall().presentCount() > 0; ++i)
        table.picture().wallTakeOne();
    ASSERT_LT(table.picture().wall().presentCount(), 16); // a few stay at its end
    CuCtrlGameStartDlg& start = table.picture().dialogs().startDialog();

    // The camera where the player left it with the wheel: lowest, as it starts, highest.
    struct Row {
        const char* name;
        int notches; // towards the player lowers the eye
    } rows[] = {{"lowest", -40}, {"as it starts", 0}, {"highest", 40}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        table.view().placeCamera(CuMJGameTableView::kDefaultEye, CuMJGameTableView::kDefaultLookAt);
        const uint16_t delta = uint16_t(int16_t(row.notches > 0 ? kWheelDelta : -kWheelDelta));
        for (int i = 0; i < std::abs(row.notches); ++i)
            table.view().sendMessage(MsgMouseWheel, uintptr_t(delta) << 16, packPoint(400, 300));
        start.setBtnVisible(false, false);
        const std::vector<uint32_t> before = grab(table);
        start.setBtnVisible(true, true);
        grab(table); // the table places the button as it draws
        const std::vector<uint32_t> with = grab(table);
        start.setBtnVisible(false, false);
        ASSERT_EQ(before.size(), with.size());
        // What the button changed, and how much of that was a tile's face
        // before (at the lowest camera the button may touch the tiles' edges).
        size_t drawn = 0, overFaces = 0;
        for (size_t i = 0; i < before.size(); ++i) {
            if (near(before[i], with[i], 8))
                continue;
            ++drawn;
            overFaces += near(before[i], kIvory, 40);
        }
        EXPECT_GT(drawn, 1000u) << "the start button was not drawn";
        EXPECT_LT(overFaces, 20u) << "the start button covers tiles";
    }
}

}

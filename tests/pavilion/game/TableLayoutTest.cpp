// Where the table's tiles lie: the own hand's row and its drawn and hovered
// tiles, the discard rows of the player and of a rival, and the wall.
#include "pavilion/game/CuMJTableLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>

namespace {

std::vector<MjTilePlacement> ofMesh(const std::vector<MjTilePlacement>& all, MjTileMesh mesh)
{
    std::vector<MjTilePlacement> out;
    std::copy_if(all.begin(), all.end(), std::back_inserter(out), [&](const auto& p) { return p.mesh == mesh; });
    return out;
}

TEST(TableLayout, TheOwnRowEndsAtItsAnchorAndTheDrawnTileStandsApart)
{
    CuMJCardsInHand hand;
    const uint8_t tiles[13] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13};
    hand.addToHand(tiles, 13);
    hand.addToHand(30); // drawn, slot 13
    std::vector<MjTilePlacement> placed;
    CuMJTableLayout::layOutOwnHand(hand, 13, false, placed);
    ASSERT_EQ(placed.size(), 14u);
    // The drawn tile first, lifted because the mouse is on it.
    EXPECT_EQ(placed[0].code, 30);
    EXPECT_FLOAT_EQ(placed[0].x, 22.401f);
    EXPECT_FLOAT_EQ(placed[0].y, 0.046f + 0.70710677f);
    EXPECT_FLOAT_EQ(placed[0].z, -29.816f + 0.5f);
    // Then slot 12 at 18.5 and each lower slot one tile width to the left.
    EXPECT_EQ(placed[1].code, 13);
    EXPECT_FLOAT_EQ(placed[1].x, 18.5f);
    EXPECT_FLOAT_EQ(placed[13].x, 18.5f - 12 * 3.286f);
    EXPECT_EQ(placed[13].code, 0);

    // The pick boxes stand where the tiles stand, never lifted.
    std::vector<uint8_t> slots;
    const auto boxes = CuMJTableLayout::handPickBoxes(hand, slots);
    ASSERT_EQ(boxes.size(), 14u);
    EXPECT_EQ(slots[0], 13);
    EXPECT_FLOAT_EQ(boxes[0].y, 0.046f);
    EXPECT_EQ(slots[13], 0);
}

TEST(TableLayout, OwnDiscardsRunInRowsOfNineNineAndTheRest)
{
    CuMJCardsInHand hand;
    uint8_t discards[24];
    for (int i = 0; i < 24; ++i)
        discards[i] = static_cast<uint8_t>(i % 9);
    ASSERT_TRUE(hand.setDiscards(discards, 24));
    std::vector<MjTilePlacement> placed;
    CuMJTableLayout::layOutOwnHand(hand, CuMJTableLayout::kNoSlot, false, placed);
    const auto tiles = ofMesh(placed, MjTileMesh::Discard);
    ASSERT_EQ(tiles.size(), 24u);
    const float row = 1.05f * 2.92f;
    EXPECT_FLOAT_EQ(tiles[8].x, -8.516f + 8 * 2.128f);
    EXPECT_FLOAT_EQ(tiles[9].x, -8.516f); // the 10th starts the second row
    EXPECT_FLOAT_EQ(tiles[9].z, -14.615f + row);
    EXPECT_FLOAT_EQ(tiles[18].x, -8.516f + 3 * 2.128f); // the 19th: three widths in
    EXPECT_FLOAT_EQ(tiles[18].z, -14.615f + 2 * row);
    EXPECT_EQ(std::count_if(tiles.begin(), tiles.end(), [&](const auto& t) { return t.z > -14.615f + 1.5f * row; }), 6);
    // The newest one left out on a blink frame.
    placed.clear();
    CuMJTableLayout::layOutOwnHand(hand, CuMJTableLayout::kNoSlot, true, placed);
    EXPECT_EQ(ofMesh(placed, MjTileMesh::Discard).size(), 23u);
}

TEST(TableLayout, TheOppositeRivalsDiscardRowsComeTowardsTheCentre)
{
    CuMJCardsInRival front(2);
    for (int i = 0; i < 20; ++i)
        front.appendDiscard(static_cast<uint8_t>(i % 9));
    std::vector<MjTilePlacement> placed;
    CuMJTableLayout::layOutRival(front, false, placed);
    const auto tiles = ofMesh(placed, MjTileMesh::FaceDown);
    ASSERT_EQ(tiles.size(), 20u);
    EXPECT_FLOAT_EQ(tiles[1].x, 8.431f - 2.047f); // along the row, leftwards seen from us
    EXPECT_FLOAT_EQ(tiles[9].x, 8.431f);
    EXPECT_FLOAT_EQ(tiles[9].z, 11.687f - 2.809f);
    EXPECT_FLOAT_EQ(tiles[18].x, 8.431f - 6.141f);
    EXPECT_FLOAT_EQ(tiles[18].z, 11.687f - 2 * 2.809f);
    EXPECT_FLOAT_EQ(tiles[0].rotationX, std::numbers::pi_v<float>); // face up
}

TEST(TableLayout, TheWallShowsItsPresentPlacesAndTheIndicatorFaceUp)
{
    CuMJCardsOnTable wall;
    wall.setDealerSide(2);
    wall.setDice(7, 5);
    wall.setWildcard(5, 2);
    wall.format();
    std::vector<MjTilePlacement> placed;
    CuMJTableLayout::layOutWall(wall, placed);
    ASSERT_EQ(placed.size(), 136u - 53u);
    const auto indicator = std::find_if(placed.begin(), placed.end(), [](const auto& p) { return p.code == 5; });
    ASSERT_NE(indicator, placed.end());
    EXPECT_FLOAT_EQ(indicator->rotationX, std::numbers::pi_v<float>);
    EXPECT_EQ(std::count_if(placed.begin(), placed.end(), [](const auto& p) { return p.rotationX != 0; }), 1);
}

}

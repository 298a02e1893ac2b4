#include "pavilion/game/CuMJTableLayout.h"

#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr uint8_t kNone = CuMJCardsInHand::kNone;

// Sizes of the standing tile (own hand), the rivals' tile and the lying ones.
constexpr float kHandWidth = 3.286f, kHandHeight = 4.508f, kHandDepth = 2.34f;
constexpr float kRivalWidth = 2.292f, kRivalHeight = 3.143f, kRivalDepth = 1.63f;
constexpr float kFaceDownWidth = 2.047f, kFaceDownHeight = 2.809f;
constexpr float kDiscardWidth = 2.128f, kDiscardHeight = 2.92f;

// The own hand leans back by this much; a hovered tile rises along its face.
constexpr float kLean = kPi / 8;
constexpr float kLiftY = 0.70710677f, kLiftZ = 0.5f;

struct Anchor {
    float x, y, z;
};
constexpr Anchor kOwnHand{18.5f, -0.046f, -29.816f};
constexpr Anchor kOwnDrawn{22.401f, 0.046f, -29.816f};
constexpr Anchor kOwnSets{-22.676f, 0.0f, -25.308f};
constexpr Anchor kOwnDiscards{-8.516f, 0.758f, -14.615f};

struct RivalSeat {
    float angleY;
    Anchor hand, drawn, sets, discards;
    float faceDownY, faceUpY; // the sets' turn about the vertical axis
};
// By position: 1 right, 2 opposite, 3 left.
constexpr RivalSeat kRivals[3] = {
    {-kPi / 2, {25.03f, 0, 13.309f}, {25.03f, 0, 16.509f}, {26.664f, 0, -19.239f}, {16.204f, 0.758f, -9.643f},
     kPi / 2, -kPi / 2},
    {kPi, {-14.452f, 0, 24.31f}, {-17.652f, 0, 24.31f}, {18.096f, 0, 22.800001f}, {8.431f, 0.758f, 11.687f}, kPi,
     kPi},
    {kPi / 2, {-24.937f, 0, -16.193f}, {-24.937f, 0, -19.393f}, {-26.571f, 0, 16.355f}, {-16.31f, 0.758f, 6.997f},
     -kPi / 2, kPi / 2},
};

// A step along a rival's row, by position.
void along(uint8_t position, float distance, float& x, float& z)
{
    if (position == 1)
        z += distance;
    else if (position == 2)
        x -= distance;
    else
        z -= distance;
}

// The sets' entries in drawing order: the four sets, then the two laid open last.
constexpr int kMeldOrder[14] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 16, 17};


// The standing tiles: the drawn one at its own place, then the row from the
// highest held slot leftwards. slots (when given) gets each tile's hand slot.
void standingRow(const CuMJCardsInHand& hand, uint8_t hover, std::vector<MjTilePlacement>& out,
                 std::vector<uint8_t>* slots)
{
    const auto& cards = hand.cards();
    auto standing = [&](int slot, Anchor at) {
        const float lift = hover == slot ? 1.0f : 0.0f;
        out.push_back({MjTileMesh::Hand, cards[slot], at.x, at.y + lift * kLiftY, at.z + lift * kLiftZ, kLean, 0});
        if (slots)
            slots->push_back(static_cast<uint8_t>(slot));
    };
    int start = CuMJCardsInHand::kSlots - 1;
    const uint8_t drawn = hand.drawnIndex();
    if (drawn < CuMJCardsInHand::kSlots && cards[drawn] != kNone) {
        standing(drawn, kOwnDrawn);
        start = drawn - 1;
    }
    float x = kOwnHand.x;
    for (int slot = start; slot >= 0; --slot) {
        if (cards[slot] == kNone)
            continue;
        standing(slot, {x, kOwnHand.y, kOwnHand.z});
        x -= kHandWidth;
    }
}

}

void CuMJTableLayout::layOutOwnHand(const CuMJCardsInHand& hand, uint8_t hover, bool blinkHidden,
                                    std::vector<MjTilePlacement>& out)
{
    // The tile being played, waiting for the server, at the table's centre.
    if (hand.pendingDiscard() != kNone)
        out.push_back({MjTileMesh::Discard, hand.pendingDiscard(), 0, 0, 0, 0, 0});

    standingRow(hand, hover, out, nullptr);

    // Sets lie face up before the hand; a concealed kong's three face down.
    const auto& melds = hand.melds();
    float x = kOwnSets.x;
    for (int e : kMeldOrder) {
        if (melds[e] == kNone)
            continue;
        if (melds[e] == CuMJCardsInHand::kFaceDown)
            out.push_back({MjTileMesh::Hand, melds[e], x, kOwnSets.y + kHandDepth, kOwnSets.z, -kPi / 2, 0});
        else
            out.push_back({MjTileMesh::Hand, melds[e], x, kOwnSets.y, kOwnSets.z - kHandHeight, kPi / 2, 0});
        x += kHandWidth;
    }
    // A kong's fourth tile on top of its set's middle tile.
    for (int k = 0; k < 4; ++k) {
        const uint8_t kong = melds[CuMJCardsInHand::kKongTile + k];
        if (kong != kNone)
            out.push_back({MjTileMesh::Hand, kong, kOwnSets.x + kHandWidth + 3 * kHandWidth * k,
                           kOwnSets.y + kHandDepth, kOwnSets.z - kHandHeight, kPi / 2, 0});
    }

    // Discards in rows of 9, 9 and the rest, the third row three tiles in.
    const auto& discards = hand.discards();
    const int n = hand.discardCount() - (blinkHidden ? 1 : 0);
    x = kOwnDiscards.x;
    float z = kOwnDiscards.z;
    for (int s = 0; s < n; ++s) {
        if (discards[s] != kNone) {
            out.push_back({MjTileMesh::Discard, discards[s], x, kOwnDiscards.y, z, 0, 0});
            x += kDiscardWidth;
        }
        if (s == 8 || s == 17) {
            z += 1.05f * kDiscardHeight;
            x = kOwnDiscards.x + (s == 17 ? 3 * kDiscardWidth : 0);
        }
    }
}

void CuMJTableLayout::layOutRival(const CuMJCardsInRival& rival, bool blinkHidden, std::vector<MjTilePlacement>& out)
{
    const uint8_t position = rival.position();
    if (position < 1 || position > 3)
        return;
    const RivalSeat& seat = kRivals[position - 1];
    if (rival.hasDrawn())
        out.push_back({MjTileMesh::Rival, CuMJCardsInRival::kBack, seat.drawn.x, seat.drawn.y, seat.drawn.z, 0,
                       seat.angleY});
    // The standing backs run against the sets' direction.
    float x = seat.hand.x, z = seat.hand.z;
    for (int i = 0; i < rival.standingCount(); ++i) {
        out.push_back({MjTileMesh::Rival, CuMJCardsInRival::kBack, x, seat.hand.y, z, 0, seat.angleY});
        along(position, -kRivalWidth, x, z);
    }

    const auto& melds = rival.melds();
    x = seat.sets.x, z = seat.sets.z;
    for (int e : kMeldOrder) {
        if (melds[e] == kNone)
            continue;
        if (melds[e] == CuMJCardsInHand::kFaceDown)
            out.push_back({MjTileMesh::Rival, melds[e], x, seat.sets.y + kRivalDepth, z, -kPi / 2, seat.faceDownY});
        else
            out.push_back({MjTileMesh::Rival, melds[e], x, seat.sets.y, position == 2 ? z + kRivalHeight : z, kPi / 2,
                           seat.faceUpY});
        along(position, kRivalWidth, x, z);
    }
    x = seat.sets.x, z = seat.sets.z + (position == 2 ? kRivalHeight : 0);
    along(position, kRivalWidth, x, z);
    for (int k = 0; k < 4; ++k) {
        const uint8_t kong = melds[CuMJCardsInHand::kKongTile + k];
        if (kong != kNone)
            out.push_back({MjTileMesh::Rival, kong, x, seat.sets.y + kRivalDepth, z, kPi / 2, seat.faceUpY});
        along(position, 3 * kRivalWidth, x, z);
    }

    // Discards lie face up in rows of 9, 9 and the rest, each row nearer the centre.
    const auto& discards = rival.discards();
    const int n = rival.discardCount() - (blinkHidden ? 1 : 0);
    x = seat.discards.x, z = seat.discards.z;
    float across = 0;
    for (int s = 0; s < n; ++s) {
        if (discards[s] != kNone) {
            out.push_back({MjTileMesh::FaceDown, discards[s], x, seat.discards.y, z, kPi, seat.angleY});
            along(position, kFaceDownWidth, x, z);
        }
        if (s == 8 || s == 17) {
            across += kFaceDownHeight;
            x = seat.discards.x, z = seat.discards.z;
            if (s == 17)
                along(position, 3 * kFaceDownWidth, x, z);
            if (position == 1)
                x -= across;
            else if (position == 2)
                z -= across;
            else
                x += across;
        }
    }
}

void CuMJTableLayout::layOutWall(const CuMJCardsOnTable& wall, std::vector<MjTilePlacement>& out)
{
    for (int place = 0; place < CuMJCardsOnTable::kPlaces; ++place) {
        if (!wall.present(place))
            continue;
        const CuMJCardsOnTable::Placement p = wall.placement(place);
        out.push_back({MjTileMesh::FaceDown, p.faceUp ? wall.wildcard() : CuMJCardsInRival::kBack, p.x, p.y, p.z,
                       p.faceUp ? kPi : 0, p.rotationY});
    }
}

std::vector<MjTilePlacement> CuMJTableLayout::layOut(const CuMJTablePicture& picture, uint8_t hoverSlot,
                                                     uint32_t blinkFrame)
{
    std::vector<MjTilePlacement> out;
    layOut(picture, hoverSlot, blinkFrame, out);
    return out;
}

void CuMJTableLayout::layOut(const CuMJTablePicture& picture, uint8_t hoverSlot, uint32_t blinkFrame,
                             std::vector<MjTilePlacement>& out)
{
    out.clear();
    out.reserve(220);
    const uint8_t last = picture.lastDiscarder();
    // The newest discard blinks: own for a few frames, a rival's for about 200.
    const bool ownBlink = last == 0 && (blinkFrame % 10 == 9 || blinkFrame % 10 == 0) && blinkFrame > 0
                          && blinkFrame <= 21;
    const bool rivalBlink = blinkFrame <= 201 && blinkFrame % 8 >= 6;
    for (MjRival r : {MjRival::Front, MjRival::Right, MjRival::Left})
        layOutRival(picture.rival(r), last == static_cast<uint8_t>(r) && rivalBlink, out);
    layOutOwnHand(picture.hand(), hoverSlot, ownBlink, out);
    layOutWall(picture.wall(), out);
}

std::vector<MjTilePlacement> CuMJTableLayout::handPickBoxes(const CuMJCardsInHand& hand, std::vector<uint8_t>& slots)
{
    std::vector<MjTilePlacement> boxes;
    slots.clear();
    standingRow(hand, kNoSlot, boxes, &slots);
    return boxes;
}

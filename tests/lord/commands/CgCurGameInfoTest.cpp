/*
 * Checks the 504-byte-per-seat game image that CgCurGameInfo builds from a LordGameState, and its
 * trip through a byte stream. One helper plays a fixed opening, and the tests encode that state,
 * then read fields at literal offsets, send it over the wire, corrupt single fields, or cut the
 * stream short. Decoding must either accept the whole image or leave the receiving state as it
 * was.
 */
#include "lord/commands/CgCurGameInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

using lord::CCard;
using lord::LordGameState;
using lord::LordPhase;
using NzFoundation::CzByteStream;

namespace {

// The seed is fixed, so each call gives the same deal. Bidding 3 ends the auction at once and
// makes 11 the landlord with 17 + 3 cards; playing one leaves 19 in hand.
LordGameState playingState()
{
    LordGameState s;
    std::mt19937 rng(3);
    s.deal({11, 22, 33}, LordGameState::shuffledDeck(rng), 0, 5);
    s.bid(11, 3);
    s.seats[2].entrusted = 1;
    lord::CardList lowest;
    lowest.add(s.seats[0].hand[0]);
    s.play(11, lowest);
    return s;
}

uint32_t u32At(const std::array<uint8_t, CgCurGameInfo::kImageSize>& image, size_t at)
{
    uint32_t v;
    std::memcpy(&v, image.data() + at, 4); // the test machine is little-endian
    return v;
}

void putU32(std::array<uint8_t, CgCurGameInfo::kImageSize>& image, size_t at, uint32_t v)
{
    std::memcpy(image.data() + at, &v, 4);
}

}

TEST(CgCurGameInfo, ImageFieldsSitAtTheirOffsets)
{
    const LordGameState s = playingState();
    const auto image = CgCurGameInfo::encodeImage(s);
    EXPECT_EQ(u32At(image, 0), 11u);
    EXPECT_EQ(u32At(image, 4), s.seats[0].hand[0].value);
    EXPECT_EQ(u32At(image, 8), s.seats[0].hand[0].suit);
    // The count follows 60 card slots of 8 bytes, value then suit, after the 4-byte user id: 4 +
    // 480 = 484.
    EXPECT_EQ(u32At(image, 484), 19u);
    EXPECT_EQ(u32At(image, 496), 3u);
    EXPECT_EQ(image[504 * 2 + 501], 1u); // seat 2 entrusted
    EXPECT_EQ(u32At(image, 504), 22u);
    // The table fields start after three seat blocks, 3 * 504 = 1512.
    EXPECT_EQ(u32At(image, 1512), 5u);
    EXPECT_EQ(u32At(image, 1516), 11u);
    EXPECT_EQ(u32At(image, 1520), s.bottomCards[0].value);
    EXPECT_EQ(u32At(image, 2024), 1u);
    EXPECT_EQ(u32At(image, 2036), 11u);
    EXPECT_EQ(u32At(image, 2052), 22u);
    EXPECT_EQ(u32At(image, 2056), s.deck[0].value);
    EXPECT_EQ(u32At(image, 2488), 3u);
    EXPECT_EQ(u32At(image, 2492), 3u);
}

TEST(CgCurGameInfo, RoundTripsThroughTheWire)
{
    CgCurGameInfo info;
    info.state = playingState();
    CzByteStream s;
    info.serialize(s);
    EXPECT_EQ(s.size(), 1u + 2 + 2 + CgCurGameInfo::kImageSize); // marker, length, two ids, image

    CgCurGameInfo back;
    ASSERT_TRUE(back.deserialize(s));
    EXPECT_EQ(back.state.phase, LordPhase::Playing);
    EXPECT_EQ(back.state.seats[1].hand.count(), 17u);
    EXPECT_EQ(back.state.seats[2].entrusted, 1u);
    EXPECT_EQ(CgCurGameInfo::encodeImage(back.state), CgCurGameInfo::encodeImage(info.state));
}

TEST(CgCurGameInfo, HostileImagesAreRefused)
{
    const auto good = CgCurGameInfo::encodeImage(playingState());
    struct Row {
        const char* name;
        size_t at;
        uint32_t value;
    };
    // Each row overwrites one 32-bit field of a valid image. 21 fits the 60 slots but is still
    // refused as a hand count, and offset 1524 is the suit of the first bottom card.
    const Row rows[] = {
        {"hand count over the hand", 504 + 484, 21},
        {"hand count over the capacity", 484, 61},
        {"hand count huge", 484, 0xFFFFFFFF},
        {"play count over a play", 2024, 40},
        {"counted card no card", 4, 99},
        {"bottom card no card", 1524, 0},
        {"bid 4", 496, 4},
        {"phase 0", 2492, 0},
        {"phase 4", 2492, 4},
        {"highest bid 9", 2488, 9},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto image = good;
        putU32(image, r.at, r.value);
        LordGameState s;
        // A sentinel that would be lost if decoding wrote to the state before finishing its
        // checks.
        s.winnerId = 1234;
        EXPECT_FALSE(CgCurGameInfo::decodeImage(image.data(), s));
        EXPECT_EQ(s.winnerId, 1234u); // nothing copied
    }
    LordGameState s;
    EXPECT_TRUE(CgCurGameInfo::decodeImage(good.data(), s));
}

TEST(CgCurGameInfo, TruncatedSnapshotFails)
{
    CgCurGameInfo info;
    info.state = playingState();
    CzByteStream full;
    info.serialize(full);
    // Keep the declared length but drop the last hundred bytes.
    CzByteStream cut;
    cut.writeBytes(full.data(), full.size() - 100);
    CgCurGameInfo back;
    EXPECT_FALSE(back.deserialize(cut));
    EXPECT_EQ(back.state.phase, LordPhase::Idle);
}

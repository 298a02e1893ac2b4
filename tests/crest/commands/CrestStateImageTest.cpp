/*
 * Fixes the binary layout of a game state image and the checks made when one is read back.
 * sample() builds a state, image() writes it to bytes, and the tests either look at known offsets,
 * spoil some bytes before readImage(), or send the state through CgCurGameInfo. A reader must
 * accept or refuse an image as a whole, so a refused one may not change the target state.
 */
#include "crest/commands/CrestCommands.h"
#include "crest/commands/CrestStateImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

using namespace crest;
using NzFoundation::CzByteStream;
using Bytes = std::vector<uint8_t>;

namespace {

CrestGameState sample()
{
    CrestGameState s;
    // Seats come first because setSeats clears per-seat results such as the place. Its fourth
    // argument is the reserved word that the layout test finds at offset 804.
    s.setSeats(1001, 1002, 1003, 5);
    s.seats[0].hand.add(14, 1);
    s.seats[0].hand.add(17, 1);
    s.seats[1].hand.add(12, 3);
    s.seats[1].passedCall = 1;
    s.seats[2].call = 4;
    s.seats[2].castOffStrength = 2;
    s.seats[2].kickDecided = 1;
    s.seats[2].kicked = 1;
    s.seats[2].entrusted = 1;
    s.seats[0].place = 2;
    s.declarer = 1003;
    s.leader = 1003;
    s.shownCallerPassed = 1003;
    s.lastPlay.add(13, 2);
    s.castOffCards.add(17, 2);
    s.castOffCards.add(16, 1);
    s.lastPlayer = 1002;
    // This id belongs to none of the seats, and the round trip still expects it back, unlike
    // current and declarer, which are refused when not seated.
    s.lastWinner = 999;
    s.current = 1001;
    s.freeLead = 0;
    s.dealCards[5] = CCard(15, 4);
    s.phase = CrestPhase::TrickPlay;
    s.playMark = 1;
    s.subsidy = 1;
    return s;
}

Bytes image(const CrestGameState& s)
{
    CzByteStream out;
    CrestStateImage::write(out, s);
    return Bytes(out.data(), out.data() + out.size());
}

bool readImage(const Bytes& b, CrestGameState& s)
{
    CzByteStream in;
    in.writeBytes(b.data(), b.size());
    return CrestStateImage::read(in, s);
}

void putU32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (8 * i));
}

// Copies in host byte order, which agrees with putU32 on a little-endian machine.
uint32_t getU32(const Bytes& b, size_t at)
{
    uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

}

TEST(CrestStateImage, LayoutOffsets)
{
    // A seat takes 268 bytes, so seats start at 0, 268 and 536 and end at 804. Within a seat the
    // hand starts at 4 and has 30 slots of 8 bytes, which puts its count at 4 + 240 = 244. The 18
    // deal cards run from 1324 to 1324 + 18 * 8 = 1468, where the phase begins.
    Bytes b = image(sample());
    ASSERT_EQ(b.size(), CrestStateImage::kSize);
    EXPECT_EQ(getU32(b, 268), 1002u);           // seat 1 user id
    EXPECT_EQ(getU32(b, 4 + 240), 2u);          // seat 0 hand count
    EXPECT_EQ(getU32(b, 4), 14u);               // seat 0 first card value
    EXPECT_EQ(getU32(b, 8), 1u);                // and suit
    EXPECT_EQ(b[268 + 248], 1);                 // seat 1 passedCall
    EXPECT_EQ(getU32(b, 536 + 252), 4u);        // seat 2 call
    EXPECT_EQ(b[536 + 261], 1);                 // seat 2 kicked
    EXPECT_EQ(getU32(b, 264), 2u);              // seat 0 place
    EXPECT_EQ(getU32(b, 804), 5u);              // reserved word
    EXPECT_EQ(getU32(b, 808), 1003u);           // declarer
    EXPECT_EQ(getU32(b, 820), 13u);             // last play
    EXPECT_EQ(getU32(b, 1064 + 240), 2u);       // cast-off count
    EXPECT_EQ(getU32(b, 1316), 1001u);          // current
    EXPECT_EQ(b[1320], 0);                      // freeLead
    EXPECT_EQ(getU32(b, 1324 + 5 * 8), 15u);    // deal card 5
    EXPECT_EQ(getU32(b, 1468), 3u);             // phase
    EXPECT_EQ(b[1473], 1);                      // subsidy
}

TEST(CrestStateImage, RoundTripThroughTheSnapshotCommand)
{
    CgCurGameInfo info;
    info.m_state = sample();
    CzByteStream s;
    info.serialize(s);
    CgCurGameInfo back;
    ASSERT_TRUE(back.deserialize(s));
    EXPECT_EQ(back.m_state, info.m_state);

    // The target still holds the sample, so a default state only compares equal if the read
    // overwrites all that the sample had set.
    CgCurGameInfo fresh;
    CzByteStream s2;
    fresh.serialize(s2);
    ASSERT_TRUE(back.deserialize(s2));
    EXPECT_EQ(back.m_state, CrestGameState());
}

TEST(CrestStateImage, HostileImagesAreRefused)
{
    // Each row breaks one rule in an otherwise good image. A count of 31 is the first that exceeds
    // the 30 slots, and phases 0 and 4 lie just outside the accepted range.
    struct Row {
        const char* name;
        std::function<void(Bytes&)> spoil;
    } rows[] = {
        {"hand count 31", [](Bytes& b) { putU32(b, 268 + 4 + 240, 31); }},
        {"huge hand count", [](Bytes& b) { putU32(b, 4 + 240, 0xFFFFFFFF); }},
        {"last-play count 31", [](Bytes& b) { putU32(b, 820 + 240, 31); }},
        {"phase 0", [](Bytes& b) { putU32(b, 1468, 0); }},
        {"phase 4", [](Bytes& b) { putU32(b, 1468, 4); }},
        {"place 4", [](Bytes& b) { putU32(b, 536 + 264, 4); }},
        {"current not seated", [](Bytes& b) { putU32(b, 1316, 4242); }},
        {"declarer not seated", [](Bytes& b) { putU32(b, 808, 4242); }},
        {"truncated", [](Bytes& b) { b.resize(1475); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Bytes b = image(sample());
        r.spoil(b);
        CrestGameState s = sample();
        // The image says 1001 here, so the target differs from it and a partly applied read would
        // show up in the comparison.
        s.current = 1002;
        CrestGameState before = s;
        EXPECT_FALSE(readImage(b, s));
        EXPECT_EQ(s, before) << "a refused image leaves the state alone";
    }
}

TEST(CrestStateImage, SlotsPastTheCountAreIgnored)
{
    Bytes b = image(sample());
    // Slot 3 starts at 4 + 3 * 8 = 28, value first and suit four bytes later. The count stays 2,
    // so the read must succeed and leave that slot empty in memory too.
    putU32(b, 4 + 3 * 8, 17); // seat 0, slot 3: beyond the count of 2
    putU32(b, 4 + 3 * 8 + 4, 2);
    CrestGameState s;
    ASSERT_TRUE(readImage(b, s));
    EXPECT_EQ(s.seats[0].hand.count(), 2u);
    EXPECT_EQ(s.seats[0].hand.find(17, 2), -1);
    EXPECT_EQ(s.seats[0].hand[3], CCard::empty());
}

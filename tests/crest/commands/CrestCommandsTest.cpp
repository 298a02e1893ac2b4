/*
 * Pins down the byte form of the crest commands and their handling by the class registry. Filled
 * commands are encoded and compared with hand-written bytes, or hand-written field bytes are
 * wrapped by body() and decoded into a command. In those bytes a card list is a fixed array of six
 * two-byte slots, suit first and then value, with zeros in the unused slots. The failure tests cut
 * or damage such a body and expect decode to return false.
 */
#include "crest/commands/CrestCommands.h"

#include "foundation/core/CzClassRegistry.h"

#include "CommandBytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

using namespace crest;
using NzFoundation::CzByteStream;
using cmdtest::body;
using cmdtest::Bytes;
using cmdtest::concat;
using cmdtest::u32le;
using cmdtest::encode;

namespace {

// Takes cards as {value, suit}, the reverse of the suit-then-value order in the expected bytes.
CardList cards(std::initializer_list<CCard> list)
{
    CardList l;
    for (const CCard& c : list)
        l.add(c);
    return l;
}

}

TEST(CrestCommands, RegisteredUnderTheirNames)
{
    registerCrestCommands();
    // A second registration must do no harm: the lookups below still have to find every name.
    registerCrestCommands();
    const char* names[] = {"CgCrestStart", "CgCrestFirstCall", "CgCrestCall", "CgCrestCastOffCards",
                           "CgCrestGiveUpCastOff", "CgCrestChuai", "CgCrestGiveUpChuai", "CgCrestChuaiBack",
                           "CgCrestGiveUpChuaiBack", "CgCrestGiveUpCall", "CgCrestFirstDiscardID",
                           "CgCrestDiscard", "CgCrestGiveUpDiscard", "CgCrestEntrust", "CgCrestChiBuZhu",
                           "CgCurGameInfo"};
    auto& registry = NzFoundation::CzClassRegistry::instance();
    for (const char* name : names) {
        SCOPED_TRACE(name);
        uint32_t id = NzFoundation::classNameCrc(name);
        // The registry is keyed by the CRC of the class name, and the instance goes back under the
        // id it was taken with. The null check is an ASSERT because the next lines dereference the
        // pointer.
        NzFoundation::CzObject* obj = registry.takeInstance(id);
        ASSERT_NE(obj, nullptr);
        EXPECT_STREQ(obj->getClassName(), name);
        EXPECT_STREQ(obj->getBaseClassName(), "CzCommand");
        registry.giveBack(id, obj);
    }
}

TEST(CrestCommands, ByteExactLayouts)
{
    CgCrestDiscard discard;
    discard.m_userId = 0x01020304;
    discard.m_cards = cards({{14, 1}});
    CgCrestCastOffCards castOff;
    castOff.m_userId = 5;
    castOff.m_cards = cards({{17, 1}, {16, 1}, {15, 3}, {15, 4}});
    CgCrestCall call;
    call.m_userId = 300;
    call.m_call = 4;
    CgCrestCall shown;
    shown.m_userId = 7;
    shown.m_call = 2;
    // A shown call carries the caller's hand after the call value, while the plain call above,
    // whose hand is empty, ends after its eight bytes.
    shown.m_shownHand = cards({{17, 1}, {13, 3}});
    CgCrestEntrust entrust;
    entrust.m_userId = 9;
    entrust.m_entrust = 1;
    CgCrestChuai chuai;
    chuai.m_userId = 0xAABBCCDD;
    CgCrestStart start;
    // These ids are varints, not fixed words: 200 needs more than seven bits and goes out as 0xC8
    // 0x01, while 1 and 3 take one byte each. The hands follow as 3 * 12 = 36 bytes, of which the
    // single card uses two, leaving 34 zeros.
    start.m_userIds = {1, 200, 3};
    start.m_hands[0] = cards({{3, 2}});

    struct Row {
        const char* name;
        NzMessaging::CzCommand* cmd;
        Bytes fields;
    } rows[] = {
        {"discard of one card", &discard, concat({u32le(0x01020304), {1, 14}, Bytes(10, 0)})},
        {"cast-off of jokers and twos", &castOff, concat({u32le(5), {1, 17, 1, 16, 3, 15, 4, 15, 0, 0, 0, 0}})},
        {"call", &call, concat({u32le(300), u32le(4)})},
        {"shown call with the caller's hand", &shown, concat({u32le(7), u32le(2), {1, 17, 3, 13}, Bytes(8, 0)})},
        {"entrust", &entrust, concat({u32le(9), {1}})},
        {"user id only", &chuai, u32le(0xAABBCCDD)},
        {"start", &start, concat({{1, 0xC8, 0x01, 3}, {2, 3}, Bytes(34, 0)})},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(encode(*r.cmd), body(r.fields));
    }
}

TEST(CrestCommands, RoundTrips)
{
    CgCrestStart start;
    start.m_userIds = {11, 22, 33};
    // Six cards fill the hand's slots completely; the third hand below is the opposite case and
    // must come back empty.
    start.m_hands[0] = cards({{3, 1}, {17, 1}, {16, 1}, {15, 2}, {14, 1}, {12, 4}});
    start.m_hands[1] = cards({{13, 2}});
    start.m_hands[2] = cards({});
    start.requestId = 7;
    CgCrestStart back;
    ASSERT_TRUE(cmdtest::decode(encode(start), back));
    EXPECT_EQ(back.m_userIds, start.m_userIds);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(back.m_hands[i], start.m_hands[i]);
    EXPECT_EQ(back.requestId, 7u);

    CgCrestDiscard discard;
    discard.m_userId = 77;
    discard.m_cards = cards({{15, 1}, {15, 3}});
    CgCrestDiscard discardBack;
    ASSERT_TRUE(cmdtest::decode(encode(discard), discardBack));
    EXPECT_EQ(discardBack.m_userId, 77u);
    EXPECT_EQ(discardBack.m_cards, discard.m_cards);
}

TEST(CrestCommands, EmptyPairsAreSkippedWhereverTheyStand)
{
    CgCrestStart start;
    Bytes fields{1, 2, 3};
    // The two cards stand in slots 1 and 5 with zero pairs around them, so a reader that stopped
    // at the first empty slot would lose them.
    Bytes hand{0, 0, 2, 13, 0, 0, 0, 0, 0, 0, 1, 12};
    for (int i = 0; i < 3; ++i)
        fields.insert(fields.end(), hand.begin(), hand.end());
    ASSERT_TRUE(cmdtest::decode(body(fields), start));
    EXPECT_EQ(start.m_hands[2], cards({{13, 2}, {12, 1}}));
}

TEST(CrestCommands, ShortBodiesFail)
{
    // The start row is one byte short: three one-byte ids and 36 hand bytes make 39, and it gets
    // 38.
    struct Row {
        const char* name;
        std::function<std::unique_ptr<NzMessaging::CzCommand>()> make;
        Bytes fields;
    } rows[] = {
        {"user id cut", [] { return std::make_unique<CgCrestChuai>(); }, {1, 2, 3}},
        {"call value missing", [] { return std::make_unique<CgCrestCall>(); }, u32le(5)},
        {"entrust flag missing", [] { return std::make_unique<CgCrestEntrust>(); }, u32le(5)},
        {"discard array cut", [] { return std::make_unique<CgCrestDiscard>(); }, concat({u32le(5), {1, 14, 0}})},
        {"start hands cut", [] { return std::make_unique<CgCrestStart>(); }, Bytes(38, 0)},
        {"snapshot cut", [] { return std::make_unique<CgCurGameInfo>(); }, Bytes(100, 0)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto cmd = r.make();
        EXPECT_FALSE(cmdtest::decode(body(r.fields), *cmd));
    }
}

TEST(CrestCommands, BadMarkerAndOverlongLengthFail)
{
    CgCrestChuai chuai;
    Bytes good = body(u32le(5));
    Bytes badMarker = good;
    badMarker[0] = 0xDF;
    EXPECT_FALSE(cmdtest::decode(badMarker, chuai));
    Bytes overlong = good;
    // Byte 1 holds the length; 40 promises more than a command with one four-byte field contains.
    overlong[1] = 40;
    EXPECT_FALSE(cmdtest::decode(overlong, chuai));
}

TEST(CrestCommands, TrailingFieldsAreSkipped)
{
    CgCrestCall call;
    // Three extra bytes are too few for a twelve-byte shown hand, yet the call must still decode.
    // The read position has to move to the end of the body, past the unread bytes, or the next
    // command would start in the wrong place.
    Bytes b = body(concat({u32le(8), u32le(2), {9, 9, 9}}));
    b.push_back(0x55); // the next command's first byte
    uint32_t pos = 0;
    ASSERT_TRUE(cmdtest::decode(b, call, &pos));
    EXPECT_EQ(call.m_userId, 8u);
    EXPECT_EQ(call.m_call, 2u);
    EXPECT_EQ(pos, b.size() - 1);
}

TEST(CrestCommands, AShownCallsHandReadsBackAndAPlainCallShowsNone)
{
    CgCrestCall call;
    ASSERT_TRUE(cmdtest::decode(body(concat({u32le(7), u32le(4), {2, 14, 1, 17}, Bytes(8, 0)})), call));
    EXPECT_EQ(call.m_call, 4u);
    EXPECT_EQ(call.m_shownHand, cards({{14, 2}, {17, 1}}));
    // Decoding into the same object shows that a body without a hand clears the hand left by the
    // previous decode.
    ASSERT_TRUE(cmdtest::decode(body(concat({u32le(7), u32le(1)})), call));
    EXPECT_TRUE(call.m_shownHand.empty());
}

TEST(CrestCommands, PooledInstancesStartFromDefaults)
{
    CgCrestDiscard d;
    d.m_userId = 4;
    d.m_cards = cards({{12, 1}});
    d.reset();
    EXPECT_EQ(d.m_userId, 0u);
    EXPECT_TRUE(d.m_cards.empty());
}

#include "crest/commands/CrestCommands.h"

#include "foundation/core/CzClassRegistry.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

using namespace crest;
using NzFoundation::CzByteStream;
using Bytes = std::vector<uint8_t>;

namespace {

CardList cards(std::initializer_list<CCard> list)
{
    CardList l;
    for (const CCard& c : list)
        l.add(c);
    return l;
}

Bytes encode(NzMessaging::CzCommand& cmd)
{
    CzByteStream s;
    cmd.serialize(s);
    return Bytes(s.data(), s.data() + s.size());
}

// A command body around the given game-field bytes: marker, length, request 0, source 0.
Bytes body(const Bytes& fields)
{
    Bytes b{0xDE, static_cast<uint8_t>(fields.size() + 2), 0, 0};
    b.insert(b.end(), fields.begin(), fields.end());
    return b;
}

bool decode(NzMessaging::CzCommand& cmd, const Bytes& bytes, uint32_t* readPos = nullptr)
{
    CzByteStream s;
    s.writeBytes(bytes.data(), bytes.size());
    bool ok = cmd.deserialize(s);
    if (readPos)
        *readPos = s.readPos();
    return ok;
}

Bytes u32(uint32_t v)
{
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

}

TEST(CrestCommands, RegisteredUnderTheirNames)
{
    registerCrestCommands();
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
    CgCrestEntrust entrust;
    entrust.m_userId = 9;
    entrust.m_entrust = 1;
    CgCrestChuai chuai;
    chuai.m_userId = 0xAABBCCDD;
    CgCrestStart start;
    start.m_userIds = {1, 200, 3};
    start.m_hands[0] = cards({{3, 2}});

    struct Row {
        const char* name;
        NzMessaging::CzCommand* cmd;
        Bytes fields;
    } rows[] = {
        {"discard of one card", &discard, cat({u32(0x01020304), {1, 14}, Bytes(10, 0)})},
        {"cast-off of jokers and twos", &castOff, cat({u32(5), {1, 17, 1, 16, 3, 15, 4, 15, 0, 0, 0, 0}})},
        {"call", &call, cat({u32(300), u32(4)})},
        {"entrust", &entrust, cat({u32(9), {1}})},
        {"user id only", &chuai, u32(0xAABBCCDD)},
        {"start", &start, cat({{1, 0xC8, 0x01, 3}, {2, 3}, Bytes(34, 0)})},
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
    start.m_hands[0] = cards({{3, 1}, {17, 1}, {16, 1}, {15, 2}, {14, 1}, {12, 4}});
    start.m_hands[1] = cards({{13, 2}});
    start.m_hands[2] = cards({});
    start.requestId = 7;
    CgCrestStart back;
    ASSERT_TRUE(decode(back, encode(start)));
    EXPECT_EQ(back.m_userIds, start.m_userIds);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(back.m_hands[i], start.m_hands[i]);
    EXPECT_EQ(back.requestId, 7u);

    CgCrestDiscard discard;
    discard.m_userId = 77;
    discard.m_cards = cards({{15, 1}, {15, 3}});
    CgCrestDiscard discardBack;
    ASSERT_TRUE(decode(discardBack, encode(discard)));
    EXPECT_EQ(discardBack.m_userId, 77u);
    EXPECT_EQ(discardBack.m_cards, discard.m_cards);
}

TEST(CrestCommands, EmptyPairsAreSkippedWhereverTheyStand)
{
    CgCrestStart start;
    Bytes fields{1, 2, 3};
    Bytes hand{0, 0, 2, 13, 0, 0, 0, 0, 0, 0, 1, 12};
    for (int i = 0; i < 3; ++i)
        fields.insert(fields.end(), hand.begin(), hand.end());
    ASSERT_TRUE(decode(start, body(fields)));
    EXPECT_EQ(start.m_hands[2], cards({{13, 2}, {12, 1}}));
}

TEST(CrestCommands, ShortBodiesFail)
{
    struct Row {
        const char* name;
        std::function<std::unique_ptr<NzMessaging::CzCommand>()> make;
        Bytes fields;
    } rows[] = {
        {"user id cut", [] { return std::make_unique<CgCrestChuai>(); }, {1, 2, 3}},
        {"call value missing", [] { return std::make_unique<CgCrestCall>(); }, u32(5)},
        {"entrust flag missing", [] { return std::make_unique<CgCrestEntrust>(); }, u32(5)},
        {"discard array cut", [] { return std::make_unique<CgCrestDiscard>(); }, cat({u32(5), {1, 14, 0}})},
        {"start hands cut", [] { return std::make_unique<CgCrestStart>(); }, Bytes(38, 0)},
        {"snapshot cut", [] { return std::make_unique<CgCurGameInfo>(); }, Bytes(100, 0)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto cmd = r.make();
        EXPECT_FALSE(decode(*cmd, body(r.fields)));
    }
}

TEST(CrestCommands, BadMarkerAndOverlongLengthFail)
{
    CgCrestChuai chuai;
    Bytes good = body(u32(5));
    Bytes badMarker = good;
    badMarker[0] = 0xDF;
    EXPECT_FALSE(decode(chuai, badMarker));
    Bytes overlong = good;
    overlong[1] = 40;
    EXPECT_FALSE(decode(chuai, overlong));
}

TEST(CrestCommands, TrailingFieldsAreSkipped)
{
    CgCrestCall call;
    Bytes b = body(cat({u32(8), u32(2), {9, 9, 9}}));
    b.push_back(0x55); // the next command's first byte
    uint32_t pos = 0;
    ASSERT_TRUE(decode(call, b, &pos));
    EXPECT_EQ(call.m_userId, 8u);
    EXPECT_EQ(call.m_call, 2u);
    EXPECT_EQ(pos, b.size() - 1);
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

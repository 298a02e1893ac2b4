/*
 * The dice commands are checked against their wire bytes: some tests compare encodings with
 * hand-written bytes, others decode what was encoded and compare values, and the rest hand in
 * damaged bodies that decoding has to refuse. The state tests share sample(), so the bytes they
 * expect depend on its values. A body is five header bytes, then the fields; for a state these are
 * two fixed 64-byte player images and a variable-length tail.
 */
#include "dice/commands/DiceCommands.h"

#include "foundation/core/CzClassRegistry.h"

#include "CommandBytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

using namespace dice;
using NzFoundation::CzByteStream;
using cmdtest::body;
using cmdtest::Bytes;
using cmdtest::encode;

namespace {

// StateLayout spells out these values as bytes. User id 300 is 0x2C 1 0 0 as a fixed word in the
// player image, but 0xAC 0x02 in the tail, which puts seven bits in each byte, low ones first.
CDiceAL sample()
{
    CDiceAL s;
    s.players[0].userId = 300;
    s.players[1].userId = 5;
    const uint8_t faces[2][5] = {{1, 2, 3, 4, 5}, {6, 6, 1, 2, 2}};
    for (int p = 0; p < 2; ++p)
        for (int i = 0; i < 5; ++i)
            s.players[p].dice[i].face = faces[p][i];
    s.players[0].bidCount = 4;
    s.players[0].bidFace = 6;
    s.players[0].turnState = kTurnWaiting;
    s.players[1].turnState = kTurnToAct;
    s.players[1].flag = 1;
    s.flaggedBids = 1;
    s.reserved = 2;
    s.bidsMade = 1;
    s.winnerId = 0;
    s.onesCalled = 0;
    s.lastBidder = 300;
    s.nextActor = 5;
    // Needs more than 32 bits: the tail carries it as high half 1, then low half 5.
    s.baseStake = 0x1'0000'0005ull;
    s.weightTotal = 4;
    return s;
}

}

TEST(DiceCommands, RegisteredUnderTheirNames)
{
    registerDiceCommands();
    // The second call has to be harmless: the lookups below must still find each class.
    registerDiceCommands();
    auto& registry = NzFoundation::CzClassRegistry::instance();
    for (const char* name :
         {"CgDiceStart", "CgDiceBaseMoney", "CgDiceGuess", "CgDiceOpen", "CgCurGameInfo", "CgGameEntrust"}) {
        SCOPED_TRACE(name);
        uint32_t id = NzFoundation::classNameCrc(name);
        NzFoundation::CzObject* obj = registry.takeInstance(id);
        ASSERT_NE(obj, nullptr);
        EXPECT_STREQ(obj->getClassName(), name);
        registry.giveBack(id, obj);
    }
}

TEST(DiceCommands, ByteExactLayouts)
{
    CgDiceGuess guess;
    guess.m_count = 5;
    guess.m_face = 3;
    guess.m_userId = 300;
    guess.m_flag = 1;
    CgDiceOpen open;
    open.m_userId = 127;
    CgDiceBaseMoney money;
    // The high half 2 goes first, then the low half 0x81 as 0x81 0x01, since 129 needs a second
    // seven-bit group.
    money.m_baseStake = 0x2'0000'0081ull;
    CgGameEntrust entrust;
    // This user id travels as four plain bytes, lowest first, unlike the variable-length ids of
    // guess and open.
    entrust.m_userId = 0x01020304;
    entrust.m_entrust = 1;
    struct Row {
        const char* name;
        NzMessaging::CzCommand* cmd;
        Bytes fields;
    } rows[] = {
        {"guess", &guess, {5, 0, 0, 0, 3, 0, 0, 0, 0xAC, 0x02, 1}},
        {"open", &open, {127}},
        {"base money keeps the high half", &money, {2, 0x81, 0x01}},
        {"entrust", &entrust, {4, 3, 2, 1, 1}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(encode(*r.cmd), body(r.fields));
    }
}

TEST(DiceCommands, StateLayout)
{
    CgDiceStart start;
    start.m_state = sample();
    Bytes b = encode(start);
    Bytes fields(b.begin() + 5, b.end()); // marker, two-byte length, request, source
    ASSERT_EQ(b, body(fields));
    ASSERT_GE(fields.size(), 128u);
    EXPECT_EQ(Bytes(fields.begin(), fields.begin() + 8), Bytes({0, 0, 0, 0, 0x2C, 1, 0, 0})); // pointer word, user id
    EXPECT_EQ(fields[8 + 4], 1);       // player 0, die 0
    // A die takes eight bytes, a pointer word and then its face, so die 4's face is at 8 + 4 * 8 +
    // 4 = 44.
    EXPECT_EQ(fields[8 + 4 * 8 + 4], 5); // player 0, die 4
    EXPECT_EQ(fields[48], 4);          // bid count
    EXPECT_EQ(fields[52], 6);          // bid face
    EXPECT_EQ(fields[56], kTurnWaiting);
    EXPECT_EQ(fields[64 + 60], 1);     // player 1 flag
    // In order: flagged bids, reserved, bids made, winner, ones called, last bidder 300 in two
    // bytes, next actor 5, base stake halves 1 and 5, weight total halves 0 and 4.
    Bytes tail(fields.begin() + 128, fields.end());
    EXPECT_EQ(tail, Bytes({1, 2, 1, 0, 0, 0xAC, 0x02, 5, 1, 5, 0, 4}));
}

TEST(DiceCommands, RoundTripsKeepSixtyFourBits)
{
    CgCurGameInfo info;
    info.m_state = sample();
    CgCurGameInfo back;
    ASSERT_TRUE(cmdtest::decode(encode(info), back));
    EXPECT_EQ(back.m_state, info.m_state);
    EXPECT_EQ(back.m_state.baseStake, 0x1'0000'0005ull);
    // The base stake times the weight total 4; a 32-bit product would keep only 0x14.
    EXPECT_EQ(back.m_state.pot(), 0x4'0000'0014ull);

    CgDiceBaseMoney money;
    money.m_baseStake = ~0ull;
    CgDiceBaseMoney moneyBack;
    ASSERT_TRUE(cmdtest::decode(encode(money), moneyBack));
    EXPECT_EQ(moneyBack.m_baseStake, ~0ull);
}

TEST(DiceCommands, ClassPointerWordsCarryNothing)
{
    CgDiceStart start;
    start.m_state = sample();
    Bytes b = encode(start);
    size_t f = 5;
    // One pointer word opens each player image (0 and 64) and one each of its five dice. Decoding
    // must ignore the junk written there.
    for (size_t word : {0, 8, 16, 24, 32, 40, 64, 72, 80, 88, 96, 104})
        for (int i = 0; i < 4; ++i)
            b[f + word + i] = 0xA5;
    CgDiceStart back;
    ASSERT_TRUE(cmdtest::decode(b, back));
    EXPECT_EQ(back.m_state, sample());
}

TEST(DiceCommands, BadBodiesFail)
{
    CgDiceStart start;
    start.m_state = sample();
    Bytes full = encode(start);
    Bytes fields(full.begin() + 5, full.end());
    Bytes badFace = fields;
    badFace[64 + 8 + 2 * 8 + 4] = 7;
    Bytes zeroFace = fields;
    zeroFace[8 + 4] = 0;

    struct Row {
        const char* name;
        std::function<std::unique_ptr<NzMessaging::CzCommand>()> make;
        Bytes body;
    } rows[] = {
        {"start cut in the images", [] { return std::make_unique<CgDiceStart>(); },
         body(Bytes(fields.begin(), fields.begin() + 100))},
        {"start cut in the stakes", [] { return std::make_unique<CgDiceStart>(); },
         body(Bytes(fields.begin(), fields.end() - 1))},
        {"die face 7", [] { return std::make_unique<CgDiceStart>(); }, body(badFace)},
        {"die face 0", [] { return std::make_unique<CgCurGameInfo>(); }, body(zeroFace)},
        {"guess without flag", [] { return std::make_unique<CgDiceGuess>(); }, body({5, 0, 0, 0, 3, 0, 0, 0, 9})},
        {"open without user", [] { return std::make_unique<CgDiceOpen>(); }, body({})},
        {"base money half", [] { return std::make_unique<CgDiceBaseMoney>(); }, body({2})},
        {"announced longer than sent", [] { return std::make_unique<CgDiceOpen>(); }, Bytes{0xDE, 9, 0, 0, 1}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto cmd = r.make();
        EXPECT_FALSE(cmdtest::decode(r.body, *cmd));
    }
}

TEST(DiceCommands, RefusedStateLeavesTheCommandAtDefaults)
{
    CgDiceStart start;
    start.m_state = sample();
    Bytes full = encode(start);
    // Header 5, first die at 8, its face at 4. Fields that precede this face, such as user id 300,
    // must not stay behind in the refused command.
    full[5 + 8 + 4] = 9;
    CgDiceStart back;
    EXPECT_FALSE(cmdtest::decode(full, back));
    EXPECT_EQ(back.m_state, CDiceAL());
}

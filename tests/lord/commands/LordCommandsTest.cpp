/*
 * Pins the encoded bytes of the lord commands and what their decoders accept. Tests encode a
 * command or build a body by hand, wrap it in a stream and decode it. Card lists travel as fixed
 * runs of suit and value pairs, so several tests probe the edges of that form: unused slots,
 * missing slots, pairs that are no card, and too many cards. The last test looks the commands up
 * by name checksum.
 */
#include "lord/commands/LordCommands.h"

#include "foundation/core/CzClassRegistry.h"

#include "CommandBytes.h"

#include <gtest/gtest.h>

#include <vector>

using lord::CardList;
using lord::CCard;
using NzFoundation::CzByteStream;

TEST(LordCommands, LayoutsAreByteExact)
{
    CgLordCallMu call;
    call.bid = 2;
    call.userId = 77;
    CgLordEntrust entrust;
    entrust.userId = 77;
    entrust.on = 1;
    CgLordResult result;
    result.value = 300;
    CgLordGiveUpDiscard pass;
    pass.setUserId(77);
    CgLordDiscard discard;
    discard.userId = 77;
    CardList five;
    five.add(5, 3);
    ASSERT_TRUE(discard.setPlay(five));
    // The length 0x2E is 46, the body's 48 bytes less two. After the user id, 77 as four
    // little-endian bytes, comes the five as suit 3, then value 5.
    std::vector<uint8_t> discardBody{0xDE, 0x2E, 0x00, 0x00, 0x4D, 0x00, 0x00, 0x00, 0x03, 0x05};
    // Nineteen unused slots of two bytes pad the play to its fixed twenty.
    discardBody.resize(discardBody.size() + 38, 0);

    struct Row {
        const char* name;
        NzMessaging::CzCommand* command;
        std::vector<uint8_t> body;
    };
    // The bid and user ids take four bytes each, but the result is packed seven bits at a time,
    // low group first: 300 is 2 * 128 + 44, so 0x2C with the continuation bit gives 0xAC, then
    // 0x02.
    const Row rows[] = {
        {"call", &call, {0xDE, 0x0A, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x4D, 0x00, 0x00, 0x00}},
        {"entrust", &entrust, {0xDE, 0x07, 0x00, 0x00, 0x4D, 0x00, 0x00, 0x00, 0x01}},
        {"result", &result, {0xDE, 0x04, 0x00, 0x00, 0xAC, 0x02}},
        {"pass", &pass, {0xDE, 0x06, 0x00, 0x00, 0x4D, 0x00, 0x00, 0x00}},
        {"discard", &discard, discardBody},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(cmdtest::encode(*r.command), r.body);
    }
}

TEST(LordCommands, DealAndDecisionRoundTrip)
{
    CgLordStart start;
    start.seatUserIds[0] = 11;
    start.seatUserIds[1] = 300;
    start.seatUserIds[2] = 33;
    CardList hand;
    // Seventeen cards with values 3 to 17; the last two steps fall back to 3 because 18 and 19 are
    // not card values.
    for (uint32_t v = 3; v < 20; ++v)
        hand.add(v <= 17 ? v : 3, 1 + v % 4);
    ASSERT_TRUE(start.setSeatHand(1, hand));
    const std::vector<uint8_t> body = cmdtest::encode(start);
    // Four header bytes, user ids of one, two and one bytes, then three hands of twenty pairs.
    // Hands that were never set still take their 40 bytes.
    EXPECT_EQ(body.size(), 2u + 2 + 1 + 2 + 1 + 3 * 40); // 300 takes two bytes

    CzByteStream in = cmdtest::streamOf(body);
    CgLordStart back;
    ASSERT_TRUE(back.deserialize(in));
    EXPECT_EQ(back.seatUserIds[1], 300u);
    EXPECT_EQ(back.seatHand(1).count(), 17u);
    EXPECT_TRUE(back.seatHand(0).empty());
    // Encoding the decoded copy again compares every field, including those not checked one by one
    // above.
    EXPECT_EQ(cmdtest::encode(back), body);

    CgLordDecideLord decide;
    decide.landlordId = 22;
    decide.bottomCards = {CCard(16, 1), CCard(3, 4), CCard(15, 2)};
    CzByteStream din = cmdtest::streamOf(cmdtest::encode(decide));
    CgLordDecideLord decided;
    ASSERT_TRUE(decided.deserialize(din));
    EXPECT_EQ(decided.bottomCards, decide.bottomCards);
}

TEST(LordCommands, ShortCardArraysStillDecode)
{
    // Seat ids and one card pair only.
    CgLordStart start;
    // The pair is suit 2, value 9. The stream ends there, and the slots that never arrived count
    // as empty.
    CzByteStream in = cmdtest::streamOf(cmdtest::body({11, 22, 33, 0x02, 0x09}));
    ASSERT_TRUE(start.deserialize(in));
    EXPECT_EQ(start.seatUserIds[2], 33u);
    ASSERT_EQ(start.seatHand(0).count(), 1u);
    EXPECT_EQ(start.seatHand(0)[0], CCard(9, 2));
    EXPECT_TRUE(start.seatHand(1).empty());

    // A discard without its user id fails.
    CgLordDiscard discard;
    // Two bytes cannot fill the four-byte user id, which is required, unlike the card slots.
    CzByteStream noUser = cmdtest::streamOf(cmdtest::body({77, 0}));
    EXPECT_FALSE(discard.deserialize(noUser));
}

TEST(LordCommands, CardsThatAreNoCardsAreRefused)
{
    struct Row {
        const char* name;
        std::vector<uint8_t> pair; // suit, value
        bool ok;
    };
    // Suit 0 marks an empty slot whatever its value says. Otherwise the suit may not pass 4 and
    // the value must lie from 3 to 17, so 0x11 is accepted and 0x12 refused.
    const Row rows[] = {
        {"empty slot", {0x00, 0x00}, true},
        {"empty slot with a value", {0x00, 0x07}, true},
        {"card", {0x04, 0x11}, true},
        {"suit 5", {0x05, 0x07}, false},
        {"value 18", {0x01, 0x12}, false},
        {"value 2", {0x01, 0x02}, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<uint8_t> fields{77, 0, 0, 0};
        fields.insert(fields.end(), r.pair.begin(), r.pair.end());
        CzByteStream in = cmdtest::streamOf(cmdtest::body(fields));
        CgLordDiscard discard;
        EXPECT_EQ(discard.deserialize(in), r.ok);
    }
}

TEST(LordCommands, OverlongPlaysAreNotPacked)
{
    CgLordDiscard discard;
    CardList many;
    // One card more than the twenty slots; the refused call must leave the play empty, not cut to
    // twenty.
    for (int i = 0; i < 21; ++i)
        many.add(3, 1);
    EXPECT_FALSE(discard.setPlay(many));
    EXPECT_TRUE(discard.play().empty());
}

TEST(LordCommands, RegisteredWithTheSharedCommands)
{
    registerLordCommands();
    // The second call checks that registering again does no harm to the lookups below.
    registerLordCommands();
    auto& registry = NzFoundation::CzClassRegistry::instance();
    for (const char* name : {"CgLordStart", "CgLordFirstCallMu", "CgLordCallMu", "CgLordGiveUpCallMu",
                             "CgLordDecideLord", "CgLordDiscard", "CgLordResult", "CgLordGiveUpDiscard",
                             "CgLordEntrust", "CgCurGameInfo", "CmGameScore", "CmGameReady"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(registry.find(NzFoundation::classNameCrc(name)), nullptr);
    }
}

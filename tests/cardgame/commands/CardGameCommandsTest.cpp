/*
 * Checks the card game commands as bytes and as registered classes. Commands are filled in,
 * encoded through the shared helper and compared with literal bytes. The score command is also
 * read back, from a whole body and from shortened ones, to show where a read may stop early. The
 * last test registers the classes twice and fetches an instance by the checksum of its class name.
 */
#include "cardgame/commands/CardGameCommands.h"

#include "foundation/core/CzClassRegistry.h"

#include "CommandBytes.h"

#include <gtest/gtest.h>

#include <vector>

using NzFoundation::CzByteStream;

namespace {

}

TEST(CardGameCommands, LayoutsAreByteExact)
{
    CmGameReady ready;
    ready.setUserId(77);
    CmGameEnd end;
    CmUpdateLocation location;
    location.m_userId = 1;
    location.m_chairId = 2;
    location.m_leaveReason = 3;
    CmServerRegister reg;
    reg.value = 0x0102;
    struct Row {
        const char* name;
        NzMessaging::CzCommand* command;
        std::vector<uint8_t> body;
    };
    // After the 0xDE mark comes the length of the rest, then two zero bytes, then the fields with
    // the low byte first. For the ready command, 2 + 4 bytes give length 6, and user 77 is 4D 00
    // 00 00. The location has 2 + 4 + 4 + 1 = 11, or 0x0B, as the leave reason takes one byte.
    const Row rows[] = {
        {"ready", &ready, {0xDE, 0x06, 0x00, 0x00, 0x4D, 0x00, 0x00, 0x00}},
        {"end", &end, {0xDE, 0x02, 0x00, 0x00}},
        {"update location", &location, {0xDE, 0x0B, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3}},
        {"server register", &reg, {0xDE, 0x04, 0, 0, 0x02, 0x01}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(cmdtest::encode(*r.command), r.body);
    }
}

TEST(CardGameCommands, ScoreRoundTripsAndToleratesShortArrays)
{
    CmGameScore score;
    score.baseScore = 100;
    score.fundPercent = 5;
    score.scores[0] = -300;
    score.scores[2] = 150;
    score.gains[1] = -1;
    score.extras[9] = -7;
    const std::vector<uint8_t> body = cmdtest::encode(score);

    CzByteStream in = cmdtest::streamOf(body);
    CmGameScore back;
    ASSERT_TRUE(back.deserialize(in));
    EXPECT_EQ(back.scores[0], -300);
    EXPECT_EQ(back.scores[2], 150);
    EXPECT_EQ(back.gains[1], -1);
    EXPECT_EQ(back.extras[9], -7);
    // Encoding the copy again also covers the fields that are not compared one by one.
    EXPECT_EQ(cmdtest::encode(back), body);

    // Cut inside the score array, the body length saying so.
    CzByteStream shortBody;
    shortBody.writeVarint(0).writeVarint(0).writeU64(100).writeU64(5);
    for (int i = 0; i < 10; ++i)
        shortBody.writeU64(0);
    // Only the first score is written, so the read must succeed with -300 in place 0 and leave
    // place 1 at its zero.
    shortBody.writeU64(static_cast<uint64_t>(-300));
    CzByteStream framed;
    framed.writeU8(0xDE).writeVarint(shortBody.size()).writeStream(shortBody);
    CmGameScore cut;
    ASSERT_TRUE(cut.deserialize(framed));
    EXPECT_EQ(cut.scores[0], -300);
    EXPECT_EQ(cut.scores[1], 0);

    // Without the fund percentage the read fails.
    CzByteStream tooShort;
    tooShort.writeU8(0xDE).writeVarint(3).writeVarint(0).writeVarint(0).writeVarint(100);
    CmGameScore refused;
    EXPECT_FALSE(refused.deserialize(tooShort));
}

TEST(CardGameCommands, RegistrationIsIdempotentAndKeepsTheBase)
{
    registerCardGameCommands();
    registerCardGameCommands();
    auto& registry = NzFoundation::CzClassRegistry::instance();
    ASSERT_NE(registry.find(NzFoundation::classNameCrc("CmGameReady")), nullptr);
    NzFoundation::CzObject* o = registry.takeInstance(NzFoundation::classNameCrc("CmNextGameCanStart"));
    ASSERT_NE(o, nullptr);
    EXPECT_STREQ(o->getBaseClassName(), "CzCommand");
    // The instance was taken from the registry and goes back there; the test does not delete it.
    registry.giveBack(o);
}

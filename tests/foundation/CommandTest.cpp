#include "foundation/commands/CmUserInfoOp.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/core/CzClassRegistry.h"
#include "foundation/messaging/CzMessage.h"
#include "platform/os/Net.h"

#include "TestBytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using NzFoundation::CzByteStream;
using NzFoundation::CzString;
using NzFoundation::classNameCrc;
using NzMessaging::CzCommand;
using NzMessaging::CzMessage;
using namespace foundation_test;

namespace {

class CommandTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerCommonCommands(); }
};

Bytes bodyOf(CzCommand& command)
{
    CzByteStream s(0);
    command.serialize(s);
    return bytesOf(s);
}

CzMessage messageOf(const Bytes& body)
{
    CzMessage m;
    m.body.writeBytes(body.data(), body.size());
    return m;
}

Bytes idOf(const char* className) { return u32le(classNameCrc(className)); }

TEST_F(CommandTest, WireExamples)
{
    CmQuitGame quit;
    quit.requestId = 5;
    EXPECT_EQ(bodyOf(quit), (Bytes{0xDE, 0x02, 0x05, 0x00}));
    EXPECT_EQ(quit.bodyLength, 2u);

    CmJoinGameCmd join;
    join.m_nChairId = 5;
    join.m_index = 2;
    join.m_checkString = CzString(u"x");
    EXPECT_EQ(bodyOf(join), (Bytes{0xDE, 0x06, 0x00, 0x00, 0x05, 0x02, 0x01, 0x78}));

    CzMessage frame;
    frame.userId = 7;
    CmQuitGame plain;
    frame.setCommand(plain);
    CzByteStream out(0);
    frame.encode(out);
    EXPECT_EQ(bytesOf(out), (Bytes{0xAB, 0x01, 0x0A, 0x00, 0x00, 0x00, 0x07, 0x00, 0x3E, 0x18, 0xFC, 0x62, 0xDE, 0x02,
                                   0x00, 0x00}));

    CmThrownMsg longer; // a body of 201 bytes has a two-byte length
    longer.text1 = CzString(std::u16string(195, u'a'));
    const Bytes longBody = bodyOf(longer);
    ASSERT_EQ(longBody.size(), 204u);
    EXPECT_EQ(Bytes(longBody.begin(), longBody.begin() + 8), (Bytes{0xDE, 0xC9, 0x01, 0x00, 0x00, 0x00, 0xC3, 0x01}));
    EXPECT_EQ(longer.bodyLength, 201u);

    CmUserInfoOp info; // mask 0: user id, mask and the word only
    info.m_userId = 300;
    info.m_word = 7;
    info.m_nikeName = CzString(u"unsent");
    EXPECT_EQ(bodyOf(info), (Bytes{0xDE, 0x0C, 0x00, 0x00, 0xAC, 0x02, 0, 0, 0, 0, 0x07, 0, 0, 0}));

    CmSrvInfo srv;
    srv.m_srvAddress = platform::net::resolveIPv4("10.1.2.3");
    srv.srvPort = 0x1234;
    srv.chairId = 5;
    srv.m_ticket = CzString(u"t");
    EXPECT_EQ(bodyOf(srv), (Bytes{0xDE, 0x0B, 0x00, 0x00, 10, 1, 2, 3, 0x34, 0x12, 0x05, 0x01, 't'}));
}

// Each shared command, filled with values that exercise its layout.
struct RoundTripCase {
    const char* name;
    std::function<std::unique_ptr<CzCommand>()> make;
};

std::vector<RoundTripCase> roundTripCases()
{
    return {
        {"CmJoinGameCmd", [] {
             auto c = std::make_unique<CmJoinGameCmd>();
             c->m_nChairId = 120003;
             c->m_index = 3;
             c->m_checkString = CzString(u"ticket\u7968");
             return c;
         }},
        {"CmJoinGameCmdOp", [] {
             auto c = std::make_unique<CmJoinGameCmdOp>();
             c->m_seats[0] = 1, c->m_seats[1] = 200, c->m_seats[2] = 70000, c->m_seats[3] = 0xFFFFFFFFu;
             c->m_userId = 9, c->m_chairId = 10001, c->m_chatRoomId = 4;
             return c;
         }},
        {"CmSrvInfo", [] {
             auto c = std::make_unique<CmSrvInfo>();
             c->m_srvAddress = platform::net::loopbackAddress();
             c->srvPort = 9001;
             c->chairId = 120003;
             c->m_ticket = CzString(u"abc.def");
             return c;
         }},
        {"CmUserInfo", [] {
             auto c = std::make_unique<CmUserInfo>();
             c->userId = 42, c->infoMask = 5, c->reserved = 1;
             return c;
         }},
        {"CmUserInfoOp all groups", [] {
             auto c = std::make_unique<CmUserInfoOp>();
             c->m_userId = 42;
             c->m_mask = 0x3F;
             c->m_group2 = 3;
             c->m_nikeName = CzString(u"\u738B\u5C0F\u660E");
             c->m_sex = 'F';
             c->m_level = 12, c->m_empiricalValue = 3400, c->m_modelId = 2, c->m_clothesId = 7;
             c->m_goldCredit = 123456789012ull, c->m_wealth2 = 5;
             c->m_verifyFlag = 1, c->m_group16 = 2;
             c->m_itemCount = 3;
             for (uint32_t i = 0; i < 3; ++i) {
                 for (uint32_t k = 0; k < 4; ++k)
                     c->m_items[k][i] = 100 * k + i;
                 c->m_itemTexts.push_back(CzString(u"item"));
             }
             return c;
         }},
        {"CmThrownMsg", [] {
             auto c = std::make_unique<CmThrownMsg>();
             c->m_msgId = 17;
             c->text1 = CzString(u"\u4F60\u597D");
             return c;
         }},
        {"CmUserLeaveThisTable", [] {
             auto c = std::make_unique<CmUserLeaveThisTable>();
             c->m_userId = 8, c->m_chairId = 30002, c->m_leaveReason = 3;
             return c;
         }},
        {"CmNeedReconnect", [] {
             auto c = std::make_unique<CmNeedReconnect>();
             c->value1 = 120003, c->value2 = 77;
             return c;
         }},
        {"CmReconnect", [] { return std::make_unique<CmReconnect>(); }},
        {"CmUserLeaveGameServer", [] { return std::make_unique<CmUserLeaveGameServer>(); }},
        {"CmUserLeaveGameServerOp", [] { return std::make_unique<CmUserLeaveGameServerOp>(); }},
        {"CmChatEnterRoom", [] {
             auto c = std::make_unique<CmChatEnterRoom>();
             c->m_value = 5;
             return c;
         }},
        {"CmChatExitTable", [] {
             auto c = std::make_unique<CmChatExitTable>();
             c->m_first = 5, c->m_second = 6;
             return c;
         }},
        {"CmChat", [] {
             auto c = std::make_unique<CmChat>();
             for (uint32_t i = 0; i < 7; ++i)
                 c->m_words[i] = i * 1000;
             c->m_name = CzString(u"\u5F20\u4E09");
             c->m_text = CzString(u"\u5927\u5BB6\u597D\uFF01 hello");
             c->m_tail = 0xFFFFFFFFu;
             return c;
         }},
        {"CmChatError", [] {
             auto c = std::make_unique<CmChatError>();
             c->m_text = CzString(u"no room");
             c->m_code = 2;
             return c;
         }},
        {"CmSlangMsgCmd", [] {
             auto c = std::make_unique<CmSlangMsgCmd>();
             c->m_kind = 1, c->m_index = 9;
             c->m_text = CzString(u"\u5FEB\u70B9");
             return c;
         }},
    };
}

TEST_F(CommandTest, EverySharedCommandRoundTripsInOneFrame)
{
    CzMessage frame;
    std::vector<Bytes> expected;
    std::vector<std::unique_ptr<CzCommand>> sent;
    uint32_t n = 0;
    for (const RoundTripCase& c : roundTripCases()) {
        sent.push_back(c.make());
        sent.back()->requestId = ++n;
        sent.back()->sourceId = 1000 + n;
        frame.setCommand(*sent.back());
        expected.push_back(bodyOf(*sent.back()));
    }
    const auto cases = roundTripCases();
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        NzMessaging::CzCommandPtr got = frame.takeCommand();
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->getClassId(), sent[i]->getClassId());
        EXPECT_EQ(got->requestId, sent[i]->requestId);
        EXPECT_EQ(got->sourceId, sent[i]->sourceId);
        EXPECT_EQ(bodyOf(*got), expected[i]);
    }
    EXPECT_EQ(frame.getCommand(), nullptr);
}

TEST_F(CommandTest, ExtraBytesOfANewerSenderAreSkipped)
{
    CzMessage m = messageOf(concat({idOf("CmQuitGame"), {0xDE, 0x05, 0x00, 0x00, 0xAA, 0xBB, 0xCC},
                                    idOf("CmJoinGameCmd"), {0xDE, 0x06, 0x00, 0x00, 0x05, 0x02, 0x01, 0x78}}));
    NzMessaging::CzCommandPtr quit = m.takeCommand();
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->getClassId(), 0x62FC183Eu);
    NzMessaging::CzCommandPtr join = m.takeCommand();
    ASSERT_NE(join, nullptr);
    auto* j = static_cast<CmJoinGameCmd*>(join.get());
    EXPECT_EQ(j->m_nChairId, 5u);
    EXPECT_EQ(j->seatIndex(), 2u);
    EXPECT_EQ(j->m_checkString.text(), u"x");
    EXPECT_EQ(m.takeCommand(), nullptr);
}

TEST_F(CommandTest, BrokenCommandsAreRefusedAndEndTheFrame)
{
    const Bytes quitAfter = concat({idOf("CmQuitGame"), {0xDE, 0x02, 0x00, 0x00}});
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"short body", concat({idOf("CmJoinGameCmd"), {0xDE, 0x03, 0x00, 0x00, 0x05, 0x02, 0x01, 0x78}})},
        {"body beyond the frame", concat({idOf("CmJoinGameCmd"), {0xDE, 0x06, 0x00, 0x00, 0x05}})},
        {"bad marker", concat({idOf("CmQuitGame"), {0xDF, 0x02, 0x00, 0x00}})},
        {"no marker", idOf("CmQuitGame")},
        {"cut varint length", concat({idOf("CmQuitGame"), {0xDE, 0x80}})},
        {"unknown class", concat({u32le(0x12345678u), {0xDE, 0x02, 0x00, 0x00}})},
        {"not a command", concat({idOf("CzObject"), {0xDE, 0x02, 0x00, 0x00}})},
        {"the command base", concat({idOf("CzCommand"), {0xDE, 0x02, 0x00, 0x00}})},
        {"cut class id", {0x3E, 0x18}},
        {"string beyond its body", concat({idOf("CmThrownMsg"), {0xDE, 0x04, 0x00, 0x00, 0x01, 0x05, 'a', 'b'}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CzMessage m = messageOf(concat({c.bytes, quitAfter}));
        EXPECT_EQ(m.getCommand(), nullptr);
        EXPECT_EQ(m.getCommand(), nullptr); // the commands behind it are not read
    }
}

TEST_F(CommandTest, PooledCommandForgetsItsPreviousUse)
{
    CmSrvInfo withTicket;
    withTicket.chairId = 3;
    withTicket.m_ticket = CzString(u"secret");
    CzMessage first;
    first.setCommand(withTicket);
    CzCommand* got = first.getCommand();
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(static_cast<CmSrvInfo*>(got)->m_ticket.text(), u"secret");
    CzMessage::releaseCommand(got);

    // An older sender without the ticket: the reader accepts it and the ticket is empty.
    CzMessage second = messageOf(concat({idOf("CmSrvInfo"), {0xDE, 0x09, 0x00, 0x00, 127, 0, 0, 1, 0x29, 0x23, 0x04}}));
    NzMessaging::CzCommandPtr old = second.takeCommand();
    ASSERT_NE(old, nullptr);
    auto* srv = static_cast<CmSrvInfo*>(old.get());
    EXPECT_EQ(srv->chairId, 4u);
    EXPECT_EQ(srv->srvPort, 9001);
    EXPECT_TRUE(srv->m_ticket.empty());
    EXPECT_EQ(CzMessage::kMagic, 0xAB);
}

TEST_F(CommandTest, JoinResultIsReadInTheFormItsBodyHolds)
{
    // Four seats 1..4 (the card and mahjong clients' forward), then ten seats
    // 1..10 (the sevens client), each followed by user 1, chair 2, room 3.
    // Each form is read whatever the reading program's own form is.
    const Bytes tail = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0};
    Bytes four = {1, 2, 3, 4};
    four.insert(four.end(), tail.begin(), tail.end());
    Bytes ten = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    ten.insert(ten.end(), tail.begin(), tail.end());
    struct Row {
        const char* name;
        const Bytes* fields;
        uint32_t processForm;
        uint32_t seats;
    } rows[] = {
        {"four read by a ten-seat program", &four, 10, 4},
        {"four read by a four-seat program", &four, 4, 4},
        {"ten read by a four-seat program", &ten, 4, 10},
        {"ten read by a ten-seat program", &ten, 10, 10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Bytes body = {0xDE, uint8_t(row.fields->size() + 2), 0, 0};
        body.insert(body.end(), row.fields->begin(), row.fields->end());
        CzMessage m = messageOf(concat({idOf("CmJoinGameCmdOp"), body}));
        CmJoinGameCmdOp::setProcessSeatForm(row.processForm);
        NzMessaging::CzCommandPtr got = m.takeCommand();
        CmJoinGameCmdOp::setProcessSeatForm(4);
        ASSERT_NE(got, nullptr);
        auto* op = static_cast<CmJoinGameCmdOp*>(got.get());
        EXPECT_EQ(op->m_seatCount, row.seats);
        EXPECT_EQ(op->m_seats[row.seats - 1], row.seats);
        EXPECT_EQ(op->m_userId, 1u);
        EXPECT_EQ(op->m_chairId, 2u);
        EXPECT_EQ(op->m_chatRoomId, 3u);
    }

    // Seven seats fit neither form: the ten-seat reader runs out of bytes.
    Bytes seven = {0xDE, 21, 0, 0, 1, 2, 3, 4, 5, 6, 7};
    seven.insert(seven.end(), tail.begin(), tail.end());
    CzMessage m = messageOf(concat({idOf("CmJoinGameCmdOp"), seven}));
    CmJoinGameCmdOp::setProcessSeatForm(10);
    CzCommand* got = m.getCommand();
    CmJoinGameCmdOp::setProcessSeatForm(4);
    EXPECT_EQ(got, nullptr);
    CzMessage::releaseCommand(got);
}

TEST_F(CommandTest, UserInfoItemsAreClampedToFifty)
{
    // A sender announcing 60 entries but carrying the 50 that fit.
    CzByteStream fields(0);
    fields.writeVarint(0).writeVarint(0); // requestId, sourceId
    fields.writeVarint(1).writeU32(CmUserInfoOp::Items).writeU32(0).writeVarint(60);
    for (uint32_t k = 0; k < 4; ++k)
        for (uint32_t i = 0; i < 50; ++i)
            fields.writeVarint(k * 1000 + i);
    for (uint32_t i = 0; i < 50; ++i)
        fields.writeString(CzString(std::u16string(1, char16_t(u'A' + i % 26))));
    CzByteStream body(0);
    body.writeU8(0xDE).writeVarint(fields.size()).writeStream(fields);
    CzMessage m = messageOf(concat({idOf("CmUserInfoOp"), bytesOf(body)}));
    NzMessaging::CzCommandPtr got = m.takeCommand();
    ASSERT_NE(got, nullptr);
    auto* op = static_cast<CmUserInfoOp*>(got.get());
    EXPECT_EQ(op->m_itemCount, 50u);
    EXPECT_EQ(op->m_items[0][49], 49u);
    EXPECT_EQ(op->m_items[3][0], 3000u);
    EXPECT_EQ(op->m_items[3][49], 3049u);
    EXPECT_EQ(op->m_itemTexts[49].text(), u"X");

    // The writer clamps too.
    CmUserInfoOp many;
    many.m_mask = CmUserInfoOp::Items;
    many.m_itemCount = 60;
    CzMessage out;
    out.setCommand(many);
    NzMessaging::CzCommandPtr back = out.takeCommand();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(static_cast<CmUserInfoOp*>(back.get())->m_itemCount, 50u);
}

}

/*
 * Checks how commands are written to bytes and read back, alone and inside frames. A command is a
 * marker byte, a varint body length, and a body that starts with the request and source ids; in a
 * frame the class id comes before it. The tests compare written bytes with hand-made ones, read
 * them into new or pooled instances, and feed in longer, older, broken and oversized input.
 * Reading a frame creates commands by class id, so the shared classes are registered once before
 * the tests run.
 */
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

// Fills the message body directly with class ids and commands, without a frame header, so a test
// can supply bytes that setCommand would not write.
CzMessage messageOf(const Bytes& body)
{
    CzMessage m;
    m.body.writeBytes(body.data(), body.size());
    return m;
}

// The class id as it stands in a frame, low byte first: 0x62FC183E for CmQuitGame becomes 3E 18 FC
// 62.
Bytes idOf(const char* className) { return u32le(classNameCrc(className)); }

TEST_F(CommandTest, WireExamples)
{
    CmQuitGame quit;
    // The body is just the two ids: request 5 and source 0, one varint byte each, which gives the
    // length 02.
    quit.requestId = 5;
    EXPECT_EQ(cmdtest::encode(quit), (Bytes{0xDE, 0x02, 0x05, 0x00}));
    // Encoding also stores the length in the command. It counts the bytes behind the length field,
    // not the marker or the length itself.
    EXPECT_EQ(quit.bodyLength, 2u);

    CmJoinGameCmd join;
    join.m_nChairId = 5;
    join.m_index = 2;
    join.m_checkString = CzString(u"x");
    // Length 6 is made of two ids, chair 5, index 2, the string count 1 and the letter x (0x78).
    EXPECT_EQ(cmdtest::encode(join), (Bytes{0xDE, 0x06, 0x00, 0x00, 0x05, 0x02, 0x01, 0x78}));

    CzMessage frame;
    frame.userId = 7;
    CmQuitGame plain;
    frame.setCommand(plain);
    CzByteStream out(0);
    frame.encode(out);
    // The length 0x0A counts what follows it: two bytes of user id, four of class id and four of
    // command.
    EXPECT_EQ(bytesOf(out), (Bytes{0xAB, 0x01, 0x0A, 0x00, 0x00, 0x00, 0x07, 0x00, 0x3E, 0x18, 0xFC, 0x62, 0xDE, 0x02,
                                   0x00, 0x00}));

    CmThrownMsg longer; // a body of 201 bytes has a two-byte length
    // 195 letters need a two-byte count (C3 01). With two ids, one message id byte and one byte
    // behind the text, the body is 2 + 1 + 2 + 195 + 1 = 201, which is C9 01 as a varint.
    longer.text1 = CzString(std::u16string(195, u'a'));
    const Bytes longBody = cmdtest::encode(longer);
    ASSERT_EQ(longBody.size(), 204u);
    EXPECT_EQ(Bytes(longBody.begin(), longBody.begin() + 8), (Bytes{0xDE, 0xC9, 0x01, 0x00, 0x00, 0x00, 0xC3, 0x01}));
    EXPECT_EQ(longer.bodyLength, 201u);

    CmUserInfoOp info; // mask 0: user id, mask and the word only
    info.m_userId = 300;
    info.m_word = 7;
    // The name is set on purpose although its group bit is not: the expected bytes show that the
    // mask decides what is sent, not whether a field holds something.
    info.m_nikeName = CzString(u"unsent");
    EXPECT_EQ(cmdtest::encode(info), (Bytes{0xDE, 0x0C, 0x00, 0x00, 0xAC, 0x02, 0, 0, 0, 0, 0x07, 0, 0, 0}));

    CmSrvInfo srv;
    // The address bytes go out in dotted order, 10 1 2 3, while the port 0x1234 goes out low byte
    // first as 34 12.
    srv.m_srvAddress = platform::net::resolveIPv4("10.1.2.3");
    srv.srvPort = 0x1234;
    srv.chairId = 5;
    srv.m_ticket = CzString(u"t");
    EXPECT_EQ(cmdtest::encode(srv), (Bytes{0xDE, 0x0B, 0x00, 0x00, 10, 1, 2, 3, 0x34, 0x12, 0x05, 0x01, 't'}));
}

// The shared commands' layouts, byte for byte: the expected field bytes are
// written out by hand from the layouts (u32 little-endian, varints in 7-bit
// groups, strings as a varint count and UTF-8), and the reader must take
// them back to the same command.
struct LayoutCase {
    const char* name;
    std::function<std::unique_ptr<CzCommand>()> make;
    // Only the command's own fields; marker, length and the two zero ids are added when the
    // expected bytes are built.
    Bytes fields;
};

// Turns a typed fill function into a maker that returns the command through its base class. Each
// call makes and fills a new instance owned by the caller, and the maker keeps its own copy of the
// fill function.
template <class T>
std::function<std::unique_ptr<CzCommand>()> filled(std::function<void(T&)> fill)
{
    return [fill] {
        auto c = std::make_unique<T>();
        fill(*c);
        return std::unique_ptr<CzCommand>(std::move(c));
    };
}

// CmUserInfoOp with every field set; the mask chooses the groups sent.
std::function<std::unique_ptr<CzCommand>()> userInfoOp(uint32_t mask)
{
    // All groups are filled whatever the mask is, so a group sent without its bit would show up as
    // extra bytes.
    return filled<CmUserInfoOp>([mask](CmUserInfoOp& c) {
        c.m_userId = 7;
        c.m_mask = mask;
        c.m_word = 1;
        c.m_group2 = 2;
        c.m_picture = 3;
        c.m_nikeName = CzString(u"\u738B"); // E7 8E 8B
        c.m_sex = 'F';
        c.m_level = 4;
        c.m_empiricalValue = 200;
        c.m_modelId = 5;
        c.m_clothesId = 6;
        // The upper half is 1 and the lower half 2, so halves written in the wrong order would be
        // noticed.
        c.m_goldCredit = 0x100000002ull;
        c.m_wealth2 = 300;
        c.m_verifyFlag = 1;
        c.m_group16 = 0x10;
        c.m_itemCount = 2;
        // First index is the column, second the entry. The wire follows the columns: 101 and 1,
        // then 500 and 2, then 3 and 4, then 5 and 6.
        const uint32_t items[4][2] = {{101, 1}, {500, 2}, {3, 4}, {5, 6}};
        for (int a = 0; a < 4; ++a)
            for (int i = 0; i < 2; ++i)
                c.m_items[a][i] = items[a][i];
        // The empty second text still takes one byte on the wire, a count of 0.
        c.m_itemTexts = {CzString(u"a"), CzString()};
    });
}

std::vector<LayoutCase> layoutCases()
{
    // Group 0x02 comes before the base group 0x01 on the wire, so the groups do not follow the
    // order of their bits. The case with every group pins this down.
    const Bytes group2 = {0x02};
    // Picture 3, the name as a count of 3 and its bytes, sex, level 4, 200 as C8 01, then model 5
    // and clothes 6.
    const Bytes base = {0x03, 0x03, 0xE7, 0x8E, 0x8B, 'F', 0x04, 0xC8, 0x01, 0x05, 0x06};
    // The first two bytes are the gold value 0x100000002. The other three are 300, with an upper
    // half of 0 and a lower half of AC 02.
    const Bytes wealth = {0x01, 0x02, 0x00, 0xAC, 0x02}; // high then low halves as varints
    const Bytes verify = {0x01};
    const Bytes group16 = {0x10};
    // The count 2 stands once in front, then come the four columns and after them the two texts.
    // 500 is the varint F4 03.
    const Bytes items = {0x02, 0x65, 0x01, 0xF4, 0x03, 0x02, 0x03, 0x04, 0x05, 0x06, 0x01, 'a', 0x00};
    // The part sent with any mask: user id 7 as a varint, then the mask and the word 1 as fixed
    // four-byte values.
    auto infoHead = [](uint32_t mask) { return concat({{0x07}, u32le(mask), u32le(1)}); };
    return {
        {"join reply, four seats", filled<CmJoinGameCmdOp>([](CmJoinGameCmdOp& c) {
             c.m_seatCount = 4;
             // Seat 1 is left out and must still be sent as 00, because the seats are told apart
             // by position alone. 300 and 128 take two bytes each.
             c.m_seats[0] = 300, c.m_seats[2] = 5, c.m_seats[3] = 128;
             c.m_userId = 0x01020304, c.m_chairId = 120003, c.m_chatRoomId = 7;
         }),
         concat({{0xAC, 0x02, 0x00, 0x05, 0x80, 0x01}, u32le(0x01020304), {0xC3, 0xD4, 0x01, 0x00}, u32le(7)})},
        {"join reply, ten seats", filled<CmJoinGameCmdOp>([](CmJoinGameCmdOp& c) {
             c.m_seatCount = 10;
             for (uint32_t i = 0; i < 10; ++i)
                 c.m_seats[i] = i + 1;
             // Makes the last seat a two-byte varint, so the fixed fields behind it start at the
             // right place only if the varint is read in full.
             c.m_seats[9] = 200;
             c.m_userId = 1, c.m_chairId = 2, c.m_chatRoomId = 3;
         }),
         concat({{1, 2, 3, 4, 5, 6, 7, 8, 9, 0xC8, 0x01}, u32le(1), u32le(2), u32le(3)})},
        {"user information asked", filled<CmUserInfo>([](CmUserInfo& c) {
             c.userId = 300, c.infoMask = 5, c.reserved = 9;
         }),
         concat({{0xAC, 0x02}, u32le(5), u32le(9)})},
        {"user information, no group", userInfoOp(0), infoHead(0)},
        {"user information, group 0x02", userInfoOp(0x02), concat({infoHead(0x02), group2})},
        {"user information, base", userInfoOp(0x01), concat({infoHead(0x01), base})},
        {"user information, wealth", userInfoOp(0x04), concat({infoHead(0x04), wealth})},
        {"user information, verify flag", userInfoOp(0x08), concat({infoHead(0x08), verify})},
        {"user information, group 0x10", userInfoOp(0x10), concat({infoHead(0x10), group16})},
        {"user information, items", userInfoOp(0x20), concat({infoHead(0x20), items})},
        {"user information, every group", userInfoOp(0x3F),
         concat({infoHead(0x3F), group2, base, wealth, verify, group16, items})},
        {"leaving the table", filled<CmUserLeaveThisTable>([](CmUserLeaveThisTable& c) {
             // User and chair are fixed four-byte values here, so 300 takes four bytes and not the
             // two of a varint.
             c.m_userId = 300, c.m_chairId = 120003, c.m_leaveReason = 2;
         }),
         concat({u32le(300), u32le(120003), {0x02}})},
        {"reconnect needed", filled<CmNeedReconnect>([](CmNeedReconnect& c) { c.value1 = 120003, c.value2 = 12; }),
         {0xC3, 0xA9, 0x07, 0x0C}},
        {"chat room entered", filled<CmChatEnterRoom>([](CmChatEnterRoom& c) { c.m_value = 5; }), u32le(5)},
        {"chat room entered with a ticket", filled<CmChatEnterRoom>([](CmChatEnterRoom& c) {
             // The ticket is an optional tail: the case above leaves it empty and expects no byte
             // for it, not even a count of 0.
             c.m_value = 5;
             c.m_ticket = CzString(u"t");
         }),
         concat({u32le(5), {0x01, 't'}})},
        {"chat table left", filled<CmChatExitTable>([](CmChatExitTable& c) { c.m_first = 12, c.m_second = 3; }),
         concat({u32le(12), u32le(3)})},
        {"chat line", filled<CmChat>([](CmChat& c) {
             for (uint32_t i = 0; i < 7; ++i)
                 c.m_words[i] = i + 1;
             // Two characters of three UTF-8 bytes each, so the count on the wire is 6: it counts
             // bytes, not characters.
             c.m_name = CzString(u"\u5C0F\u660E");
             c.m_text = CzString(u"hi");
             c.m_tail = 9;
         }),
         concat({u32le(1), u32le(2), u32le(3), u32le(4), u32le(5), u32le(6), u32le(7),
                 {0x06, 0xE5, 0xB0, 0x8F, 0xE6, 0x98, 0x8E}, {0x02, 'h', 'i'}, u32le(9)})},
        {"chat error", filled<CmChatError>([](CmChatError& c) {
             c.m_text = CzString(u"x");
             c.m_code = 3;
         }),
         concat({{0x01, 'x'}, u32le(3)})},
        {"quick phrase", filled<CmSlangMsgCmd>([](CmSlangMsgCmd& c) {
             c.m_kind = 2, c.m_index = 5;
             c.m_text = CzString(u"\u597D");
         }),
         {0x02, 0x05, 0x03, 0xE5, 0xA5, 0xBD}},
    };
}

TEST_F(CommandTest, SharedCommandsHaveTheirLayouts)
{
    for (const LayoutCase& c : layoutCases()) {
        SCOPED_TRACE(c.name);
        const Bytes expected = cmdtest::body(c.fields);
        std::unique_ptr<CzCommand> written = c.make();
        EXPECT_EQ(cmdtest::encode(*written), expected);
        // A fresh instance with its default fields reads it (in the writer's seat form).
        std::unique_ptr<CzCommand> read(static_cast<CzCommand*>(written->getRuntimeClass()->factory()));
        // The seat count is not among the bytes of the join reply, so the reader is given the
        // writer's form before it decodes.
        if (auto* op = dynamic_cast<CmJoinGameCmdOp*>(read.get()))
            op->m_seatCount = static_cast<CmJoinGameCmdOp&>(*written).m_seatCount;
        uint32_t pos = 0;
        ASSERT_TRUE(cmdtest::decode(expected, *read, &pos));
        // The reader must stop exactly at the end, with no field left unread.
        EXPECT_EQ(pos, expected.size());
        // Writing the command again compares all the fields that were sent at once, without a
        // comparison for each class.
        EXPECT_EQ(cmdtest::encode(*read), expected);
    }
}

// Each shared command, filled with values that exercise its layout.
struct RoundTripCase {
    const char* name;
    std::function<std::unique_ptr<CzCommand>()> make;
};

// These cases carry no expected bytes; the round trip compares each command with its own encoding.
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
             // The values need varints of one, two, three and five bytes, the last being the
             // largest 32-bit value.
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
             // The gold value is larger than 32 bits, so both halves must survive the trip.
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

// All commands travel in one message, so a reader that stops too early or too late in one of them
// spoils the next.
TEST_F(CommandTest, EverySharedCommandRoundTripsInOneFrame)
{
    CzMessage frame;
    std::vector<Bytes> expected;
    std::vector<std::unique_ptr<CzCommand>> sent;
    uint32_t n = 0;
    for (const RoundTripCase& c : roundTripCases()) {
        sent.push_back(c.make());
        // Every command gets its own ids, such as 1 and 1001 for the first, so a mix-up between
        // neighbours would be seen.
        sent.back()->requestId = ++n;
        sent.back()->sourceId = 1000 + n;
        // Each call appends to the body, so the commands are read back in the order of these
        // calls.
        frame.setCommand(*sent.back());
        expected.push_back(cmdtest::encode(*sent.back()));
    }
    // Made a second time only for the names in the trace; the values compared come from the
    // commands in sent.
    const auto cases = roundTripCases();
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        NzMessaging::CzCommandPtr got = frame.takeCommand();
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->getClassId(), sent[i]->getClassId());
        EXPECT_EQ(got->requestId, sent[i]->requestId);
        EXPECT_EQ(got->sourceId, sent[i]->sourceId);
        EXPECT_EQ(cmdtest::encode(*got), expected[i]);
    }
    EXPECT_EQ(frame.getCommand(), nullptr);
}

TEST_F(CommandTest, ExtraBytesOfANewerSenderAreSkipped)
{
    // The quit body claims 5 bytes but its class knows only the two ids. The reader goes on behind
    // the claimed length, past AA BB CC, and finds the join command.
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

// A body of 130 bytes has a length of two bytes (82 01); the command behind it is read.
TEST_F(CommandTest, ABodyLengthOfTwoBytesIsRead)
{
    // 82 01 is 2 + 1 * 128 = 130: request id 7, source id 0 and 128 filler bytes that the quit
    // command does not know.
    CzMessage m = messageOf(concat({idOf("CmQuitGame"), {0xDE, 0x82, 0x01, 0x07, 0x00}, Bytes(128, 0xAA),
                                    idOf("CmJoinGameCmd"), {0xDE, 0x06, 0x00, 0x00, 0x05, 0x02, 0x01, 0x78}}));
    NzMessaging::CzCommandPtr quit = m.takeCommand();
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->bodyLength, 130u);
    EXPECT_EQ(quit->requestId, 7u);
    NzMessaging::CzCommandPtr join = m.takeCommand();
    ASSERT_NE(join, nullptr);
    EXPECT_EQ(static_cast<CmJoinGameCmd*>(join.get())->m_nChairId, 5u);
    EXPECT_EQ(m.takeCommand(), nullptr);
}

TEST_F(CommandTest, BrokenCommandsAreRefusedAndEndTheFrame)
{
    // A complete command that would be read if it stood alone, so getting nothing on the second
    // call shows that the frame has ended.
    const Bytes quitAfter = concat({idOf("CmQuitGame"), {0xDE, 0x02, 0x00, 0x00}});
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"short body", concat({idOf("CmJoinGameCmd"), {0xDE, 0x03, 0x00, 0x00, 0x05, 0x02, 0x01, 0x78}})},
        {"body beyond the frame", concat({idOf("CmJoinGameCmd"), {0xDE, 0x06, 0x00, 0x00, 0x05}})},
        {"bad marker", concat({idOf("CmQuitGame"), {0xDF, 0x02, 0x00, 0x00}})},
        {"no marker", idOf("CmQuitGame")},
        {"marker without a length", concat({idOf("CmQuitGame"), {0xDE}})},
        {"cut varint length", concat({idOf("CmQuitGame"), {0xDE, 0x80}})},
        {"unknown class", concat({u32le(0x12345678u), {0xDE, 0x02, 0x00, 0x00}})},
        {"not a command", concat({idOf("CzObject"), {0xDE, 0x02, 0x00, 0x00}})},
        {"the command base", concat({idOf("CzCommand"), {0xDE, 0x02, 0x00, 0x00}})},
        {"cut class id", {0x3E, 0x18}},
        {"string beyond its body", concat({idOf("CmThrownMsg"), {0xDE, 0x04, 0x00, 0x00, 0x01, 0x05, 'a', 'b'}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The complete command directly follows the broken bytes, so where a case stops short its
        // bytes are read next. Without a marker, for instance, 0x3E stands where 0xDE is needed.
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
    // The instance goes back with its ticket still set. The body below holds no ticket bytes that
    // could overwrite it, so only a reset can empty the field before the next use.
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
        // Serves as the expected seat count and also as the expected value of the last seat, since
        // the seats are numbered from 1.
        uint32_t seats;
    } rows[] = {
        {"four read by a ten-seat program", &four, 10, 4},
        {"four read by a four-seat program", &four, 4, 4},
        {"ten read by a four-seat program", &ten, 4, 10},
        {"ten read by a ten-seat program", &ten, 10, 10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The two added bytes are the ids: 18 for four seats and 24 for ten, both small enough for
        // a one-byte varint.
        Bytes body = {0xDE, uint8_t(row.fields->size() + 2), 0, 0};
        body.insert(body.end(), row.fields->begin(), row.fields->end());
        CzMessage m = messageOf(concat({idOf("CmJoinGameCmdOp"), body}));
        CmJoinGameCmdOp::setProcessSeatForm(row.processForm);
        NzMessaging::CzCommandPtr got = m.takeCommand();
        // Put back before the checks, because the form is shared by the program and a failed
        // ASSERT would leave the test with it changed.
        CmJoinGameCmdOp::setProcessSeatForm(4);
        ASSERT_NE(got, nullptr);
        auto* op = static_cast<CmJoinGameCmdOp*>(got.get());
        EXPECT_EQ(op->m_seatCount, row.seats);
        EXPECT_EQ(op->m_seats[row.seats - 1], row.seats);
        // These three follow the seats, so they come out right only if the correct number of seats
        // was read.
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
    // The failed check above would not stop the test, so a command returned against expectation is
    // still given back here.
    CzMessage::releaseCommand(got);
}

TEST_F(CommandTest, UserInfoItemsAreClampedToFifty)
{
    // A sender announcing 60 entries but carrying the 50 that fit.
    CzByteStream fields(0);
    fields.writeVarint(0).writeVarint(0); // requestId, sourceId
    // User id 1, only the items group, word 0, and then the count that is too high.
    fields.writeVarint(1).writeU32(CmUserInfoOp::Items).writeU32(0).writeVarint(60);
    // Each value names its place: column 3, entry 49 holds 3049. A reader that took 60 per column
    // would find 3030 as the first value of column 3 instead of 3000.
    for (uint32_t k = 0; k < 4; ++k)
        for (uint32_t i = 0; i < 50; ++i)
            fields.writeVarint(k * 1000 + i);
    for (uint32_t i = 0; i < 50; ++i)
        fields.writeString(CzString(std::u16string(1, char16_t(u'A' + i % 26))));
    CzByteStream body(0);
    // The length covers the two ids as well, since they were written into fields first.
    body.writeU8(0xDE).writeVarint(fields.size()).writeStream(fields);
    CzMessage m = messageOf(concat({idOf("CmUserInfoOp"), bytesOf(body)}));
    NzMessaging::CzCommandPtr got = m.takeCommand();
    ASSERT_NE(got, nullptr);
    auto* op = static_cast<CmUserInfoOp*>(got.get());
    EXPECT_EQ(op->m_itemCount, 50u);
    EXPECT_EQ(op->m_items[0][49], 49u);
    EXPECT_EQ(op->m_items[3][0], 3000u);
    EXPECT_EQ(op->m_items[3][49], 3049u);
    // Entry 49 has the letter at 49 % 26 = 23 places after A, which is X.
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

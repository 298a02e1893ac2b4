// Every lobby command against bodies written by hand from its layout, the
// list commands' clamping and truncation, and the lobby's registration list.

#include "atrium/commands/LobbyCommands.h"
#include "atrium/commands/LocationListCommands.h"
#include "foundation/core/CzClassRegistry.h"
#include "foundation/messaging/CzMessage.h"

#include "CommandBytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using cmdtest::Bytes;
using NzFoundation::CzString;

namespace {

// One hand-worked wire example, used by two tests: make builds a new command on every call, so no
// test sees values left by another, and body is the exact encoding expected of it.
struct Row {
    const char* name;
    std::function<NzMessaging::CzCommand*()> make; // a filled command (owned by the caller)
    Bytes body;                                     // marker, length, request and source ids, fields
};

// T has to be named at the call, because the rows pass generic lambdas from which it can't be
// deduced. Fields the lambda doesn't set keep the defaults of a new T, and the row's bytes rely on
// those as well.
template <class T>
std::function<NzMessaging::CzCommand*()> filled(std::function<void(T&)> fill)
{
    return [fill]() {
        auto* c = new T();
        fill(*c);
        return c;
    };
}

// In each body the length after 0xDE counts everything behind it, the two ids included. Most
// numbers are varints, seven bits a byte with the low bits first: 300 is 0xAC 0x02, so the first
// row has two id bytes plus two field bytes, length 4. A zero still takes a byte, which is why the
// leaving row has length 3.
const Row kRows[] = {
    {"CmLocationChange to 300 as request 2", filled<CmLocationChange>([](auto& c) {
         c.requestId = 2;
         c.locationId = 300;
     }),
     {0xDE, 0x04, 0x02, 0x00, 0xAC, 0x02}},
    {"CmLocationChange to 0 (leaving)", filled<CmLocationChange>([](auto&) {}), {0xDE, 0x03, 0x00, 0x00, 0x00}},
    {"CmLogin", filled<CmLogin>([](auto& c) {
         c.userName = CzString(u"ab");
         c.password = CzString(u"pw");
         c.domain = 1;
     }),
     {0xDE, 0x0A, 0x00, 0x00, 0x02, 'a', 'b', 0x02, 'p', 'w', 0x01, 0x00}},
    {"CmLoginOp", filled<CmLoginOp>([](auto& c) {
         // The two leading words are four bytes each, low byte first, not varints: 300 is 2C 01 00
         // 00.
         c.userId = 300;
         c.secondWord = 7;
         // The 64-bit value goes out as two varints, the high half first: 0x100000005 becomes 01,
         // then 05. A value above 32 bits is needed to show the order of the halves.
         c.goldCredit = 0x100000005ull;
         c.couponCount = 200;
         c.locationId = 1001;
         // The length before a string counts UTF-8 bytes, not characters: this single character is
         // written as 03 E7 8E 8B.
         c.nickname = CzString(u"\u738B");
         c.empiricalValue = 1000;
         c.modelId = 3;
         c.clothesId = 4;
         c.sex = 'M';
     }),
     {0xDE, 0x1B, 0x00, 0x00, 0x2C, 0x01, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x01, 0x05, 0x00, 0xC8, 0x01,
      0xE9, 0x07, 0x03, 0xE7, 0x8E, 0x8B, 0x00, 0xE8, 0x07, 0x03, 0x04, 0x4D}},
    {"CmLoginOut", filled<CmLoginOut>([](auto& c) {
         // This value takes four bytes, low byte first, while the three that follow take one byte
         // each here, giving length 2 + 4 + 3 = 9.
         c.value = 1;
         c.values[0] = 2, c.values[1] = 3, c.values[2] = 4;
     }),
     {0xDE, 0x09, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x03, 0x04}},
    {"CmLocationChangeOp", filled<CmLocationChangeOp>([](auto& c) {
         // The new location is written before the old one; two different ids make a swap visible.
         c.newLocationId = 1001;
         c.oldLocationId = 130;
     }),
     {0xDE, 0x06, 0x00, 0x00, 0xE9, 0x07, 0x82, 0x01}},
    {"CmLocationInfoOp with a 3-byte block", filled<CmLocationInfoOp>([](auto& c) {
         // The block has no length of its own on the wire. Its size is whatever the command's
         // length leaves after the two ids: 5 - 2 = 3.
         c.block.writeU8(9).writeU8(8).writeU8(7);
     }),
     {0xDE, 0x05, 0x00, 0x00, 0x09, 0x08, 0x07}},
    {"CmGetUserSizeFromLocationId", filled<CmGetUserSizeFromLocationId>([](auto& c) {
         const uint32_t ids[] = {1001, 5};
         c.setLocations(ids, 2);
     }),
     {0xDE, 0x06, 0x00, 0x00, 0x02, 0xE9, 0x07, 0x05}},
    {"CmGetUserSizeFromLocationIdOp", filled<CmGetUserSizeFromLocationIdOp>([](auto& c) {
         // The arrays aren't interleaved: the count comes first, then all the location ids, then
         // all the values.
         c.count = 2;
         c.locationIds[0] = 1001, c.locationIds[1] = 5;
         c.values[0] = 12, c.values[1] = 0;
     }),
     {0xDE, 0x08, 0x00, 0x00, 0x02, 0xE9, 0x07, 0x05, 0x0C, 0x00}},
    {"CmGetOneUserIdFormLocations", filled<CmGetOneUserIdFormLocations>([](auto& c) {
         const uint32_t ids[] = {130};
         c.setLocations(ids, 1);
     }),
     {0xDE, 0x05, 0x00, 0x00, 0x01, 0x82, 0x01}},
    {"CmGetOneUserIdFormLocationsOp", filled<CmGetOneUserIdFormLocationsOp>([](auto& c) {
         c.count = 1;
         c.locationIds[0] = 130;
         c.values[0] = 300;
     }),
     {0xDE, 0x07, 0x00, 0x00, 0x01, 0x82, 0x01, 0xAC, 0x02}},
    {"CmGetUserIdsFormOneLocations", filled<CmGetUserIdsFormOneLocations>([](auto& c) {
         c.locationId = 301;
         c.pageNo = 1;
     }),
     {0xDE, 0x05, 0x00, 0x00, 0xAD, 0x02, 0x01}},
    {"CmGetUserIdsFormOneLocationsOp", filled<CmGetUserIdsFormOneLocationsOp>([](auto& c) {
         c.locationId = 301;
         c.count = 2;
         c.userIds[0] = 300, c.userIds[1] = 5;
     }),
     {0xDE, 0x09, 0x00, 0x00, 0xAD, 0x02, 0x02, 0x00, 0xAC, 0x02, 0x05}},
    {"CmAutoEnterServiceLocation", filled<CmAutoEnterServiceLocation>([](auto& c) {
         c.locationId = 1001;
         c.chairCount = 4;
     }),
     {0xDE, 0x05, 0x00, 0x00, 0xE9, 0x07, 0x04}},
    {"CmSysMsg", filled<CmSysMsg>([](auto& c) {
         c.text = CzString(u"hi");
         c.kind = 2;
     }),
     {0xDE, 0x06, 0x00, 0x00, 0x02, 'h', 'i', 0x02}},
};

using CommandPtr = std::unique_ptr<NzMessaging::CzCommand>;

// Makes an empty command of the same class as like, so that a decode into it can't pass on values
// already set. The cast isn't checked at run time; it holds because like is itself a command. The
// caller owns the result.
CommandPtr fresh(const NzMessaging::CzCommand& like)
{
    return CommandPtr(static_cast<NzMessaging::CzCommand*>(like.createInstance()));
}

}

TEST(LobbyCommands, EveryCommandIsWrittenAndReadByteExact)
{
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        CommandPtr sent(row.make());
        EXPECT_EQ(cmdtest::encode(*sent), row.body);

        // Encoding what was read shows that no field was lost or misplaced, without comparing the
        // members of each class one by one.
        CommandPtr read = fresh(*sent);
        ASSERT_TRUE(cmdtest::decode(row.body, *read));
        EXPECT_EQ(cmdtest::encode(*read), row.body);
    }
}

TEST(LobbyCommands, ShortBodiesFailAndLongerOnesAreSkipped)
{
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        CommandPtr sent(row.make());
        const bool hasFields = cmdtest::fields(row.body).size() > 0;
        // A body without fields has nothing to cut. CmLocationInfoOp is left out because a shorter
        // block is still a valid one. The name is searched, not compared, since row names can
        // carry extra words.
        if (hasFields && std::string(row.name).find("CmLocationInfoOp") == std::string::npos) {
            CommandPtr cut = fresh(*sent);
            EXPECT_FALSE(cmdtest::decode(cmdtest::resize(row.body, 1), *cut));
        }
        // A newer sender's appended bytes are skipped (the block takes them all).
        if (std::string(row.name).find("CmLocationInfoOp") != std::string::npos)
            continue;
        CommandPtr longer = fresh(*sent);
        ASSERT_TRUE(cmdtest::decode(cmdtest::resize(row.body, -3), *longer));
        // The extra bytes must not be kept either: encoding again gives the original body, not the
        // longer one.
        EXPECT_EQ(cmdtest::encode(*longer), row.body);
    }
}

TEST(LobbyCommands, ListCountsAboveTwoHundredKeepTheArraysAligned)
{
    // A sender that announces 250 entries per array and carries them all.
    NzFoundation::CzByteStream fields(0);
    // The first two zeros are the request and source ids, then comes the count. The ids run from 1
    // to 250 and the values from 1001 to 1250, so an entry tells which array and position it came
    // from.
    fields.writeVarint(0).writeVarint(0).writeVarint(250);
    for (uint32_t i = 0; i < 250; ++i)
        fields.writeVarint(i + 1);
    for (uint32_t i = 0; i < 250; ++i)
        fields.writeVarint(1000 + i + 1);
    Bytes body = {0xDE};
    NzFoundation::CzByteStream len(0);
    // The length can be written only once the fields are complete. They are well over 127 bytes
    // here, so it takes more than one byte.
    len.writeVarint(fields.size());
    body.insert(body.end(), len.data(), len.data() + len.size());
    body.insert(body.end(), fields.data(), fields.data() + fields.size());

    CmGetUserSizeFromLocationIdOp op;
    ASSERT_TRUE(cmdtest::decode(body, op));
    // The count is clamped to 200, but the reader still has to consume the 50 surplus ids. If it
    // stopped after 200, the values would start with 201 instead of 1001.
    EXPECT_EQ(op.count, 200u);
    EXPECT_EQ(op.locationIds[199], 200u);
    EXPECT_EQ(op.userCount(0), 1001u);   // the second array's first entry, not the first array's 201st
    EXPECT_EQ(op.userCount(199), 1200u);

    // The writer never sends more than 200 either.
    CmGetUserSizeFromLocationId ask;
    std::vector<uint32_t> ids(250);
    for (uint32_t i = 0; i < 250; ++i)
        ids[i] = i + 1;
    ask.setLocations(ids.data(), 250);
    EXPECT_EQ(ask.count, 200u);
    Bytes sent = cmdtest::fields(cmdtest::encode(ask));
    ASSERT_EQ(sent.size(), 2u + 127u + 73u * 2u); // varint 200; ids 1..127 one byte, 128..200 two
    EXPECT_EQ(sent[0], 0xC8);
    EXPECT_EQ(sent[1], 0x01);

    CmGetOneUserIdFormLocationsOp reply;
    reply.count = 250; // set past the capacity by hand: still 200 on the wire
    Bytes replyFields = cmdtest::fields(cmdtest::encode(reply));
    // Two bytes for the count, then 200 ids and 200 values, all still zero and so one byte each.
    EXPECT_EQ(replyFields.size(), 2u + 400u);
}

TEST(LobbyCommands, TruncatedListBodiesFail)
{
    struct Case {
        const char* name;
        CommandPtr command;
        Bytes body;
    };
    // The length in each body matches the bytes present, so decoding has to fail on the fields
    // running out, not on a wrong length. The last count is the varint for 0xFFFFFFFF, the largest
    // 32-bit value.
    Case cases[] = {
        {"three ids announced, two carried", CommandPtr(new CmGetUserSizeFromLocationId),
         {0xDE, 0x05, 0x00, 0x00, 0x03, 0x01, 0x02}},
        {"two locations, one count", CommandPtr(new CmGetUserSizeFromLocationIdOp),
         {0xDE, 0x06, 0x00, 0x00, 0x02, 0x01, 0x02, 0x09}},
        {"a page of two users with one", CommandPtr(new CmGetUserIdsFormOneLocationsOp),
         {0xDE, 0x07, 0x00, 0x00, 0xAD, 0x02, 0x02, 0x00, 0x05}},
        {"a huge count with nothing behind it", CommandPtr(new CmGetOneUserIdFormLocationsOp),
         {0xDE, 0x07, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
    };
    // By reference, as a Case owns its command through a unique_ptr and can't be copied.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(cmdtest::decode(c.body, *c.command));
    }
}

TEST(LobbyCommands, LocationInfoBlockTakesTheRestOfItsBodyOnly)
{
    // Commands taken from a message are created by their class id, so the classes have to be
    // registered first.
    registerLobbyCommands();
    // A 10-byte block, then a CmLocationChangeOp in the same frame.
    auto idBytes = [](const char* name) {
        // In a message each command is preceded by the CRC of its class name, four bytes with the
        // low byte first.
        uint32_t id = NzFoundation::classNameCrc(name);
        return Bytes{uint8_t(id), uint8_t(id >> 8), uint8_t(id >> 16), uint8_t(id >> 24)};
    };
    Bytes body = idBytes("CmLocationInfoOp");
    // Length 0x0C is 12: two id bytes and the ten of the block. A block that ran on to the end of
    // the message would swallow the ten bytes of the command behind it.
    const Bytes info = {0xDE, 0x0C, 0x00, 0x00, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    body.insert(body.end(), info.begin(), info.end());
    Bytes next = idBytes("CmLocationChangeOp");
    body.insert(body.end(), next.begin(), next.end());
    const Bytes change = {0xDE, 0x04, 0x00, 0x00, 0x05, 0x06};
    body.insert(body.end(), change.begin(), change.end());

    NzMessaging::CzMessage m;
    m.body.writeBytes(body.data(), body.size());
    NzMessaging::CzCommandPtr first = m.takeCommand();
    ASSERT_NE(first, nullptr);
    auto* block = dynamic_cast<CmLocationInfoOp*>(first.get());
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(block->block.size(), 10u);
    EXPECT_EQ(block->block.data()[9], 9);
    // Succeeds only if the first command left the read position exactly at the next class id.
    NzMessaging::CzCommandPtr second = m.takeCommand();
    ASSERT_NE(second, nullptr);
    auto* op = dynamic_cast<CmLocationChangeOp*>(second.get());
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->newLocationId, 5u);
    EXPECT_EQ(op->oldLocationId, 6u);

    // A pooled instance starts with an empty block again.
    first.reset();
    // The first command has been let go by now, so its instance can be reused below; block pointed
    // into it and must not be used any more.
    NzMessaging::CzMessage empty;
    Bytes none = idBytes("CmLocationInfoOp");
    // Length 2 covers just the two ids, so bytes found in the block could only be left over from
    // earlier use.
    none.insert(none.end(), {0xDE, 0x02, 0x00, 0x00});
    empty.body.writeBytes(none.data(), none.size());
    NzMessaging::CzCommandPtr again = empty.takeCommand();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(static_cast<CmLocationInfoOp*>(again.get())->block.size(), 0u);
}

TEST(LobbyCommands, TheLobbysClassesAreRegistered)
{
    // The registry is shared by the whole process, but the test registers for itself so that it
    // also passes when run alone.
    registerLobbyCommands();
    registerLobbyCommands(); // twice is harmless
    const char* names[] = {
        "CzObject", "CzCommand", "CmChatEnterRoom", "CmChatEnterTable", "CmChatExitTable", "CmChatExitRoom", "CmChat",
        "CmChatError", "CmJoinGameCmd", "CmJoinGameCmdOp", "CmLocationInfoOp", "CmLocationChange",
        "CmLocationChangeOp", "CmGetUserSizeFromLocationId", "CmGetUserSizeFromLocationIdOp",
        "CmGetOneUserIdFormLocations", "CmGetOneUserIdFormLocationsOp", "CmGetUserIdsFormOneLocations",
        "CmGetUserIdsFormOneLocationsOp", "CmAutoEnterServiceLocation", "CmLogin", "CmLoginOp", "CmLoginOut",
        "CmQuitGame", "CmNeedReconnect", "CmSrvInfo", "CmSysMsg", "CmThrownMsg", "CmUserInfo", "CmUserInfoOp",
        "CmUserLeaveGameServer", "CmUserLeaveGameServerOp"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const auto* record = NzFoundation::CzClassRegistry::instance().find(NzFoundation::classNameCrc(name));
        ASSERT_NE(record, nullptr);
        // The lookup goes by CRC alone; comparing the name shows that the id leads to this class
        // and not to another with the same CRC.
        EXPECT_STREQ(record->name, name);
    }
}

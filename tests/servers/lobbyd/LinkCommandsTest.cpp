// The bytes of the game servers' link commands and of the room-chat ticket
// behind CmLocationChangeOp, written from their layouts.
#include "servers/common/LinkCommands.h"

#include "CommandBytes.h"

#include "atrium/commands/LobbyCommands.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using cmdtest::Bytes;

// One command and the bytes it must turn into. Each call of make builds a new command that the
// caller owns; the byte-exact test calls it three times per row, for writing, for reading and for
// the cut body.
struct Row {
    const char* name;
    std::function<NzMessaging::CzCommand*()> make;
    Bytes fields; // after marker, length, request 1 and source 2
    bool optionalTail = false; // the last field may be left out
};

// The length counts the request and source bytes too, hence the + 2: seven field bytes give 9. It
// is written as a single byte, so this suits short bodies only.
Bytes body(const Bytes& fields)
{
    Bytes b{0xDE, static_cast<uint8_t>(fields.size() + 2), 0x01, 0x02};
    b.insert(b.end(), fields.begin(), fields.end());
    return b;
}

// Sets the ids that body() writes as 1 and 2. The pointer comes back in its own type, so a row can
// go on to fill in that command's fields.
template <class T>
T* withIds(T* c)
{
    c->requestId = 1;
    c->sourceId = 2;
    return c;
}

// Numbers go out seven bits to a byte, low bits first, the top bit set on all but the last byte:
// 300 is 2 * 128 + 44, so 0xAC, 0x02. A negative 64-bit amount fills both halves: -40 is
// 0xFFFFFFFF (FF FF FF FF 0F), then 0xFFFFFFD8 (D8 FF FF FF 0F). Strings and lists start with
// their count.
const Row kRows[] = {
    {"hello", [] { auto* c = withIds(new CmLinkHello); c->source = NzFoundation::CzString("lord"); c->proof = NzFoundation::CzString("p"); return c; },
     {0x04, 'l', 'o', 'r', 'd', 0x01, 'p'}},
    {"welcome", [] { auto* c = withIds(new CmLinkWelcome); c->lastReport = 0x100000005ull; return c; },
     {0x01, 0x05}}, // u64 as two varints, the high half first
    {"challenge", [] { auto* c = withIds(new CmLinkChallenge); c->challenge = NzFoundation::CzString("ab"); return c; },
     {0x02, 'a', 'b'}},
    {"user ask", [] { auto* c = withIds(new CmLinkUserAsk); c->userId = 300; return c; }, {0xAC, 0x02}},
    {"user ask about a chair", [] { auto* c = withIds(new CmLinkUserAsk); c->userId = 300; c->chairId = 5; return c; },
     {0xAC, 0x02, 0x05}, true},
    {"user", [] { auto* c = withIds(new CmLinkUser); c->userId = 5; c->known = 1; c->nickname = NzFoundation::CzString("a"); c->wealth = -1; c->seated = 1; return c; },
     {0x05, 0x01, 0x01, 'a', 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0x01}, true},
    {"hand report", [] { auto* c = withIds(new CmLinkHandReport); c->number = 7; c->seats = {{9, 40, 10}, {12, -40, 10}}; return c; },
     {0x00, 0x07, 0x02, 0x09, 0x00, 0x28, 0x0A, 0x0C, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0xD8, 0xFF, 0xFF, 0xFF, 0x0F, 0x0A}},
    {"hand report with chairs and round results", [] { auto* c = withIds(new CmLinkHandReport); c->number = 7; c->seats = {{9, 40, 10, 300, 1}, {12, -40, 10, 10010001, 2}}; return c; },
     {0x00, 0x07, 0x02, 0x09, 0x00, 0x28, 0x0A, 0x0C, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0xD8, 0xFF, 0xFF, 0xFF, 0x0F, 0x0A,
      0x02, 0xAC, 0x02, 0x01, 0x91, 0xFB, 0xE2, 0x04, 0x02}},
    {"hand ack", [] { auto* c = withIds(new CmLinkHandAck); c->number = 7; return c; }, {0x00, 0x07}},
    {"playing", [] { auto* c = withIds(new CmLinkPlaying); c->running = 1; c->players = {{9, 300}, {12, 10010001}}; return c; },
     {0x01, 0x02, 0x09, 0xAC, 0x02, 0x0C, 0x91, 0xFB, 0xE2, 0x04}},
    {"seat left", [] { auto* c = withIds(new CmLinkSeatLeft); c->userId = 9; c->chairId = 300; return c; },
     {0x09, 0xAC, 0x02}},
    {"location change with a room-chat ticket", [] { auto* c = withIds(new CmLocationChangeOp); c->newLocationId = 300; c->oldLocationId = 2; c->m_chatTicket = NzFoundation::CzString("ab"); return c; },
     {0xAC, 0x02, 0x02, 0x02, 'a', 'b'}, true},
    {"location change without one", [] { auto* c = withIds(new CmLocationChangeOp); c->newLocationId = 300; c->oldLocationId = 2; return c; },
     {0xAC, 0x02, 0x02}},
};

TEST(LinkCommands, AreWrittenAndReadByteExact)
{
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<NzMessaging::CzCommand> sent(row.make());
        EXPECT_EQ(cmdtest::encode(*sent), body(row.fields));
        std::unique_ptr<NzMessaging::CzCommand> read(row.make());
        // make() has already filled in the expected values. Without the reset, a decode that
        // skipped a field would still write the right bytes afterwards.
        read->reset();
        ASSERT_TRUE(cmdtest::decode(body(row.fields), *read));
        EXPECT_EQ(cmdtest::encode(*read), body(row.fields));
        // A cut body fails, except in an optional last field, which is then left out.
        std::unique_ptr<NzMessaging::CzCommand> cut(row.make());
        cut->reset();
        EXPECT_EQ(cmdtest::decode(cmdtest::resize(body(row.fields), 1), *cut), row.optionalTail);
        // The ticket's length byte still says 2 with only 'a' behind it: the decode succeeds, and
        // the ticket must come out empty rather than half read.
        if (auto* change = dynamic_cast<CmLocationChangeOp*>(cut.get()); change && row.optionalTail) {
            EXPECT_TRUE(change->m_chatTicket.empty());
        }
    }
}

TEST(LinkCommands, AHandReportOfMoreSeatsThanATableHasIsRefused)
{
    CmLinkHandReport report;
    // Eleven complete seats of four bytes follow the count, so the body does not run short and the
    // number of seats is what gets it refused.
    Bytes fields{0x00, 0x07, 11};
    for (int i = 0; i < 11; ++i)
        fields.insert(fields.end(), {0x01, 0x00, 0x00, 0x00});
    EXPECT_FALSE(cmdtest::decode(body(fields), report));
}

TEST(LinkCommands, AHandReportsChairsMustNameEverySeat)
{
    // Two seats, then chairs for one: refused.
    CmLinkHandReport report;
    // The seats are {9, 40, 10} and {12, 1, 10}; the chair list then has a count of 1 and the
    // single pair 300, 1.
    Bytes fields{0x00, 0x07, 0x02, 0x09, 0x00, 0x28, 0x0A, 0x0C, 0x00, 0x01, 0x0A, 0x01, 0xAC, 0x02, 0x01};
    EXPECT_FALSE(cmdtest::decode(body(fields), report));
}

TEST(LinkCommands, APlayingListLongerThanItsCapIsRefused)
{
    CmLinkPlaying playing;
    Bytes fields{0x01, 0x81, 0x02}; // 257 players
    for (int i = 0; i < 257; ++i)
        fields.insert(fields.end(), {0x01, 0x01});
    // 257 players of two bytes make 517 field bytes with the three in front, too many for the
    // one-byte length of body() above, so cmdtest::body frames them.
    EXPECT_FALSE(cmdtest::decode(cmdtest::body(fields), playing));
}

}

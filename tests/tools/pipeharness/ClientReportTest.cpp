// Lines written for what a client sends: one per command, the ticket never
// shown, unreadable commands named by their class id.
#include "ClientReport.h"

#include "foundation/commands/CommonCommands.h"

#include <gtest/gtest.h>

using namespace pipeharness;

namespace {

// Encodes and decodes a frame as the pipe would carry it.
std::deque<ClientCommand> roundTrip(NzMessaging::CzMessage& frame)
{
    NzFoundation::CzByteStream wire;
    frame.encode(wire);
    NzMessaging::CzMessage in;
    // decode() gets only what follows the header, so pointer and length both move by kHeaderSize;
    // moving the pointer alone would let it read past the end of wire. The user id survives this,
    // as the header=77 in the expected lines shows.
    EXPECT_TRUE(in.decode(wire.data() + NzMessaging::CzMessage::kHeaderSize,
                          wire.size() - NzMessaging::CzMessage::kHeaderSize));
    std::deque<ClientCommand> out;
    takeClientCommands(in, out);
    return out;
}

}

TEST(ClientReport, DescribesEachCommandOnOneLine)
{
    registerCommonCommands();
    CmThrownMsg plain;
    plain.m_msgId = 2104;
    CmThrownMsg texts;
    texts.m_msgId = 3020;
    texts.text1 = NzFoundation::CzString("say \"hi\"\nnow");
    texts.text2 = NzFoundation::CzString("\xE4\xB8\xAD\\");
    CmJoinGameCmdOp seats;
    // Only seats 0 and 2 are set. The expected "seats=5,0,9,0" therefore also relies on a new
    // command having its other seats at zero.
    seats.m_seats[0] = 5;
    seats.m_seats[2] = 9;
    seats.m_userId = 5;
    seats.m_chairId = 30000;
    seats.m_chatRoomId = 3;
    CmJoinGameCmd join;
    join.m_nChairId = 30001;
    join.m_index = 1;
    join.m_checkString = NzFoundation::CzString("5.30001.99.secret");
    CmNeedReconnect reconnect;
    reconnect.value1 = 30001;
    reconnect.value2 = 3;
    CmQuitGame quit;

    struct Case {
        const char* name;
        NzMessaging::CzCommand* command;
        const char* line;
    } cases[] = {
        {"notice without texts", &plain, "CmThrownMsg code=2104 header=77"},
        {"notice with texts escaped", &texts,
         "CmThrownMsg code=3020 text1=\"say \\\"hi\\\"\\x0Anow\" text2=\"\xE4\xB8\xAD\\\\\" header=77"},
        {"join reply", &seats, "CmJoinGameCmdOp seats=5,0,9,0 user=5 chair=30000 room=3 header=77"},
        {"join without its ticket", &join, "CmJoinGameCmd chair=30001 index=1 header=77"},
        {"reconnect", &reconnect, "CmNeedReconnect chair=30001 room=3 header=77"},
        {"fieldless", &quit, "CmQuitGame header=77"},
    };
    // Each case gets a frame of its own, so exactly one command must come out.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NzMessaging::CzMessage frame;
        frame.userId = 77;
        frame.setCommand(*c.command);
        auto out = roundTrip(frame);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(describeClientCommand(out[0]), c.line);
    }
}

TEST(ClientReport, StopsAtACommandItCannotRead)
{
    registerCommonCommands();
    NzMessaging::CzMessage frame;
    frame.userId = 3;
    CmQuitGame quit;
    frame.setCommand(quit);
    // This is the start of a command written by hand: a class id, then the marker byte. With no
    // class behind the id there is nothing to decode the rest with, so reading ends here.
    frame.body.writeU32(0x12345678); // a class nobody registered
    frame.body.writeU8(NzMessaging::CzCommand::kMarker);
    frame.setCommand(quit); // never reached
    auto out = roundTrip(frame);
    // Two entries, not three: the first quit and the unreadable command. The quit behind it is
    // dropped, while the entry for the failure still carries the class id and the frame's user id.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_TRUE(out[0].is(CmQuitGame::runtimeClass()));
    EXPECT_EQ(describeClientCommand(out[1]), "unreadable class=0x12345678 header=3");
}

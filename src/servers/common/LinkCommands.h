#pragma once
// The link between a game server and the lobby server: a connection of its
// own that the game server opens to the lobby server's port. The game server
// says hello without a proof; the lobby server answers with a challenge of
// this connection, and the game server says hello again with the challenge
// signed with the servers' shared key (linkProof), so a recorded hello proves
// nothing on another connection. Then it asks for the wealth and the seating
// of users who join its tables and reports each hand's score changes,
// numbered, until the lobby server acknowledges them; the lobby server
// applies a number once. It also tells which users are in a running hand, so
// that the lobby keeps them at their table until it ends.

#include "servers/common/SeatTicket.h"

#include "foundation/core/CzString.h"
#include "foundation/messaging/CzCommand.h"

#include <cstdint>
#include <string>
#include <vector>

// Game to lobby server: str source (the game server's name, stable across
// restarts, "game@host:port"); str proof (empty: asking for a challenge).
class CmLinkHello : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmLinkHello, NzMessaging::CzCommand)
public:
    NzFoundation::CzString source;
    NzFoundation::CzString proof; // never logged

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// Lobby to game server: str challenge (hex digits), to be signed in the next
// hello on this connection. Each connection gets one, and it is good once.
class CmLinkChallenge : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmLinkChallenge, NzMessaging::CzCommand)
public:
    static constexpr size_t kMaxSize = 128;
    NzFoundation::CzString challenge;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// Lobby to game server: u64 the number of the last hand report applied.
class CmLinkWelcome : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmLinkWelcome, NzMessaging::CzCommand)
public:
    uint64_t lastReport = 0;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// Game to lobby server: varint user id; then, when a join to a chair is to be
// checked, varint chair id (absent: no chair asked about).
class CmLinkUserAsk : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmLinkUserAsk, NzMessaging::CzCommand)
public:
    uint32_t userId = 0;
    uint32_t chairId = 0;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// Lobby to game server: varint user id; u8 known; str nickname; u64 wealth
// (two's complement); u8 seated: 1 when the chair asked about is the user's in
// the lobby now (he sits there, or his hand runs there).
class CmLinkUser : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmLinkUser, NzMessaging::CzCommand)
public:
    uint32_t userId = 0;
    uint8_t known = 0;
    NzFoundation::CzString nickname;
    int64_t wealth = 0;
    uint8_t seated = 0;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// Game to lobby server: u64 report number; varint n (at most kMaxSeats); n x
// (varint user id; u64 score change, two's complement; varint experience);
// then, when any seat names its chair or a round result, varint n again and
// n x (varint chair id; u8 round result, see MatchRounds.h). A report without
// that tail names no chairs.
class CmLinkHandReport : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmLinkHandReport, NzMessaging::CzCommand)
public:
    static constexpr uint32_t kMaxSeats = 10;
    struct Seat {
        uint32_t userId = 0;
        int64_t delta = 0;
        uint32_t experience = 0;
        uint32_t chairId = 0; // 0: not named
        uint8_t result = 0;   // servers::RoundResult of the hand, for a match table
    };
    uint64_t number = 0;
    std::vector<Seat> seats;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// Lobby to game server: u64 the report number now applied (or applied before).
class CmLinkHandAck : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmLinkHandAck, NzMessaging::CzCommand)
public:
    uint64_t number = 0;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// Game to lobby server: u8 running; varint n (at most kMaxUsers); n x
// (varint user id; varint chair id). Running 1: a hand began (or runs, when
// the link is made again) with these users at these chairs; 0: their hand
// ended. The lobby server forgets what a link said when the link closes.
class CmLinkPlaying : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmLinkPlaying, NzMessaging::CzCommand)
public:
    static constexpr uint32_t kMaxUsers = 256;
    struct Player {
        uint32_t userId = 0;
        uint32_t chairId = 0;
    };
    uint8_t running = 0;
    std::vector<Player> players;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// Game to lobby server: varint user id; varint chair id. The user gave up
// the seat of that chair (left the table, or its connection went away between
// hands); the lobby server stands the player up if he still sits there.
class CmLinkSeatLeft : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmLinkSeatLeft, NzMessaging::CzCommand)
public:
    uint32_t userId = 0;
    uint32_t chairId = 0;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// The proof of a link hello: the challenge and the source, signed.
std::string linkProofText(const std::string& source, const std::string& challenge);
std::string linkProof(const servers::TicketKey& key, const std::string& source, const std::string& challenge);

// Registers the link classes. Safe to call more than once.
void registerLinkCommands();

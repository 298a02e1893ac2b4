#pragma once
// The dice game commands. The start and the reconnect snapshot carry the
// whole CDiceAL: each player as a 64-byte little-endian image (the sender's
// class-pointer words are carried but meaningless), then the counters.
// Every read fails on a short body; a player image with a die face outside
// 1 to 6 is refused.

#include "dice/rules/CDiceAL.h"
#include "foundation/messaging/CzCommand.h"

#include <cstdint>

namespace dice {

// The shared layout of CgDiceStart and CgCurGameInfo.
class DiceStateCommand : public NzMessaging::CzCommand {
public:
    static constexpr uint32_t kPlayerImageSize = 64;

    CDiceAL m_state;

    static void writePlayer(NzFoundation::CzByteStream& stream, const CDicePlayer& player);
    static bool readPlayer(NzFoundation::CzReadCursor& stream, CDicePlayer& player);

protected:
    void writeFields(NzFoundation::CzByteStream& stream) const override;
    bool readFields(NzFoundation::CzReadCursor& stream) override;
};

// Server: a new hand with both players' dice.
class CgDiceStart : public DiceStateCommand {
    NZ_DECLARE_CLASS(CgDiceStart, NzMessaging::CzCommand)
};

// Server: the reconnect snapshot.
class CgCurGameInfo : public DiceStateCommand {
    NZ_DECLARE_CLASS(CgCurGameInfo, NzMessaging::CzCommand)
};

// Both ways: a bid of count dice showing face.
class CgDiceGuess : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CgDiceGuess, NzMessaging::CzCommand)
public:
    uint32_t m_count = 0;
    uint32_t m_face = 0;
    uint32_t m_userId = 0;
    uint8_t m_flag = 0;

protected:
    void writeFields(NzFoundation::CzByteStream& stream) const override;
    bool readFields(NzFoundation::CzReadCursor& stream) override;
};

// Both ways: the player opens the last bid.
class CgDiceOpen : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CgDiceOpen, NzMessaging::CzCommand)
public:
    uint32_t m_userId = 0;

protected:
    void writeFields(NzFoundation::CzByteStream& stream) const override;
    bool readFields(NzFoundation::CzReadCursor& stream) override;
};

// Server: the hand's base stake, full 64 bits.
class CgDiceBaseMoney : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CgDiceBaseMoney, NzMessaging::CzCommand)
public:
    uint64_t m_baseStake = 0;

protected:
    void writeFields(NzFoundation::CzByteStream& stream) const override;
    bool readFields(NzFoundation::CzReadCursor& stream) override;
};

// Automatic play on (1) or off (0); registered for the card framework's
// sake, the dice table neither sends nor handles it.
class CgGameEntrust : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CgGameEntrust, NzMessaging::CzCommand)
public:
    uint32_t m_userId = 0;
    uint8_t m_entrust = 0;

protected:
    void writeFields(NzFoundation::CzByteStream& stream) const override;
    bool readFields(NzFoundation::CzReadCursor& stream) override;
};

// Registers the six dice commands; calling it again is harmless.
void registerDiceCommands();

}

#pragma once
// Mahjong notifications of a hand's start: seats, the start handshake, the
// win limits, dealer doubling, dice, wildcards and the deal.

#include "pavilion/commands/MjCommandLayouts.h"

#include <array>
#include <cstdint>

// varint[4] seat user ids (East, South, West, North).
class CmArrangeInfoOp : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmArrangeInfoOp, NzMessaging::CzCommand)
public:
    uint32_t m_seatUserIds[4] = {};

    bool run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe) override;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// u16 expireSec.
class CmWaitVerifyRequest : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmWaitVerifyRequest, NzMessaging::CzCommand)
public:
    uint16_t m_expireSec = 0;

    bool run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe) override;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// u32 user id (m_value): a player pressed start.
class CmVerifyInfo : public NzMessaging::CzU32Layout {
    NZ_DECLARE_CLASS(CmVerifyInfo, NzMessaging::CzCommand)
public:
    bool run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe) override;
};

// No fields: the hand starts.
class CmBeginGameProcess : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmBeginGameProcess, NzMessaging::CzCommand)
public:
    bool run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe) override;
};

// u32 minimum multiplier; varint[10] allowed rule ids (0xFFFFFFFF: none).
class CmMjWinRuleLimit : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmMjWinRuleLimit, NzMessaging::CzCommand)
public:
    uint32_t m_minMultiplier = 0;
    uint32_t m_ruleIds[10] = {};

    bool run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe) override;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// u32 hostId; u16 windCode; u16 timeOutSec.
class CmMJDoubleWeightBegin : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmMJDoubleWeightBegin, NzMessaging::CzCommand)
public:
    uint32_t m_hostId = 0;
    uint16_t m_windCode = 0;
    uint16_t m_timeOutSec = 0;

    bool run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe) override;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// u32 player id; u8 choice (0 sit, 1 pull, 2 pull again); u8 can-continue.
class CmMJDoubleWeightOp : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmMJDoubleWeightOp, NzMessaging::CzCommand)
public:
    uint32_t m_playerId = 0;
    uint8_t m_doubleWeightType = 0;
    uint8_t m_canContinue = 0;

    bool run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe) override;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// No fields.
class CmMJDoubleWeightEnd : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmMJDoubleWeightEnd, NzMessaging::CzCommand)
public:
    bool run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe) override;
};

// u8[4] dice.
class CmShootDiceOp : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmShootDiceOp, NzMessaging::CzCommand)
public:
    uint8_t m_dice[4] = {};

    bool run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe) override;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// u8 wildcard 1; u8 wildcard 2 (tiles or 255); u8 third throw.
class CmWildCardOp : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmWildCardOp, NzMessaging::CzCommand)
public:
    uint8_t m_wildCard1 = 0;
    uint8_t m_wildCard2 = 0;
    uint8_t m_dice3 = 0;

    bool run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe) override;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// u32 dealer id; u8 tile count n (at most 30); u16 time-out seconds; u8[n] tiles.
class CmDeliverCardsOp : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmDeliverCardsOp, NzMessaging::CzCommand)
public:
    static constexpr uint8_t kCapacity = 30;

    uint32_t m_hostId = 0;
    uint8_t m_cardCount = 0;
    uint16_t m_timeOut = 0;
    // Slots past the count hold 255.
    std::array<uint8_t, kCapacity> m_cards = filledTiles<kCapacity>();

    bool run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe) override;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

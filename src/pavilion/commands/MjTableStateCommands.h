#pragma once
// Mahjong replies about the table's state: leaving, reconnecting and the three
// snapshots of a running hand.

#include "pavilion/commands/MjCommandLayouts.h"

#include <array>
#include <cstdint>
#include <vector>

// u32 user id (m_value): a player left.
class CmQuitGameOp : public NzMessaging::CzU32Layout {
    NZ_DECLARE_CLASS(CmQuitGameOp, NzMessaging::CzCommand)
public:
    bool run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe) override;
};

// u8 reconnectResult; u8 takeOverState; u8 currentState.
class CmReconnectOp : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmReconnectOp, NzMessaging::CzCommand)
public:
    uint8_t m_reconnectResult = 0;
    uint8_t m_takeOverState = 0;
    uint8_t m_currentState = 0;

    bool run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe) override;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// u16 time-out seconds; the set header; the dice and wildcards; u8[14] own
// tiles (255 = none).
class CmRetrieveMJSetInfoWhenDoubleWeightOp : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmRetrieveMJSetInfoWhenDoubleWeightOp, NzMessaging::CzCommand)
public:
    uint16_t m_timeOutSec = 0;
    CgMjSetHeader m_header;
    CgMjDiceAndWildcards m_dice;
    uint8_t m_cards[14] = {};

    bool run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe) override;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// The set header; the dice and wildcards; u8 last tile; u8[14] own tiles;
// u8[32] laid-down sets (per seat East to North, four pairs of u8 kind and u8
// tile); u32 current player id; u8 tiles taken from the wall's start; u8 from
// its end; u8 failed mask (bit i: seat i may no longer win); then per seat East
// to North u8 count k (at most kMaxDiscards) and u8[k] discards.
class CmRetrieveCurrMJSetInfoOp : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmRetrieveCurrMJSetInfoOp, NzMessaging::CzCommand)
public:
    static constexpr uint8_t kMaxDiscards = 24;

    CgMjSetHeader m_header;
    CgMjDiceAndWildcards m_dice;
    uint8_t m_lastCard = 0;
    uint8_t m_cards[14] = {};
    uint8_t m_sets[32] = {};
    uint32_t m_currentPlayerId = 0;
    uint8_t m_takenFromStart = 0;
    uint8_t m_takenFromEnd = 0;
    uint8_t m_failToSuccessFlags = 0;
    std::array<std::vector<uint8_t>, 4> m_discards;

    bool run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe) override;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// The set header.
class CmRetrieveShowResultMJSetInfoOp : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmRetrieveShowResultMJSetInfoOp, NzMessaging::CzCommand)
public:
    CgMjSetHeader m_header;

    bool run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe) override;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

#pragma once
// Mahjong notifications of a hand's end and of the table beside play: wins,
// result and history lists, automatic play and quick phrases.

#include "pavilion/commands/MjCommandLayouts.h"

#include <cstdint>
#include <vector>

// u16 rule word; u32 winner id; u8 append flag.
class CmMJGameSuccessOp : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmMJGameSuccessOp, NzMessaging::CzCommand)
public:
    uint16_t m_ruleId = 0;
    uint32_t m_winerId = 0;
    uint8_t m_appendFlag = 0;

    bool run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe) override;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// No fields: a drawn game.
class CmNoneSuccessOp : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmNoneSuccessOp, NzMessaging::CzCommand)
public:
    bool run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe) override;
};

// varint[3] user ids; u8[42] tiles, 14 for each user in the same order (255 = none).
class CmMJShowOthersCards : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmMJShowOthersCards, NzMessaging::CzCommand)
public:
    uint32_t m_userIds[3] = {};
    uint8_t m_cards[42] = {};

    bool run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe) override;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// u16 row count r; u8 player count p; u16 hand number; u8 (kept, not used);
// varint[p] player ids; u64[r x p] values, row by row; str[r] row descriptions.
// At most kMaxRows rows and kMaxPlayers players.
class CmGameRecordList : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmGameRecordList, NzMessaging::CzCommand)
public:
    static constexpr uint32_t kMaxRows = 64;
    static constexpr uint32_t kMaxPlayers = 4;

    uint16_t m_handNumber = 0;
    uint8_t m_reserved = 0;
    // The player count is m_playerIds.size(), the row count m_descriptions.size();
    // m_values holds rows x players values (missing ones are written as 0).
    std::vector<uint32_t> m_playerIds;
    std::vector<int64_t> m_values;
    std::vector<NzFoundation::CzString> m_descriptions;

    uint32_t rowCount() const { return static_cast<uint32_t>(m_descriptions.size()); }
    uint32_t playerCount() const { return static_cast<uint32_t>(m_playerIds.size()); }

    bool run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe) override;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// u8 result: 0 granted, 1 refused.
class CmRequestTakeOverOp : public CmMjResultLayout {
    NZ_DECLARE_CLASS(CmRequestTakeOverOp, NzMessaging::CzCommand)
public:
    bool run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe) override;
};

// u8 result: 2 released, 3 still taken over.
class CmReleaseTakeOverOp : public CmMjResultLayout {
    NZ_DECLARE_CLASS(CmReleaseTakeOverOp, NzMessaging::CzCommand)
public:
    bool run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe) override;
};

// No fields: the server plays for the player.
class CmObligateTakeOver : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmObligateTakeOver, NzMessaging::CzCommand)
public:
    bool run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe) override;
};

// u16 row count r; u8 player count p; varint[p] player ids; u64[r x p] payoffs,
// row by row; u16[r] hand numbers. At most kMaxRows rows and kMaxPlayers players.
class CmRetrieveHistoryRecordListOp : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmRetrieveHistoryRecordListOp, NzMessaging::CzCommand)
public:
    static constexpr uint32_t kMaxRows = 512;
    static constexpr uint32_t kMaxPlayers = 4;

    // The row count is m_handNumbers.size(); m_payoffs holds rows x players.
    std::vector<uint32_t> m_playerIds;
    std::vector<int64_t> m_payoffs;
    std::vector<uint16_t> m_handNumbers;

    uint32_t rowCount() const { return static_cast<uint32_t>(m_handNumbers.size()); }
    uint32_t playerCount() const { return static_cast<uint32_t>(m_playerIds.size()); }

    bool run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe) override;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// u8 phrase group; u8 phrase index; varint user id; str text.
class CmSlangMsgCmdOp : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmSlangMsgCmdOp, NzMessaging::CzCommand)
public:
    uint8_t m_kind = 0;
    uint8_t m_index = 0;
    uint32_t m_userId = 0;
    NzFoundation::CzString m_text;

    bool run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe) override;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

#pragma once
// Mahjong notifications of play: draws, discards, claims and kongs.

#include "pavilion/commands/MjCommandLayouts.h"

#include <cstdint>

// u8 tile (255 until read); u16 time-out seconds: the player draws.
class CmDeliverOneCard : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmDeliverOneCard, NzMessaging::CzCommand)
public:
    uint8_t m_card = pavilion::CgMjTile::kNone;
    uint16_t m_timeOut = 0;

    bool run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe) override;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// u32 user id (m_value): another player draws.
class CmDeliverOneCardToUser : public NzMessaging::CzU32Layout {
    NZ_DECLARE_CLASS(CmDeliverOneCardToUser, NzMessaging::CzCommand)
public:
    bool run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe) override;
};

// u8 tile; u32 user id: a confirmed discard.
class CmPlayOneCardOp : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmPlayOneCardOp, NzMessaging::CzCommand)
public:
    uint8_t m_card = 0;
    uint32_t m_userId = 0;

    bool run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe) override;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// u8 tile; u16 time-out seconds; u16 offer (1 peng, 2 peng or exposed kong).
class CmChooseRuleFired : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmChooseRuleFired, NzMessaging::CzCommand)
public:
    uint8_t m_card = 0;
    uint16_t m_timeOut = 0;
    uint16_t m_ruleType = 0;

    bool run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe) override;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// u8 tile; u32 user id; u16 time-out seconds.
class CmCardPengOp : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmCardPengOp, NzMessaging::CzCommand)
public:
    uint8_t m_card = 0;
    uint32_t m_userId = 0;
    uint16_t m_timeOut = 0;

    bool run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe) override;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// The reply to the own concealed kong.
class CmHidenGangCmdOp : public CmMjKongReplyLayout {
    NZ_DECLARE_CLASS(CmHidenGangCmdOp, NzMessaging::CzCommand)
public:
    bool run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe) override;
};

// The reply to the own exposed kong.
class CmVisibleCardGangCmdOp : public CmMjKongReplyLayout {
    NZ_DECLARE_CLASS(CmVisibleCardGangCmdOp, NzMessaging::CzCommand)
public:
    bool run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe) override;
};

// The reply to the own added kong.
class CmVisiblePengGangCmdOp : public CmMjKongReplyLayout {
    NZ_DECLARE_CLASS(CmVisiblePengGangCmdOp, NzMessaging::CzCommand)
public:
    bool run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe) override;
};

// Another player's concealed kong.
class CmOneHidenGangCmd : public CmMjKongNoticeLayout {
    NZ_DECLARE_CLASS(CmOneHidenGangCmd, NzMessaging::CzCommand)
public:
    bool run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe) override;
};

// Another player's exposed kong.
class CmOneVisibleCardGangCmd : public CmMjKongNoticeLayout {
    NZ_DECLARE_CLASS(CmOneVisibleCardGangCmd, NzMessaging::CzCommand)
public:
    bool run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe) override;
};

// Another player's added kong.
class CmOneVisiblePengGangCmd : public CmMjKongNoticeLayout {
    NZ_DECLARE_CLASS(CmOneVisiblePengGangCmd, NzMessaging::CzCommand)
public:
    bool run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe) override;
};

// No fields.
class CmHostFollow : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmHostFollow, NzMessaging::CzCommand)
public:
    bool run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe) override;
};

// u32 user id (m_value): that player may not win any more in this hand.
class CmFailToSuccessFlag : public NzMessaging::CzU32Layout {
    NZ_DECLARE_CLASS(CmFailToSuccessFlag, NzMessaging::CzCommand)
public:
    bool run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe) override;
};

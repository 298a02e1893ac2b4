/*
 * Declares one class per request, so that the type alone selects the handler method through the
 * run() override. Requests with a tile take that field, and its encoding, from
 * CmMjTileRequestLayout, and those without fields add nothing to their base. Only CmMJGameSuccess
 * declares a field here, and it therefore also overrides writeFields and readFields. The three
 * requests at the end derive straight from CzCommand and not from CmClientGameCmd.
 */
#pragma once
// The mahjong client's requests to the game server.

#include "pavilion/commands/MjCommandLayouts.h"

#include <cstdint>

// No fields.
class CmVerifyRequest : public CmClientGameCmd {
    NZ_DECLARE_CLASS(CmVerifyRequest, NzMessaging::CzCommand)
public:
    // The arguments describe the delivery and are not part of the message, so nothing here stores
    // them.
    bool run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe) override;
};

// u8 tile: the discard.
class CmPlayOneCard : public CmMjTileRequestLayout {
    // No field or encoder is declared here because the base layout supplies both; a change to that
    // layout changes the tile requests together.
    NZ_DECLARE_CLASS(CmPlayOneCard, NzMessaging::CzCommand)
public:
    bool run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe) override;
};

// No fields.
class CmCardPeng : public CmClientGameCmd {
    NZ_DECLARE_CLASS(CmCardPeng, NzMessaging::CzCommand)
public:
    bool run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe) override;
};

// u8 tile: the concealed kong.
class CmHidenGangCmd : public CmMjTileRequestLayout {
    NZ_DECLARE_CLASS(CmHidenGangCmd, NzMessaging::CzCommand)
public:
    bool run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe) override;
};

// No fields.
class CmVisibleCardGangCmd : public CmClientGameCmd {
    // This kong request carries no tile, while the concealed and added kongs do, so the handler
    // method cannot take one from the command.
    NZ_DECLARE_CLASS(CmVisibleCardGangCmd, NzMessaging::CzCommand)
public:
    bool run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe) override;
};

// u8 tile: the added kong.
class CmVisiblePengGangCmd : public CmMjTileRequestLayout {
    NZ_DECLARE_CLASS(CmVisiblePengGangCmd, NzMessaging::CzCommand)
public:
    bool run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe) override;
};

// No fields.
class CmNoneSuccess : public CmClientGameCmd {
    NZ_DECLARE_CLASS(CmNoneSuccess, CmClientGameCmd)
public:
    bool run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe) override;
};

// No fields.
class CmMJDoubleWeight : public CmClientGameCmd {
    NZ_DECLARE_CLASS(CmMJDoubleWeight, CmClientGameCmd)
public:
    bool run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe) override;
};

// No fields.
class CmMJGiveUpDoubleWeight : public CmClientGameCmd {
    NZ_DECLARE_CLASS(CmMJGiveUpDoubleWeight, CmClientGameCmd)
public:
    bool run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe) override;
};

// u16 rule word: rule id in the low byte, win flags in the high byte.
class CmMJGameSuccess : public CmClientGameCmd {
    NZ_DECLARE_CLASS(CmMJGameSuccess, CmClientGameCmd)
public:
    // Both parts share this one word: 0x0203 means rule id 3 with win flags 2. Set them together,
    // since a plain assignment of a rule id clears the flags.
    uint16_t m_ruleId = 0;

    bool run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe) override;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    // Not const, because it fills m_ruleId; false means that the word could not be read and the
    // member should not be used.
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// No fields.
class CmGiveUpCmd : public CmClientGameCmd {
    NZ_DECLARE_CLASS(CmGiveUpCmd, CmClientGameCmd)
public:
    bool run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe) override;
};

// No fields.
class CmRetrieveCurrMJSetInfo : public CmClientGameCmd {
    NZ_DECLARE_CLASS(CmRetrieveCurrMJSetInfo, CmClientGameCmd)
public:
    bool run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe) override;
};

// No fields.
class CmRequestTakeOver : public NzMessaging::CzCommand {
    // Being no CmClientGameCmd, this command cannot be passed where that type is expected.
    NZ_DECLARE_CLASS(CmRequestTakeOver, NzMessaging::CzCommand)
public:
    bool run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe) override;
};

// No fields.
class CmReleaseTakeOver : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmReleaseTakeOver, NzMessaging::CzCommand)
public:
    bool run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe) override;
};

// No fields.
class CmRetrieveHistoryRecordList : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmRetrieveHistoryRecordList, NzMessaging::CzCommand)
public:
    bool run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe) override;
};

#pragma once
// The commands every program shares: joining a table, the game server's address
// handed from the lobby to a game client, coded notices, leaving, reconnecting
// and chat. CmUserInfoOp has a header of its own.

#include "foundation/core/CzString.h"
#include "foundation/messaging/CommandLayouts.h"
#include "foundation/messaging/CzCommand.h"

#include <cstdint>

// varint chair id (table = chair id / 10000); varint index (seat in the low 8
// bits); str check string (the seat ticket; never logged).
class CmJoinGameCmd : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmJoinGameCmd, NzMessaging::CzCommand)
public:
    uint32_t m_nChairId = 0;
    uint32_t m_index = 0;
    NzFoundation::CzString m_checkString;

    uint32_t tableId() const { return m_nChairId / 10000; }
    uint32_t seatIndex() const { return m_index & 0xFF; }

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// varint[seats] seat user ids (Host, South, West, North...); u32 user id; u32
// chair id; u32 chat room id. The array has no count on the wire, so both sides
// use the form of the program: 4 seats, or 10 in the lobby and the sevens game.
class CmJoinGameCmdOp : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmJoinGameCmdOp, NzMessaging::CzCommand)
public:
    static constexpr uint32_t kMaxSeats = 10;
    // The form new instances take; a program sets it once at start.
    static void setProcessSeatForm(uint32_t seats);
    static uint32_t processSeatForm();

    uint32_t m_seatCount = processSeatForm();
    uint32_t m_seats[kMaxSeats] = {};
    uint32_t m_userId = 0;
    uint32_t m_chairId = 0;
    uint32_t m_chatRoomId = 0;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// u32 address (network byte order in memory: the dotted parts first on the
// wire); u16 port; varint chair id; str seat ticket, appended behind the known
// fields so that readers which do not know it skip it.
class CmSrvInfo : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmSrvInfo, NzMessaging::CzCommand)
public:
    uint32_t m_srvAddress = 0;
    uint16_t srvPort = 0;
    uint32_t chairId = 0;
    NzFoundation::CzString m_ticket;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// varint user id; u32 mask of the groups asked for (1 base, 4 wealth); u32.
class CmUserInfo : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmUserInfo, NzMessaging::CzCommand)
public:
    uint32_t userId = 0;
    uint32_t infoMask = 0;
    uint32_t reserved = 0;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// varint notice code; str; str.
class CmThrownMsg : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmThrownMsg, NzMessaging::CzCommand)
public:
    uint32_t m_msgId = 0;
    NzFoundation::CzString text1;
    NzFoundation::CzString text2;

    NzFoundation::CzString getText1() const { return text1; }
    NzFoundation::CzString getText2() const { return text2; }

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

class CmUserLeaveThisTable : public NzMessaging::CzLeaveLayout {
    NZ_DECLARE_CLASS(CmUserLeaveThisTable, NzMessaging::CzCommand)
};

// varint chair id; varint chat room id.
class CmNeedReconnect : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmNeedReconnect, NzMessaging::CzCommand)
public:
    uint32_t value1 = 0;
    uint32_t value2 = 0;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

class CmQuitGame : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmQuitGame, NzMessaging::CzCommand)
};
class CmReconnect : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmReconnect, NzMessaging::CzCommand)
};
class CmUserLeaveGameServer : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmUserLeaveGameServer, NzMessaging::CzCommand)
};
class CmUserLeaveGameServerOp : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmUserLeaveGameServerOp, NzMessaging::CzCommand)
};

// A chat enter command's fields, then the seat ticket that proves who enters
// (written only when there is one, behind the known fields, so readers that
// do not know it skip it).
template <class Layout>
class CmChatEnterLayout : public Layout {
public:
    NzFoundation::CzString m_ticket;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override
    {
        Layout::writeFields(s);
        if (!m_ticket.empty())
            s.writeString(m_ticket);
    }
    bool readFields(NzFoundation::CzReadCursor& s) override
    {
        bool ok = Layout::readFields(s);
        if (ok && s.remaining() > 0)
            ok = s.readString(m_ticket);
        return ok;
    }
};

// Chat: u32 room id; the ticket.
class CmChatEnterRoom : public CmChatEnterLayout<NzMessaging::CzU32Layout> {
    NZ_DECLARE_CLASS(CmChatEnterRoom, NzMessaging::CzCommand)
};
class CmChatExitRoom : public NzMessaging::CzU32Layout {
    NZ_DECLARE_CLASS(CmChatExitRoom, NzMessaging::CzCommand)
};
// Chat: u32 room id; u32 table id; the ticket.
class CmChatEnterTable : public CmChatEnterLayout<NzMessaging::CzU32PairLayout> {
    NZ_DECLARE_CLASS(CmChatEnterTable, NzMessaging::CzCommand)
};
class CmChatExitTable : public NzMessaging::CzU32PairLayout {
    NZ_DECLARE_CLASS(CmChatExitTable, NzMessaging::CzCommand)
};

// u32 x 7 (filled by the chat panes); str sender's name; str text; u32.
class CmChat : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmChat, NzMessaging::CzCommand)
public:
    uint32_t m_words[7] = {};
    NzFoundation::CzString m_name;
    NzFoundation::CzString m_text;
    uint32_t m_tail = 0;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// str; u32.
class CmChatError : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmChatError, NzMessaging::CzCommand)
public:
    NzFoundation::CzString m_text;
    uint32_t m_code = 0;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// u8; u8; str (a quick phrase).
class CmSlangMsgCmd : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmSlangMsgCmd, NzMessaging::CzCommand)
public:
    uint8_t m_kind = 0;
    uint8_t m_index = 0;
    NzFoundation::CzString m_text;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// Registers every shared command class (the reconnect, leave-table and
// quick-phrase classes included). Safe to call more than once.
void registerCommonCommands();

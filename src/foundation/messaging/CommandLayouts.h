#pragma once
// Codecs shared by command classes that have the same layout: one
// implementation per layout. A class derives from the layout and declares
// itself with NZ_DECLARE_CLASS(Class, NzMessaging::CzCommand).

#include "foundation/messaging/CzCommand.h"

namespace NzMessaging {

// u32
class CzU32Layout : public CzCommand {
public:
    uint32_t m_value = 0;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override { s.writeU32(m_value); }
    bool readFields(NzFoundation::CzReadCursor& s) override { return s.readU32(m_value); }
};

// u32; u32
class CzU32PairLayout : public CzCommand {
public:
    uint32_t m_first = 0;
    uint32_t m_second = 0;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override { s.writeU32(m_first).writeU32(m_second); }
    bool readFields(NzFoundation::CzReadCursor& s) override
    {
        bool ok = s.readU32(m_first);
        return s.readU32(m_second) && ok;
    }
};

// u32 user id; u32 chair id; u8 reason
class CzLeaveLayout : public CzCommand {
public:
    uint32_t m_userId = 0;
    uint32_t m_chairId = 0;
    uint8_t m_leaveReason = 0;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override
    {
        s.writeU32(m_userId).writeU32(m_chairId).writeU8(m_leaveReason);
    }
    bool readFields(NzFoundation::CzReadCursor& s) override
    {
        bool ok = s.readU32(m_userId);
        ok = s.readU32(m_chairId) && ok;
        return s.readU8(m_leaveReason) && ok;
    }
};

}

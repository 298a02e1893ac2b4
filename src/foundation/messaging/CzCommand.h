#pragma once
// The base of every command. On the wire a command is its class id (u32), then
// the body: marker 0xDE, varint body length (bytes from requestId to the end),
// varint requestId, varint sourceId and the class's own fields.
//
// A derived class declares itself with NZ_DECLARE_CLASS(Class, NzMessaging::CzCommand),
// gives its fields default values, and overrides writeFields()/readFields().
// readFields() reads through a cursor that ends with its own body: a body
// shorter than the fields fails the read, and bytes a newer sender appended
// are skipped.

#include "foundation/core/CzByteStream.h"
#include "foundation/core/CzObject.h"

#include <cstdint>

namespace NzMessaging {

class CzMsgChannel;
class CzPipeChannel;
class CzCommandCache;

class CzCommand : public NzFoundation::CzObject {
    NZ_DECLARE_CLASS(CzCommand, NzFoundation::CzObject)

public:
    static constexpr uint8_t kMarker = 0xDE;

    uint32_t bodyLength = 0;
    uint32_t requestId = 0;
    uint32_t sourceId = 0;

    // Appends the body; always true.
    bool serialize(NzFoundation::CzByteStream& stream);
    // Reads one body; true only when the marker and every counted field were read.
    // The cursor ends behind the body (or at the end of a body cut short).
    // In line: every received command passes here.
    bool deserialize(NzFoundation::CzReadCursor& in)
    {
        const uint8_t* p = in.position();
        const uint8_t* const dataEnd = in.end();
        // Most bodies are below 128 bytes: marker and length are then two bytes.
        if (dataEnd - p >= 2 && p[0] == kMarker && p[1] < 0x80) [[likely]] {
            bodyLength = p[1];
            p += 2;
        } else if (!readLongHead(in)) {
            return false;
        } else {
            p = in.position();
        }
        // The fields are read within the body; a body cut short ends at the data.
        const bool whole = bodyLength <= size_t(dataEnd - p);
        const uint8_t* end = whole ? p + bodyLength : dataEnd;
        in = NzFoundation::CzReadCursor(end, dataEnd);
        NzFoundation::CzReadCursor body(p, end);
        bool ok = body.readVarint(requestId);
        ok = body.readVarint(sourceId) && ok;
        ok = ok && readFields(body);
        return ok && whole;
    }
    bool deserialize(NzFoundation::CzByteStream& stream);

    // Runs the command in the receiving program. The base does nothing.
    virtual bool run(uint32_t userId, CzMsgChannel* channel, CzPipeChannel* pipe);

protected:
    virtual void writeFields(NzFoundation::CzByteStream&) const {}
    virtual bool readFields(NzFoundation::CzReadCursor&) { return true; }

private:
    // The marker and a length of more than one byte; false when either is missing.
    bool readLongHead(NzFoundation::CzReadCursor& in);

    // The class id of a command a reading thread took, set by the thread's
    // command cache so that giving it back needs no virtual call. It names the
    // object's own class, so a copy or an assignment leaves it where it was.
    struct TakenAs {
        uint32_t classId = 0;
        TakenAs() = default;
        TakenAs(const TakenAs&) {}
        TakenAs& operator=(const TakenAs&) { return *this; }
    };
    TakenAs m_takenAs;
    friend class CzCommandCache;
};

// Registers the foundation's own classes (CzObject, CzCommand).
void registerBaseClasses();

}

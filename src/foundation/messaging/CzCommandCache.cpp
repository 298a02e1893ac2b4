#include "foundation/messaging/CzCommandCache.h"

#include "foundation/core/CzClassRegistry.h"

#include <utility>

namespace NzMessaging {

constinit thread_local CzCommandCache::Places CzCommandCache::t_places{};

// Gives every kept command back to its pool when the thread ends.
struct CzCommandCacheFlush {
    ~CzCommandCacheFlush()
    {
        CzCommandCache::Places& t = CzCommandCache::t_places;
        t.closed = true;
        t.armed = false;
        for (CzCommandCache::Place& p : t.places)
            if (CzCommand* c = std::exchange(p.command, nullptr))
                NzFoundation::CzClassRegistry::instance().giveBack(c);
    }
};

namespace {
thread_local CzCommandCacheFlush t_flush;
}

void CzCommandCache::admit(uint32_t classId)
{
    Place& place = placeOf(classId);
    if (place.classId == classId)
        return;
    if (CzCommand* other = std::exchange(place.command, nullptr))
        NzFoundation::CzClassRegistry::instance().giveBack(other);
    place.classId = classId;
}

bool CzCommandCache::keepSlow(CzCommand* command, Place& place, uint32_t classId)
{
    if (place.command || place.classId != classId || t_places.closed)
        return false;
    // The first command a thread keeps registers the give-back at its end.
    t_places.armed = true;
    (void)&t_flush;
    place.command = command;
    return true;
}

}

#include "foundation/messaging/CzCommandCache.h"

#include "foundation/core/CzClassRegistry.h"

#include <utility>

namespace NzMessaging {

namespace {

// One place per class, found by the class id's low bits. Two admitted classes
// that meet in one place take turns: the last admitted keeps the place, the
// other goes through its pool. Plain data, so reaching it costs no
// initialisation check.
struct ThreadPlaces {
    static constexpr uint32_t kPlaces = 256;
    struct Place {
        uint32_t classId;
        CzCommand* command;
    };
    Place places[kPlaces];
    bool armed;  // the flush at the thread's end is registered
    bool closed; // the thread is ending: keep nothing more
};
thread_local ThreadPlaces t_places;

ThreadPlaces::Place& placeOf(uint32_t classId)
{
    return t_places.places[classId % ThreadPlaces::kPlaces];
}

// Gives every kept command back to its pool when the thread ends.
struct ThreadFlush {
    ~ThreadFlush()
    {
        t_places.closed = true;
        t_places.armed = false;
        for (ThreadPlaces::Place& p : t_places.places)
            if (CzCommand* c = std::exchange(p.command, nullptr))
                NzFoundation::CzClassRegistry::instance().giveBack(c);
    }
};
thread_local ThreadFlush t_flush;

}

CzCommand* CzCommandCache::take(uint32_t classId)
{
    ThreadPlaces::Place& place = placeOf(classId);
    if (!place.command || place.classId != classId)
        return nullptr;
    CzCommand* command = std::exchange(place.command, nullptr);
    command->reset();
    command->onRecycle();
    return command;
}

void CzCommandCache::admit(uint32_t classId)
{
    ThreadPlaces::Place& place = placeOf(classId);
    if (place.classId == classId)
        return;
    if (CzCommand* other = std::exchange(place.command, nullptr))
        NzFoundation::CzClassRegistry::instance().giveBack(other);
    place.classId = classId;
}

bool CzCommandCache::keep(CzCommand* command)
{
    const uint32_t classId = command->getClassId();
    ThreadPlaces::Place& place = placeOf(classId);
    if (place.command || place.classId != classId)
        return false;
    if (!t_places.armed) {
        if (t_places.closed)
            return false;
        t_places.armed = true;
        (void)&t_flush; // registers the flush for this thread
    }
    place.command = command;
    return true;
}

}

#pragma once
// Each thread keeps the last received command it gave back of each class, in
// front of the class's pool. A thread that reads frames takes and gives back
// one command of a class at a time, so it then reaches neither the registry
// nor a pool's atomic slots. A kept instance belongs to its thread alone and
// goes back to its pool when the thread ends; at most one instance per class
// and thread is kept beside the pool's ten.

#include "foundation/messaging/CzCommand.h"

#include <cstdint>

namespace NzMessaging {

class CzCommandCache {
public:
    // The kept command of this class id, brought back to its defaults and
    // recycled as a pool's take would; null when the thread keeps none.
    static CzCommand* take(uint32_t classId)
    {
        Place& place = placeOf(classId);
        if (!place.command || place.classId != classId)
            return nullptr;
        CzCommand* command = place.command;
        place.command = nullptr;
        command->reset();
        command->onRecycle();
        return command;
    }
    // Lets the thread keep commands of this class id from now on; the caller
    // has checked that the id names a registered command class.
    static void admit(uint32_t classId);
    // Notes that command, fresh from its pool, is of the admitted class classId.
    static void mark(CzCommand* command, uint32_t classId) { command->m_takenAs.classId = classId; }
    // Keeps a command of an admitted class when the thread keeps none of its
    // class yet; false when the caller must give it to its pool.
    static bool keep(CzCommand* command)
    {
        uint32_t classId = command->m_takenAs.classId;
        if (classId == 0)
            classId = command->getClassId(); // not taken by a reading thread
        Place& place = placeOf(classId);
        if (place.command || place.classId != classId || !t_places.armed)
            return keepSlow(command, place, classId);
        place.command = command;
        return true;
    }

private:
    // One place per class, found by the class id's low bits. Two admitted
    // classes that meet in one place take turns: the last admitted keeps the
    // place, the other goes through its pool. Plain data that needs no
    // initialisation, so reaching it costs no check.
    static constexpr uint32_t kPlaces = 256;
    struct Place {
        uint32_t classId;
        CzCommand* command;
    };
    struct Places {
        Place places[kPlaces];
        bool armed;  // the give-back at the thread's end is registered
        bool closed; // the thread is ending: keep nothing more
    };
    static constinit thread_local Places t_places;

    static Place& placeOf(uint32_t classId) { return t_places.places[classId % kPlaces]; }
    static bool keepSlow(CzCommand* command, Place& place, uint32_t classId);
    friend struct CzCommandCacheFlush;
};

}

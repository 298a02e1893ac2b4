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
    static CzCommand* take(uint32_t classId);
    // Lets the thread keep commands of this class id from now on; the caller
    // has checked that the id names a registered command class.
    static void admit(uint32_t classId);
    // Keeps a command of an admitted class when the thread keeps none of its
    // class yet; false when the caller must give it to its pool.
    static bool keep(CzCommand* command);
};

}

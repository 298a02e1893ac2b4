#pragma once
// What a game client sends back over the lobby pipe, taken out of a frame one
// command at a time and written as one line each, for the harness's callers
// and its program's output. Seat tickets are never written out.

#include "foundation/messaging/CzMessage.h"

#include <cstdint>
#include <deque>
#include <string>

namespace pipeharness {

struct ClientCommand {
    // The user id in the header of the frame that carried it.
    uint32_t headerUserId = 0;
    // Null when the frame held a command this process cannot read.
    NzMessaging::CzCommandPtr command;
    // The class id of an unreadable command (unknown class or broken body).
    uint32_t unreadableClassId = 0;

    bool is(const NzFoundation::CzRuntimeClass& cls) const
    {
        return command && command->getClassId() == cls.classId;
    }
};

// Appends every command of a received frame in order. Reading stops at the
// first command that cannot be read, which is reported as one unreadable entry.
void takeClientCommands(NzMessaging::CzMessage& frame, std::deque<ClientCommand>& out);

// One line, without a line break: the class name, then the fields that say
// what happened, then the frame's header user id.
std::string describeClientCommand(const ClientCommand& entry);

}

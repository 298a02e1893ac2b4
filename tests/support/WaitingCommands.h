#pragma once
// Every command already waiting on a channel (a pipe or a socket), in the
// order they were sent; returns at once when nothing is waiting.

#include "foundation/messaging/CzMessage.h"

#include <vector>

namespace testsupport {

template <class Channel>
std::vector<NzMessaging::CzCommandPtr> takeWaitingCommands(Channel& channel)
{
    std::vector<NzMessaging::CzCommandPtr> out;
    NzMessaging::CzMessage message;
    while (channel.receive(message) == 0)
        while (auto c = message.takeCommand())
            out.push_back(std::move(c));
    return out;
}

}

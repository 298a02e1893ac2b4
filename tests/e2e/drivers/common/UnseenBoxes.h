#pragma once
// The test drivers' switch for message boxes: with ATRIUM_MSGBOX=auto every
// box answers its default button at once and its text goes to standard error,
// so a scripted run never waits on a box nobody sees.

#include "platform/controls/MessageBox.h"

#include <cstdlib>
#include <cstring>

namespace e2edriver {

inline bool unseenBoxesAsked()
{
    const char* value = std::getenv("ATRIUM_MSGBOX");
    return value && std::strcmp(value, "auto") == 0;
}

inline void answerBoxesUnseenWhenAsked()
{
    if (unseenBoxesAsked())
        platform::controls::MessageBox::answerAllUnseen(true);
}

}

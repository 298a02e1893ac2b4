#pragma once
// The test switch for message boxes, read by the test drivers and by every
// windowed test: with ATRIUM_MSGBOX=auto every box answers its default button
// at once and its text goes to standard error, so a scripted run never waits
// on a box nobody sees. The shipped programs read no such switch.

#include "platform/controls/MessageBox.h"

#include <cstdlib>
#include <cstring>

namespace testsupport {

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

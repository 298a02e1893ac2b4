// Linked into every windowed test: with ATRIUM_MSGBOX=auto (set for every
// test by ctest) a message box a test opens answers its default button at
// once instead of waiting for a press. A test that works a real box turns
// that off (MessageBox::answerAllUnseen(false)).
#include "platform/controls/MessageBox.h"

#include <cstdlib>
#include <cstring>

namespace {

const bool installed = [] {
    const char* value = std::getenv("ATRIUM_MSGBOX");
    if (value && std::strcmp(value, "auto") == 0)
        platform::controls::MessageBox::answerAllUnseen(true);
    return true;
}();

}

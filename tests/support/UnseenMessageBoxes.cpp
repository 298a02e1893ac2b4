// Linked into every windowed test: with ATRIUM_MSGBOX=auto (set for every
// test by ctest) a message box a test opens answers its default button at
// once instead of waiting for a press. A test that works a real box turns
// that off (MessageBox::answerAllUnseen(false)).
#include "UnseenBoxes.h"

namespace {

const bool installed = [] {
    testsupport::answerBoxesUnseenWhenAsked();
    return true;
}();

}

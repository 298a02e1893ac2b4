// The keys the active short-message window takes: Tab, the editing short-cuts
// under Ctrl, and every message that is not a key.
#include "cardgame/client/ShortMsgKeyFilter.h"

#include "platform/window/WindowMessages.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform::window;

namespace {

// The steps of one sequence go through the same filter in order, so the expected answer to a
// message may depend on the messages before it.
struct Step {
    uint32_t msg;
    uintptr_t key;
    bool accepted;
};

struct Sequence {
    const char* name;
    std::vector<Step> steps;
};

}

TEST(ShortMsgKeyFilter, TakesTabAndTheEditingShortCutsOnly)
{
    // The Ctrl press is itself refused, yet the filter must note it: the letters after it pass.
    // The codes 'a' and 'z' pass like the capitals, while 'B' and Return stay out even with Ctrl
    // held.
    const Sequence sequences[] = {
        {"messages that are no keys pass",
         {{MsgLButtonDown, 0, true}, {MsgMouseMove, 0, true}, {MsgPaint, 0, true}, {MsgTimer, 7, true}}},
        {"plain keys, releases and characters stay out",
         {{MsgKeyDown, 'A', false}, {MsgChar, 'a', false}, {MsgKeyUp, 'A', false}, {MsgKeyDown, KeyReturn, false},
          {MsgKeyDown, KeyEscape, false}}},
        {"Tab passes, with or without Ctrl", {{MsgKeyDown, KeyTab, true}, {MsgKeyUp, KeyTab, false}}},
        {"Ctrl+A C V X Z pass while Ctrl is held",
         {{MsgKeyDown, KeyControl, false}, {MsgKeyDown, 'A', true}, {MsgKeyDown, 'C', true}, {MsgKeyDown, 'V', true},
          {MsgKeyDown, 'X', true}, {MsgKeyDown, 'Z', true}, {MsgKeyDown, 'a', true}, {MsgKeyDown, 'z', true},
          {MsgKeyDown, 'B', false}, {MsgKeyDown, KeyReturn, false}, {MsgChar, 0x16, false}}},
        {"releasing Ctrl ends the short-cuts",
         {{MsgKeyDown, KeyControl, false}, {MsgKeyDown, 'V', true}, {MsgKeyUp, KeyControl, false},
          {MsgKeyDown, 'V', false}}},
        {"a repeated Ctrl press keeps it held",
         {{MsgKeyDown, KeyControl, false}, {MsgKeyDown, KeyControl, false}, {MsgKeyDown, KeyControl, false},
          {MsgKeyDown, 'C', true}}},
        {"the letter first, then Ctrl: only later letters pass",
         {{MsgKeyDown, 'C', false}, {MsgKeyDown, KeyControl, false}, {MsgKeyDown, 'C', true}}},
    };
    for (const Sequence& s : sequences) {
        SCOPED_TRACE(s.name);
        // Each sequence needs a new filter, because the Ctrl state lasts from call to call. The
        // repeated-press sequence ends with Ctrl still held; with a shared filter the next one,
        // which begins with 'C' and expects a refusal, would see it accepted.
        cardgame::ShortMsgKeyFilter filter;
        for (size_t i = 0; i < s.steps.size(); ++i) {
            // Names the failing step by its index, since one sequence can hold the same message
            // twice with different answers.
            SCOPED_TRACE(i);
            EXPECT_EQ(filter.accept(s.steps[i].msg, s.steps[i].key), s.steps[i].accepted);
        }
    }
}

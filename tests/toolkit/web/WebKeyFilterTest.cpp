/*
 * Checks which messages isWebDialogMessage lets through, in sequences, because the answer for a
 * letter depends on whether Control went down before it.
 */
#include "toolkit/web/CuWebKeyFilter.h"

#include <gtest/gtest.h>

using namespace platform::window;

TEST(WebKeyFilter, ShortcutsAndTabPass)
{
    struct Step {
        uint32_t msg;
        uint32_t key;
        bool pass;
    };
    struct Row {
        const char* name;
        std::vector<Step> steps;
    };
    // Control itself is refused but remembered until its key-up. Another key in between does not
    // clear it, so A still passes after the refused Q.
    const Row rows[] = {
        {"tab always", {{MsgKeyDown, KeyTab, true}, {MsgKeyDown, 'Q', false}, {MsgKeyDown, KeyTab, true}}},
        {"ctrl then c", {{MsgKeyDown, KeyControl, false}, {MsgKeyDown, 'C', true}, {MsgKeyDown, 'V', true}}},
        {"c alone", {{MsgKeyDown, 'C', false}}},
        {"ctrl then other key", {{MsgKeyDown, KeyControl, false}, {MsgKeyDown, 'Q', false}, {MsgKeyDown, 'A', true}}},
        {"ctrl released", {{MsgKeyDown, KeyControl, false}, {MsgKeyUp, KeyControl, false}, {MsgKeyDown, 'C', false}}},
        {"key-up and char refused", {{MsgKeyUp, 'C', false}, {MsgChar, 'c', false}}},
        {"non-key passes", {{MsgLButtonDown, 0, true}, {MsgMouseMove, 0, true}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The remembered Control outlives a row: "ctrl then c" ends with it held, and "c alone"
        // would then pass.
        resetWebDialogKeyState();
        for (size_t i = 0; i < r.steps.size(); ++i) {
            SCOPED_TRACE(i);
            Message m;
            m.id = r.steps[i].msg;
            m.wParam = r.steps[i].key;
            EXPECT_EQ(isWebDialogMessage(m), r.steps[i].pass);
        }
    }
    resetWebDialogKeyState();
}

/*
 * Checks the reconnect-or-quit box by standing in for the player: a handler set on MessageBox
 * receives the request that doModal raises, keeps a copy and replies with the row's answer. The
 * test then compares doModal's return value with the expected choice, and the copied request with
 * the exact wording, button order and fallback answers.
 */
#include "pavilion/app/CuDlgResetInfo.h"

#include "platform/controls/MessageBox.h"

#include <gtest/gtest.h>

#include <string>

using platform::controls::MessageBox;
using platform::controls::MessageBoxRequest;

namespace {

TEST(CuDlgResetInfo, AsksToReconnectOrQuit)
{
    struct Row {
        const char* name;
        int answer; // what the player does with the box
        int32_t expected;
    };
    const Row rows[] = {
        {"reconnect button", platform::controls::ResultYes, CuDlgResetInfo::kReconnect},
        {"quit button", platform::controls::ResultNo, CuDlgResetInfo::kQuit},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MessageBoxRequest asked;
        // The lambda refers to this pass's row and request, so each pass installs its own before
        // calling doModal, and the empty handler after the loop drops the last one.
        MessageBox::setHandler([&](const MessageBoxRequest& r) {
            asked = r;
            return row.answer;
        });
        EXPECT_EQ(CuDlgResetInfo::doModal(nullptr), row.expected);
        EXPECT_EQ(asked.text, "链接已中断，请尝试重新链接或退出");
        EXPECT_EQ(asked.cancelAnswer, platform::controls::ResultNo) << "the owner's going quits";
        EXPECT_EQ(asked.escapeAnswer, platform::controls::ResultNone) << "Escape and the close box act on neither button";
        // The buttons' words, left to right, and what each answers.
        ASSERT_EQ(asked.labels.size(), 2u);
        EXPECT_EQ(asked.labels[0], "重新链接");
        EXPECT_EQ(asked.labels[1], "退出");
        ASSERT_EQ(asked.buttons.size(), 2u);
        EXPECT_EQ(asked.buttons[0], platform::controls::ResultYes) << "重新链接 reconnects";
        EXPECT_EQ(asked.buttons[1], platform::controls::ResultNo) << "退出 quits";
        EXPECT_EQ(asked.defaultAnswer, platform::controls::ResultYes);
    }
    MessageBox::setHandler({});
}

}

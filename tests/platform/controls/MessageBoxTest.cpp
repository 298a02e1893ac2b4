// The message box's answers without a window: boxes answered unseen take the
// default button and log the text; a handler takes precedence.
#include "platform/controls/MessageBox.h"

#include <gtest/gtest.h>

using namespace platform::controls;

namespace {

// The unseen switch, the log and the handler are static settings of MessageBox, shared by every
// test in the process, so whatever a test sets must be put back in TearDown.
class MessageBoxTest : public testing::Test {
protected:
    void SetUp() override
    {
        MessageBox::answerAllUnseen(true);
        MessageBox::setLog([this](const std::string& line) { m_lines.push_back(line); });
    }
    void TearDown() override
    {
        // The log callback holds this fixture's pointer, so it has to be dropped before the
        // fixture is destroyed.
        MessageBox::setLog({});
        MessageBox::setHandler({});
        MessageBox::answerAllUnseen(false);
    }
    std::vector<std::string> m_lines;
};

TEST_F(MessageBoxTest, UnseenBoxesAnswerTheDefaultButton)
{
    struct Row {
        const char* name;
        uint32_t type;
        int answer;
        const char* logged;
    };
    // The default-button flag picks by position: the second of OK and Cancel is Cancel. A position
    // past the last button, such as the third of a lone OK, falls back to OK.
    const Row rows[] = {
        {"ok", BoxOk, ResultOk, "OK"},
        {"ok cancel", BoxOkCancel, ResultOk, "OK"},
        {"ok cancel, second default", BoxOkCancel | BoxDefaultButton2, ResultCancel, "Cancel"},
        {"yes no", BoxYesNo, ResultYes, "Yes"},
        {"yes no, second default", BoxYesNo | BoxDefaultButton2, ResultNo, "No"},
        {"yes no cancel, third", BoxYesNoCancel | BoxDefaultButton3, ResultCancel, "Cancel"},
        {"ok, third default out of range", BoxOk | BoxDefaultButton3, ResultOk, "OK"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one fixture, so without this the count below would include earlier rows'
        // lines.
        m_lines.clear();
        EXPECT_EQ(MessageBox::show(nullptr, u"确定要退出吗？", u"提示", row.type), row.answer);
        // An assertion that stops the test, since the next line indexes the first entry.
        ASSERT_EQ(m_lines.size(), 1u);
        EXPECT_EQ(m_lines[0], std::string("[MessageBox] 提示: 确定要退出吗？ -> ") + row.logged);
    }
}

TEST_F(MessageBoxTest, HandlerAnswersFirstAndSeesTheRequest)
{
    MessageBoxRequest seen;
    // Returns No where the default is Yes, so neither the unseen answer set in SetUp nor the
    // default can pass for the handler's.
    MessageBox::setHandler([&](const MessageBoxRequest& r) {
        seen = r;
        return ResultNo;
    });
    EXPECT_EQ(MessageBox::show(nullptr, u"a\nb", u"c", BoxYesNo), ResultNo);
    EXPECT_EQ(seen.text, "a\nb");
    EXPECT_EQ(seen.caption, "c");
    EXPECT_EQ(seen.buttons, (std::vector<int>{ResultYes, ResultNo}));
    EXPECT_EQ(seen.defaultAnswer, ResultYes);
    // A box the handler answers writes no log line, though the log is set.
    EXPECT_TRUE(m_lines.empty());
}

TEST_F(MessageBoxTest, CancelAnswerOfEachLayout)
{
    EXPECT_EQ(MessageBox::request(u"", u"", BoxOk).cancelAnswer, ResultOk);
    EXPECT_EQ(MessageBox::request(u"", u"", BoxOkCancel).cancelAnswer, ResultCancel);
    EXPECT_EQ(MessageBox::request(u"", u"", BoxYesNo | BoxDefaultButton2).cancelAnswer, ResultNo);
    // The default button is Yes here, yet closing still gives No.
    EXPECT_EQ(MessageBox::request(u"", u"", BoxYesNo).cancelAnswer, ResultNo) << "closed, a question agrees to nothing";
    EXPECT_EQ(MessageBox::request(u"", u"", BoxYesNoCancel).cancelAnswer, ResultCancel);
    // Escape: Cancel, or the one button; a yes/no box ignores it.
    EXPECT_EQ(MessageBox::request(u"", u"", BoxOk).escapeAnswer, ResultOk);
    EXPECT_EQ(MessageBox::request(u"", u"", BoxOkCancel).escapeAnswer, ResultCancel);
    EXPECT_EQ(MessageBox::request(u"", u"", BoxYesNoCancel).escapeAnswer, ResultCancel);
    // ResultNone means Escape gives no answer, unlike a close, which gives No for the same
    // buttons.
    EXPECT_EQ(MessageBox::request(u"", u"", BoxYesNo).escapeAnswer, ResultNone);
    EXPECT_EQ(MessageBox::request(u"", u"", BoxYesNo | BoxDefaultButton2).escapeAnswer, ResultNone);
}

}

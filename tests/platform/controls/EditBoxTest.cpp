// The edit box's input table with synthetic window messages on a headless
// window: typing (Chinese and surrogate pairs included), the text limit,
// editing keys, enabling, focus, and what it paints.
#include "ControlTestSupport.h"

#include "platform/controls/EditBox.h"
#include "platform/window/WindowSystem.h"

#include <gtest/gtest.h>

using namespace platform::controls;
using namespace platform::window;

namespace {

// A step: characters typed (one MsgChar per UTF-16 unit) or a key pressed.
struct Step {
    std::u16string chars;
    // Zero means the step presses no key, and run() then sends only the characters.
    uint32_t key = 0;
};
Step type(std::u16string s) { return {std::move(s), 0}; }
Step key(uint32_t k) { return {{}, k}; }

// One case of the input table: a fresh box gets this limit and these steps, and the remaining
// fields are what it must hold and have reported afterwards. Limit and caret count UTF-16 units,
// so a surrogate pair takes two of either.
struct Row {
    const char* name;
    uint32_t limit;
    std::vector<Step> steps;
    std::u16string text;
    size_t caret;
    // Changes count edits, not units: a pair entered or erased is one, while moving the caret or
    // sending an ignored character adds none. Typing "abc" and pressing Backspace gives 4.
    size_t changes;
    size_t refusals;
};

class EditBoxTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_top.createTopLevel("edit", {0, 0, 300, 100}, StyleHeadless));
    }
    // Characters of a step go before its key, and each key is sent as a press and a release.
    void run(EditBox& edit, const std::vector<Step>& steps)
    {
        for (const Step& s : steps) {
            for (char16_t c : s.chars)
                edit.sendMessage(MsgChar, c, 0);
            if (s.key) {
                edit.sendMessage(MsgKeyDown, s.key, 0);
                edit.sendMessage(MsgKeyUp, s.key, 0);
            }
        }
    }
    // The parent that collects the notices. It outlives the edit boxes, which are locals of the
    // test bodies.
    RecordingParent m_top;
};

TEST_F(EditBoxTest, InputTable)
{
    const std::u16string hundred(100, u'字');
    // The pair rows show how the limit works. With limit 3, "ab" leaves one unit free and the pair
    // needs two, so nothing of it is inserted and one refusal is reported; with limit 4 it fits,
    // the caret lands on 4 and the changes are 3.
    const Row rows[] = {
        {"Chinese typed", 100, {type(u"你好")}, u"你好", 2, 2, 0},
        {"limit refuses the next", 3, {type(u"abcd")}, u"abc", 3, 3, 1},
        {"hundred fill the box", 100, {type(hundred), type(u"x")}, hundred, 100, 100, 1},
        {"pair goes in whole", 3, {type(u"ab"), type(u"\U0001F600")}, u"ab", 2, 2, 1},
        {"pair fits", 4, {type(u"ab"), type(u"\U0001F600")}, u"ab\U0001F600", 4, 3, 0},
        {"control characters ignored", 100, {type(u"a\tb\x7F")}, u"ab", 2, 2, 0},
        {"backspace", 100, {type(u"abc"), key(KeyBack)}, u"ab", 2, 4, 0},
        {"backspace a pair", 100, {type(u"a\U0001F600"), key(KeyBack)}, u"a", 1, 3, 0},
        {"backspace at start", 100, {type(u"ab"), key(KeyHome), key(KeyBack)}, u"ab", 0, 2, 0},
        {"insert in the middle", 100, {type(u"ac"), key(KeyLeft), type(u"b")}, u"abc", 2, 3, 0},
        {"delete", 100, {type(u"abc"), key(KeyHome), key(KeyDelete)}, u"bc", 0, 4, 0},
        {"left over a pair", 100, {type(u"\U0001F600"), key(KeyLeft)}, u"\U0001F600", 0, 1, 0},
        {"end", 100, {type(u"abc"), key(KeyHome), key(KeyEnd)}, u"abc", 3, 3, 0},
        {"lone low surrogate dropped", 100, {type(u"a"), type(std::u16string(1, char16_t(0xDC00)))}, u"a", 1, 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EditBox edit;
        ASSERT_TRUE(edit.create(m_top, {1, 74, 249, 99}, 20));
        edit.sendMessage(MsgLimitText, row.limit, 0);
        // The parent is shared by all rows, so without this the counts would add up from row to
        // row.
        m_top.notices.clear();
        run(edit, row.steps);
        EXPECT_TRUE(edit.text() == row.text);
        EXPECT_EQ(edit.caret(), row.caret);
        EXPECT_EQ(m_top.count(NotifyEditChange), row.changes);
        EXPECT_EQ(m_top.count(NotifyEditMaxText), row.refusals);
    }
}

TEST_F(EditBoxTest, DisabledIgnoresInput)
{
    EditBox edit;
    ASSERT_TRUE(edit.create(m_top, {0, 0, 100, 25}, 20));
    edit.setEnabled(false);
    run(edit, {type(u"abc"), key(KeyBack)});
    // The point lies well inside the 100 by 25 box, so only the disabled state can keep the press
    // from giving it the focus.
    edit.sendMessage(MsgLButtonDown, 0, packPoint(5, 5));
    EXPECT_TRUE(edit.text().empty());
    EXPECT_FALSE(edit.hasFocus());
    edit.setEnabled(true);
    run(edit, {type(u"abc")});
    // Exactly "abc" also shows that the characters sent while disabled were dropped, not held back
    // until now.
    EXPECT_TRUE(edit.text() == u"abc");
}

TEST_F(EditBoxTest, SetTextAndLimit)
{
    EditBox edit;
    ASSERT_TRUE(edit.create(m_top, {0, 0, 100, 25}, 20));
    edit.setText(u"hello");
    // Setting the text leaves the caret behind its last character.
    EXPECT_EQ(edit.caret(), 5u);
    EXPECT_EQ(m_top.count(NotifyEditChange), 1u);
    edit.setText(u"hello"); // unchanged: no notice
    EXPECT_EQ(m_top.count(NotifyEditChange), 1u);
    EXPECT_TRUE(edit.getText(2) == u"he");
    // Zero does not mean an empty box: it brings back the default limit.
    edit.setLimitText(0);
    EXPECT_EQ(edit.limitText(), EditBox::kDefaultLimit);
}

TEST_F(EditBoxTest, FocusByClickAndCaretPlacement)
{
    EditBox edit;
    ASSERT_TRUE(edit.create(m_top, {0, 0, 200, 25}, 20));
    edit.setText(u"abcdef");
    RecordingCanvas first;
    edit.paint(first); // the caret edges come from painting
    // Text starts 3 pixels in and each of these letters is 7 wide, so x is 19: two pixels past the
    // edge between "b" and "c" at 17, and nearer to it than to the next edge at 24. The caret must
    // therefore be 2.
    edit.sendMessage(MsgLButtonDown, 0, packPoint(3 + 7 * 2 + 2, 10));
    EXPECT_TRUE(edit.hasFocus());
    EXPECT_EQ(edit.caret(), 2u);
    EXPECT_EQ(m_top.count(NotifyEditSetFocus), 1u);
    m_top.setFocus();
    EXPECT_EQ(m_top.count(NotifyEditKillFocus), 1u);
}

TEST_F(EditBoxTest, PaintScrollsToTheCaret)
{
    EditBox edit;
    ASSERT_TRUE(edit.create(m_top, {0, 0, 60, 25}, 20));
    edit.setFocus();
    run(edit, {type(u"一二三四五六七八")}); // 112 pixels in a 54-pixel inside
    RecordingCanvas canvas;
    edit.paint(canvas);
    const auto* text = canvas.first("text");
    ASSERT_NE(text, nullptr);
    EXPECT_LT(text->rect.left, 0); // scrolled left
    // The text's right end sits one pixel short of the inside's right edge: 3 + 54 - 1 is 56,
    // which puts the left at -56.
    EXPECT_EQ(text->rect.left + 112, 3 + 54 - 1);
    EXPECT_EQ(text->color, colors::kText);

    edit.setEnabled(false);
    // A new canvas, because first() on the old one would find what was painted while the box was
    // enabled.
    RecordingCanvas disabled;
    edit.paint(disabled);
    EXPECT_EQ(disabled.first("fill")->color, colors::kWindowDisabled);
    EXPECT_EQ(disabled.first("text")->color, colors::kTextDisabled);
}

}

namespace {

// A password box keeps the typed text but paints and lists only masks, and
// its caret stands where the masks end.
TEST_F(EditBoxTest, PasswordShowsMasksOnly)
{
    EditBox edit;
    ASSERT_TRUE(edit.create(m_top, {0, 0, 200, 25}, 21));
    edit.setPassword(true);
    edit.setFocus();
    run(edit, {type(u"密码ab1")});
    EXPECT_EQ(edit.text(), u"密码ab1");
    RecordingCanvas canvas;
    edit.paint(canvas);
    const auto* text = canvas.first("text");
    ASSERT_NE(text, nullptr);
    // One mask for each of the five characters, Chinese and ASCII alike.
    EXPECT_EQ(text->text, u"*****");
    std::u16string listed;
    edit.appendShownText(listed);
    EXPECT_EQ(listed.find(u"密"), std::u16string::npos);
    EXPECT_EQ(listed.find(u"a"), std::u16string::npos);
}

}

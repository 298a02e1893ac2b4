// The quit question reads whole and light on its dark plate: centred in the
// strip above the buttons, white, inside the plate's gold border.
#include "cardgame/client/CVerifyExit.h"

#include "ControlTestSupport.h"

#include <gtest/gtest.h>

using namespace platform::window;

namespace {

TEST(VerifyExit, TheQuestionIsWhiteAndCentredInsideThePlate)
{
    using cardgame::CVerifyExit;
    RecordingParent top;
    ASSERT_TRUE(top.createTopLevel("quit", {0, 0, CVerifyExit::kWidth, CVerifyExit::kHeight}, StyleHeadless));
    cardgame::QuestionText question;
    const WindowRect box{0, 0, CVerifyExit::kWidth, CVerifyExit::kHeight - 35};
    ASSERT_TRUE(question.create(top, box, 1000));
    question.setText(u"您确定要退出么？");
    RecordingCanvas canvas;
    question.paint(canvas);
    ASSERT_EQ(canvas.ops.size(), 1u);
    const RecordingCanvas::Op& text = canvas.ops[0];
    EXPECT_EQ(text.kind, "text");
    EXPECT_EQ(text.text, u"您确定要退出么？");
    EXPECT_EQ(text.color, 0xFFFFFFFFu);
    // The plate's border is 3 pixels wide and its corners round off 14.
    const int32_t width = canvas.textWidth(text.text);
    EXPECT_EQ(text.rect.left, (box.width() - width) / 2);
    EXPECT_GE(text.rect.left, 14);
    EXPECT_LE(text.rect.left + width, CVerifyExit::kWidth - 14);
    EXPECT_EQ(text.rect.top, (box.height() - canvas.lineHeight()) / 2);
    // The plate under it is dark: white text stands out.
    CuBitmap plate;
    CVerifyExit::programBitmap(CVerifyExit::Plate::Background, plate);
    ASSERT_FALSE(plate.argb.empty());
    const uint32_t under = plate.argb[size_t(text.rect.top + 5) * CVerifyExit::kWidth + size_t(text.rect.left + 5)];
    EXPECT_LT(((under >> 16) & 0xFF) + ((under >> 8) & 0xFF) + (under & 0xFF), 3u * 0x80);
    question.destroy();
    top.destroy();
}

}

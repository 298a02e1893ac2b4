// The quit question every client asks when its window is closed during a
// hand: each client names its own dialog and bitmap ids, and each gets the
// same 326 x 123 plate, centred over and owned by its frame.
#include "cardgame/client/CVerifyExit.h"

#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

using namespace platform::window;

namespace {

class Frame : public Window {
public:
    ~Frame() override { destroy(); }
};

TEST(QuitQuestion, EveryClientsIdsGiveTheSamePlateOverItsFrame)
{
    struct Row {
        const char* client;
        uint32_t dialog, shape, background;
    } rows[] = {{"lord, ladder, dice", 207, 212, 211}, {"pig", 203, 205, 206}, {"crest", 202, 203, 206},
                {"pavilion", 100, 217, 218}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.client);
        Frame frame;
        ASSERT_TRUE(frame.createTopLevel("table", {100, 0, 1128, 744}, StyleHeadless));
        cardgame::CVerifyExit question(&frame, r.dialog, r.shape, r.background);
        ASSERT_TRUE(question.Create(&frame, StyleHeadless));
        const WindowRect got = question.windowRect();
        EXPECT_EQ(got.width(), 326);
        EXPECT_EQ(got.height(), 123);
        EXPECT_EQ(got.left, 100 + (1028 - 326) / 2);
        EXPECT_EQ(got.top, (744 - 123) / 2);
        EXPECT_EQ(question.owner(), &frame);
        question.destroy();
    }
}

// A question whose words depend on the game behind it (the mahjong table's:
// a hand running or not) reads them when it opens and follows them while it
// is open, as the game changes under it.
TEST(QuitQuestion, ItsWordsFollowTheGameWhileItIsOpen)
{
    Frame frame;
    ASSERT_TRUE(frame.createTopLevel("table", {100, 0, 1128, 744}, StyleHeadless));
    bool handRuns = true;
    cardgame::CVerifyExit question(&frame, 100, 217, 218);
    question.setQuestionSource([&] {
        return handRuns ? std::u16string(u"牌局尚未结束。是否强行退出？") : std::u16string(u"您确认要退出并关闭澄川麻将么？");
    });
    ASSERT_TRUE(question.Create(&frame, StyleHeadless));
    EXPECT_EQ(question.question().text(), u"牌局尚未结束。是否强行退出？");
    handRuns = false; // the hand ends while the question is up
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (question.question().text() != u"您确认要退出并关闭澄川麻将么？" && std::chrono::steady_clock::now() < deadline) {
        Message m;
        while (WindowSystem::peekMessage(m, true) && m.id != MsgQuit)
            WindowSystem::dispatchMessage(m);
        WindowSystem::waitMessage(10);
    }
    EXPECT_EQ(question.question().text(), u"您确认要退出并关闭澄川麻将么？");
    question.destroy();
}

}

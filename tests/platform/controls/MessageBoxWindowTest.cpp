// A message box on the screen: it belongs to its owner's window (transient
// for it, titled with the owner's title when it has none of its own), has
// the keyboard while it runs, and gives it back, window and control, when
// it closes. Runs on bare Xvfb and under openbox.
#include "platform/controls/MessageBox.h"

#include "platform/window/ModalRun.h"
#include "platform/window/NativeProps.h"
#include "platform/window/Window.h"
#include "platform/window/WindowAttention.h"
#include "platform/window/WindowSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

using namespace platform::window;
using namespace platform::controls;

namespace {

std::string xprop(Window& w, const char* property)
{
    char command[128];
    std::snprintf(command, sizeof command, "xprop -id 0x%lx %s 2>&1", native::windowId(w.nativeWindow()), property);
    std::string out;
    if (FILE* p = popen(command, "r")) {
        char buf[256];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 30000)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done() && std::chrono::steady_clock::now() < end) {
        Message m;
        while (WindowSystem::peekMessage(m, true) && m.id != MsgQuit)
            WindowSystem::dispatchMessage(m);
        WindowSystem::waitMessage(10);
    }
    return done();
}

// The table: once a box is up, its timer looks at the box and answers it
// with Enter, as a player would.
class Table : public Window {
public:
    ~Table() override { destroy(); }
    Window* seenOwner = nullptr;
    std::string seenTransient, seenName, wantedTransient;

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t, intptr_t, bool& handled) override
    {
        handled = false;
        Window* focus = WindowSystem::focus();
        if (msg != MsgTimer || !focus || focus->topLevel() == this)
            return 0;
        handled = true;
        killTimer(1);
        Window* box = focus->topLevel();
        seenOwner = box->owner();
        seenTransient = xprop(*box, "WM_TRANSIENT_FOR");
        seenName = xprop(*box, "_NET_WM_NAME");
        WindowSystem::postMessageTo(focus->id(), MsgKeyDown, KeyReturn, 0);
        return 0;
    }
};

class Field : public Window {
public:
    ~Field() override { destroy(); }
};

TEST(MessageBoxWindow, BelongsToItsOwnerAndGivesTheKeyboardBack)
{
    MessageBox::answerAllUnseen(false);
    Table table;
    ASSERT_TRUE(table.createTopLevel("斗地主", {100, 100, 700, 500}));
    Field field;
    ASSERT_TRUE(field.createChild(table, {10, 10, 200, 40}));
    field.setFocus();
    bringToForeground(table);
    ASSERT_TRUE(pumpUntil([&] { return isForegroundWindow(table); }));

    char owner[32];
    std::snprintf(owner, sizeof owner, "0x%lx", native::windowId(table.nativeWindow()));
    table.setTimer(1, 20);
    EXPECT_EQ(MessageBox::show(&table, u"请选择要出的牌", u""), ResultOk);
    EXPECT_EQ(table.seenOwner, &table);
    EXPECT_NE(table.seenTransient.find(owner), std::string::npos) << table.seenTransient;
    EXPECT_NE(table.seenName.find("\"斗地主\""), std::string::npos) << table.seenName;
    EXPECT_EQ(WindowSystem::focus(), &field) << "the field has the keys again";
    EXPECT_TRUE(pumpUntil([&] { return isForegroundWindow(table); })) << "the table has the keyboard again";
}

// A yes/no question left unanswered because its owner's window goes, its
// own window goes, or the program is asked to end, answers as closed: No. (A
// quit follows the window's going a moment later, as the frame's end posts
// one.)
TEST(MessageBoxWindow, AQuestionWhoseOwnerGoesOrWhoseProgramEndsAnswersNo)
{
    MessageBox::answerAllUnseen(false);
    enum class End { OwnerGoes, BoxGoes, ProgramEnds };
    struct Row {
        const char* name;
        End end;
    };
    const Row rows[] = {{"owner goes", End::OwnerGoes}, {"box's window goes", End::BoxGoes},
                        {"program ends", End::ProgramEnds}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Field owner;
        ASSERT_TRUE(owner.createTopLevel("拱猪", {100, 100, 700, 500}));
        // Ends the question from outside the box once it is up.
        class Ender : public Window {
        public:
            Window* owner = nullptr;
            End end = End::OwnerGoes;
            int ticks = 0;
            ~Ender() override { destroy(); }

        protected:
            intptr_t handleMessage(uint32_t msg, uintptr_t, intptr_t, bool& handled) override
            {
                handled = msg == MsgTimer;
                Window* focus = WindowSystem::focus();
                if (!handled || !focus || focus->topLevel() == owner || focus->topLevel() == this)
                    return 0;
                ++ticks;
                if (end == End::OwnerGoes && ticks == 1)
                    owner->destroy();
                else if (end == End::BoxGoes && ticks == 1)
                    focus->topLevel()->destroy();
                else if (end == End::ProgramEnds || ticks == 100)
                    WindowSystem::postQuitMessage(0);
                return 0;
            }
        } ender;
        ender.owner = &owner;
        ender.end = row.end;
        ASSERT_TRUE(ender.createTopLevel("ender", {0, 0, 10, 10}, StyleHidden));
        ender.setTimer(1, 20);
        EXPECT_EQ(MessageBox::show(&owner, u"与服务器的连接断开，是否重连？", u"提示", BoxYesNo), ResultNo);
        ender.killTimer(1);
        // The quit the box passed on.
        Message m;
        while (WindowSystem::peekMessage(m, true) && m.id != MsgQuit)
            WindowSystem::dispatchMessage(m);
    }
}

// While a box is up, the program's frame work that its main loop lends goes
// on between the box's messages (its table keeps playing). When the frame
// work ends every box (an order that ends what it asks about), the box
// answers as closed, Cancel, else No, else its one button, and its window goes.
TEST(MessageBoxWindow, ABoxRunsTheProgramsFramesAndAnswersAsClosedWhenTheProgramEndsIt)
{
    MessageBox::answerAllUnseen(false);
    struct Row {
        const char* name;
        uint32_t type;
        int closed;
    };
    const Row rows[] = {{"one button", BoxOk, ResultOk},
                        {"with Cancel", BoxOkCancel, ResultCancel},
                        {"yes or no", BoxYesNo, ResultNo}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Field owner;
        ASSERT_TRUE(owner.createTopLevel("澄川麻将", {100, 100, 700, 500}));
        int frames = 0;
        bool boxSeen = false;
        ModalRun::setFrameWork([&] {
            Window* focus = WindowSystem::focus();
            boxSeen = boxSeen || (focus && focus->topLevel() != &owner);
            if (++frames == 20)
                ModalRun::endAll();
            return uint32_t(5);
        });
        const uint64_t endings = ModalRun::endings();
        EXPECT_EQ(MessageBox::show(&owner, u"牌局尚未结束。是否强行退出？", u"", row.type), row.closed);
        ModalRun::setFrameWork({});
        EXPECT_EQ(frames, 20) << "frames ran while the box was up, until it was ended";
        EXPECT_TRUE(boxSeen) << "the box had the keyboard";
        EXPECT_EQ(ModalRun::endings(), endings + 1);
        EXPECT_EQ(ModalRun::open(), 0);
        Window* focus = WindowSystem::focus();
        EXPECT_TRUE(!focus || focus->topLevel() == &owner) << "the box's window stayed";
    }
}

}

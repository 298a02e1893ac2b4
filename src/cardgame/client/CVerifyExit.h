#pragma once
// The bitmap-shaped question "您确定要退出么？" asked before the player leaves
// a running hand. "确定" ends it with 1, "取消" and Esc with 0. Unlike the
// base, it cannot be dragged by its face.
//
// The two bitmaps are the program's own, drawn in code: the background and
// the shape of a rounded plate (white is cut away).

#include "ui/controls/CuBitmapDlg.h"

#include "platform/controls/Control.h"
#include "platform/controls/PushButton.h"

#include <functional>
#include <string>

namespace cardgame {

// The question: white, on one line, centred in its box over the dark plate.
class QuestionText : public platform::controls::Control {
public:
    ~QuestionText() override;
    void paint(platform::controls::ControlCanvas& canvas) override;
};

class CVerifyExit : public CuBitmapDlg {
public:
    static constexpr int32_t kWidth = 326;
    static constexpr int32_t kHeight = 123;
    static constexpr uint32_t kOkId = 1;
    static constexpr uint32_t kCancelId = 2;

    CVerifyExit(platform::window::Window* centreOver, uint32_t dialogId, uint32_t shapeBitmapId,
                uint32_t backgroundBitmapId);
    ~CVerifyExit() override;

    uint32_t GetDialogId() const override { return m_dialogId; }
    bool loadBitmaps() override;
    bool OnInitDialog() override;
    uint32_t OnNcHitTest(CuPoint) override { return 1; }

    // Asks over the frame; true only for "确定". Under the message-box test
    // policy (or without a frame) it takes the default answer, as message boxes do.
    static bool confirm(platform::window::Window* frame);

    // The program's two bitmaps. Every client asks with ids of its own; they
    // all name these two, so the question looks the same everywhere.
    enum class Plate { Shape, Background };
    static void programBitmap(Plate plate, CuBitmap& out);

    // Set before the dialog is made; "您确定要退出么？" unless set.
    void setQuestion(const std::u16string& text) { m_question = text; }
    // Where the question's words come from while it is open (the state of
    // the game behind it may change them); read when it opens and then every
    // kQuestionTimerMs.
    void setQuestionSource(std::function<std::u16string()> source) { m_source = std::move(source); }
    static constexpr uint32_t kQuestionTimer = 1;
    static constexpr uint32_t kQuestionTimerMs = 200;
    // The confirming button's word, set before the dialog is made; "确定" unless set.
    void setConfirmText(const std::u16string& text) { m_confirm = text; }

    platform::controls::PushButton& okButton() { return m_ok; }
    QuestionText& question() { return m_text; }
    platform::controls::PushButton& cancelButton() { return m_cancel; }

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;

private:
    // Once the window is up: in front and with the keyboard, as the player's
    // own choice of it from a taskbar (WindowReport).
    void bringInFrontOnceUp();

    platform::window::Window* m_centreOver;
    // The keyboard's mark when the question was made: once the keyboard came to it, it is in front.
    unsigned long long m_keyboardMark = 0;
    bool m_broughtInFront = false;
    std::u16string m_question = u"您确定要退出么？";
    std::function<std::u16string()> m_source;
    std::u16string m_confirm = u"确定";
    QuestionText m_text;
    platform::controls::PushButton m_ok;
    platform::controls::PushButton m_cancel;
};

}

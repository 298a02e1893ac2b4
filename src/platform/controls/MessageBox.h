#pragma once
// Modal message boxes. show() answers in this order:
// 1. a handler a test installed (setHandler): it gets the request and answers;
// 2. a test driver's switch (answerAllUnseen): the default button answers at
//    once and the text goes to the log (standard error);
// 3. no display to show a window on: as 2;
// 4. otherwise a top-level window with the text and the buttons, run modally:
//    until a button is pressed, input to every other window is dropped
//    (paints, timers and posted messages still run). Enter presses the
//    focused (at first the default) button. A box with Cancel or a single
//    button is closed by Escape and by the window manager's close, which
//    answer Cancel, or the one button. A yes/no box offers the window
//    manager no close, leaves its close unanswered and ignores Escape: it
//    ends only with one of its two buttons. A quit message, the owner's
//    window going or the box's own window going ends any box as closed:
//    Cancel where there is one, else No, else the one button (the quit is
//    posted again for the outer loop).
//    Where the window manager draws no caption (a yes/no box asks for none;
//    without a window manager no box gets one), the box draws its own: its
//    title, else its owner's, on a band across its top that moves the box
//    when dragged.
//
// UI thread only.

#include "platform/controls/ControlMessages.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform::window {
class Window;
}

namespace platform::controls {

enum MessageBoxType : uint32_t {
    BoxOk = 0x0,
    BoxOkCancel = 0x1,
    BoxYesNoCancel = 0x3,
    BoxYesNo = 0x4,
    BoxButtonsMask = 0xF,
    // The icon beside the text.
    BoxIconError = 0x10,
    BoxIconQuestion = 0x20,
    BoxIconWarning = 0x30,
    BoxIconInformation = 0x40,
    BoxIconMask = 0xF0,
    BoxDefaultButton2 = 0x100,
    BoxDefaultButton3 = 0x200,
};

struct MessageBoxRequest {
    std::string text;    // UTF-8
    std::string caption; // UTF-8
    uint32_t type = BoxOk;
    std::vector<int> buttons; // answers, left to right
    int defaultAnswer = ResultOk;
    int cancelAnswer = ResultOk; // closed unanswered: the owner going, the program ending
    int escapeAnswer = ResultOk; // Escape and the close box; ResultNone: they do nothing
    std::vector<std::string> labels; // UTF-8, the buttons' words left to right; empty: the usual words
};

class MessageBox {
public:
    using Handler = std::function<int(const MessageBoxRequest&)>;
    using Log = std::function<void(const std::string& line)>;

    // owner may be null; the box is centred on its top-level window.
    static int show(window::Window* owner, const std::u16string& text, const std::u16string& caption,
                    uint32_t type = BoxOk);
    // The same box with its buttons' own words (labels left to right).
    static int show(window::Window* owner, const std::u16string& text, const std::u16string& caption, uint32_t type,
                    const std::vector<std::u16string>& labels);

    static MessageBoxRequest request(const std::u16string& text, const std::u16string& caption, uint32_t type);
    // An empty handler removes it.
    static void setHandler(Handler handler);
    // Where the lines of unseen boxes go (standard error when empty). A line
    // reads: [MessageBox] caption: text -> answer
    static void setLog(Log log);
    // For test drivers and test runs only: every box answers unseen.
    static void answerAllUnseen(bool on);
    // Whether every box is answered without a window (the switch, or no
    // display to show one on). A handler answers message boxes alone: a
    // program's own question windows still show beside it.
    static bool answeredWithoutWindow();
    // Logs the box and answers its default button: a box nobody can see.
    static int answerUnseen(const MessageBoxRequest& request);
    static const char* answerName(int answer);
};

}

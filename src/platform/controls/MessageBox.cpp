#include "platform/controls/MessageBox.h"

#include "foundation/core/Utf8.h"

#include "platform/controls/CaptionBand.h"
#include "platform/controls/ControlLayer.h"
#include "platform/controls/MessageBoxIcon.h"
#include "platform/controls/PushButton.h"
#include "platform/controls/StaticPicture.h"
#include "platform/controls/StaticText.h"
#include "platform/window/ModalHold.h"
#include "platform/window/ModalRun.h"
#include "platform/window/Window.h"
#include "platform/window/WindowAttention.h"
#include "platform/window/WindowSystem.h"
#include "platform/window/WmFunctions.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>

namespace platform::controls {

using namespace window;

namespace {

MessageBox::Handler& handler()
{
    static MessageBox::Handler h;
    return h;
}

MessageBox::Log& logSink()
{
    static MessageBox::Log l;
    return l;
}

void logAnswer(const MessageBoxRequest& request, int answer)
{
    std::string line = "[MessageBox] " + request.caption + ": " + request.text + " -> " + MessageBox::answerName(answer);
    if (logSink())
        logSink()(line);
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

std::u16string buttonText(int answer)
{
    switch (answer) {
    case ResultOk: return u"确定";
    case ResultCancel: return u"取消";
    case ResultYes: return u"是";
    case ResultNo: return u"否";
    default: return u"";
    }
}

// Text widths for the box's layout before anything is drawn: Latin about
// 7 pixels, the rest a full em.
class EstimateCanvas : public ControlCanvas {
public:
    void fillRect(const WindowRect&, uint32_t) override {}
    void frameRect(const WindowRect&, uint32_t) override {}
    void drawText(int32_t, int32_t, std::u16string_view, uint32_t) override {}
    void drawImage(const WindowRect&, const ControlImage&) override {}
    void pushClip(const WindowRect&) override {}
    void popClip() override {}
    int32_t textWidth(std::u16string_view text) override
    {
        int32_t w = 0;
        for (char16_t c : text)
            w += c < 0x80 ? 7 : (c >= 0xDC00 && c <= 0xDFFF) ? 0 : 14;
        return w;
    }
    int32_t lineHeight() override { return 14; }
};

class MessageBoxWindow : public Window {
public:
    int answer = ResultNone;
    int cancelAnswer = ResultOk;
    bool closable = true; // the window manager's close answers cancelAnswer

    ~MessageBoxWindow() override { destroy(); }

    bool build(Window* owner, const std::u16string& text, const std::u16string& caption, const MessageBoxRequest& r)
    {
        constexpr int32_t kMargin = 16, kButtonW = 75, kButtonH = 25, kGap = 8;
        EstimateCanvas estimate;
        int32_t textW = 0;
        for (const auto& line : StaticText::wrap(text, 480, estimate))
            textW = std::max(textW, estimate.textWidth(line));
        size_t lines = StaticText::wrap(text, 480, estimate).size();
        int32_t buttonsW = static_cast<int32_t>(r.buttons.size()) * (kButtonW + kGap) - kGap;
        // The icon the style names stands left of the text.
        const ControlImage icon = messageBoxIcon(r.type);
        const int32_t iconW = icon.empty() ? 0 : kMessageBoxIconSize + kMargin;
        int32_t w = std::max({iconW + textW + 2 * kMargin + 8, buttonsW + 2 * kMargin, 240});
        int32_t textH = static_cast<int32_t>(lines) * 16;
        int32_t h = kMargin + std::max(textH, icon.empty() ? 0 : kMessageBoxIconSize) + kMargin + kButtonH + kMargin;
        WindowRect area{0, 0, 1024, 768};
        if (owner)
            area = owner->topLevel()->windowRect();
        // A box that ends only with one of its buttons offers no close, and
        // so gets no caption from a window manager that would draw a close
        // box on it: it draws its own, as every box does where no window
        // manager runs. The window is made at its final size (a GL window
        // sized again before its first frame may show that frame at the old).
        int32_t top = closable ? 0 : CaptionBand::kHeight;
        auto make = [&] {
            const int32_t x = area.left + (area.width() - w) / 2, y = area.top + (area.height() - (h + top)) / 2;
            return createTopLevel(NzFoundation::utf16ToUtf8(caption), {x, y, x + w, y + h + top}, StyleHidden, owner);
        };
        if (!make())
            return false;
        if (top == 0 && !windowManagerRuns(*this)) {
            destroy();
            top = CaptionBand::kHeight;
            if (!make())
                return false;
        }
        h += top;
        // Told before the window manager first sees the box.
        if (!closable)
            offerWmFunctions(*this, WmMove);
        if (top > 0) {
            // What the window manager would show: the box's title, else its owner's.
            std::u16string shown = caption;
            if (shown.empty() && owner && owner->isAlive())
                shown = NzFoundation::utf8ToUtf16(owner->topLevel()->windowText());
            if (m_caption.create(*this, {0, 0, w, top}, 0xFFFF))
                m_caption.setText(shown);
        }
        showWindow(ShowState::Normal);
        if (!icon.empty() && m_icon.create(*this, {kMargin, top + kMargin, kMargin + kMessageBoxIconSize,
                                                   top + kMargin + kMessageBoxIconSize}, 0xFFFF))
            m_icon.setImage(icon);
        const int32_t textTop = top + (icon.empty() || textH >= kMessageBoxIconSize
                                           ? kMargin
                                           : kMargin + (kMessageBoxIconSize - textH) / 2);
        m_text.create(*this, {kMargin + iconW, textTop, w - kMargin, textTop + textH}, 0xFFFF);
        m_text.setText(text);
        int32_t bx = w - kMargin - buttonsW, by = h - kMargin - kButtonH;
        for (size_t i = 0; i < r.buttons.size(); ++i) {
            const int b = r.buttons[i];
            auto button = std::make_unique<PushButton>();
            button->create(*this, {bx, by, bx + kButtonW, by + kButtonH}, static_cast<uint32_t>(b));
            button->setText(i < r.labels.size() ? NzFoundation::utf8ToUtf16(r.labels[i]) : buttonText(b));
            if (b == r.defaultAnswer) {
                button->setDefault(true);
                button->setFocus();
            }
            m_buttons.push_back(std::move(button));
            bx += kButtonW + kGap;
        }
        return true;
    }

    bool contains(WindowId id)
    {
        for (Window* w = WindowSystem::find(id); w; w = w->parent())
            if (w == this)
                return true;
        return false;
    }

    int focusedAnswer(int fallback)
    {
        for (auto& b : m_buttons)
            if (b->hasFocus())
                return static_cast<int>(b->controlId());
        return fallback;
    }

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t, bool& handled) override
    {
        switch (msg) {
        case MsgCommand:
            handled = true;
            if (commandCode(wParam) == NotifyButtonClicked && commandId(wParam) != 0xFFFF)
                answer = static_cast<int>(commandId(wParam));
            return 0;
        case MsgPaint:
            handled = true;
            validate();
            ControlLayer::present(*this);
            return 0;
        case MsgClose: // answered, not destroyed: the box goes when show() returns
            handled = true;
            if (closable)
                answer = cancelAnswer;
            return 0;
        default:
            handled = false;
            return 0;
        }
    }

private:
    CaptionBand m_caption;
    StaticPicture m_icon;
    StaticText m_text;
    std::vector<std::unique_ptr<PushButton>> m_buttons;
};


}

MessageBoxRequest MessageBox::request(const std::u16string& text, const std::u16string& caption, uint32_t type)
{
    MessageBoxRequest r;
    r.text = NzFoundation::utf16ToUtf8(text);
    r.caption = NzFoundation::utf16ToUtf8(caption);
    r.type = type;
    switch (type & BoxButtonsMask) {
    case BoxOkCancel: r.buttons = {ResultOk, ResultCancel}; break;
    case BoxYesNoCancel: r.buttons = {ResultYes, ResultNo, ResultCancel}; break;
    case BoxYesNo: r.buttons = {ResultYes, ResultNo}; break;
    default: r.buttons = {ResultOk}; break;
    }
    size_t index = (type & BoxDefaultButton3) ? 2 : (type & BoxDefaultButton2) ? 1 : 0;
    r.defaultAnswer = r.buttons[std::min(index, r.buttons.size() - 1)];
    // Ended unanswered (its owner or its program going), a box answers
    // Cancel, else No (a question left unanswered agrees to nothing), else
    // its one button.
    auto has = [&](int answer) { return std::find(r.buttons.begin(), r.buttons.end(), answer) != r.buttons.end(); };
    r.cancelAnswer = has(ResultCancel) ? ResultCancel : has(ResultNo) ? ResultNo : r.buttons[0];
    // Escape and the close box are Cancel, or the one button; a yes/no box
    // has neither and waits for the player's choice.
    r.escapeAnswer = has(ResultCancel) || r.buttons.size() == 1 ? r.cancelAnswer : ResultNone;
    return r;
}

void MessageBox::setHandler(Handler h) { handler() = std::move(h); }
void MessageBox::setLog(Log log) { logSink() = std::move(log); }

namespace {
std::atomic<bool> g_allUnseen{false};
}

void MessageBox::answerAllUnseen(bool on) { g_allUnseen = on; }
bool MessageBox::answeredWithoutWindow() { return g_allUnseen || !WindowSystem::hasDisplay(); }

int MessageBox::answerUnseen(const MessageBoxRequest& request)
{
    logAnswer(request, request.defaultAnswer);
    return request.defaultAnswer;
}

const char* MessageBox::answerName(int answer)
{
    switch (answer) {
    case ResultOk: return "OK";
    case ResultCancel: return "Cancel";
    case ResultYes: return "Yes";
    case ResultNo: return "No";
    default: return "None";
    }
}

int MessageBox::show(Window* owner, const std::u16string& text, const std::u16string& caption, uint32_t type)
{
    return show(owner, text, caption, type, {});
}

int MessageBox::show(Window* owner, const std::u16string& text, const std::u16string& caption, uint32_t type,
                     const std::vector<std::u16string>& labels)
{
    MessageBoxRequest r = request(text, caption, type);
    for (const std::u16string& label : labels)
        r.labels.push_back(NzFoundation::utf16ToUtf8(label));
    if (handler())
        return handler()(r);
    if (g_allUnseen || !WindowSystem::hasDisplay())
        return answerUnseen(r);
    // Where the keyboard was: it goes back there when the box closes (without
    // a window manager nobody else gives it back).
    Window* const focused = WindowSystem::focus();
    const WindowId focusBefore = focused ? focused->id() : 0;
    const WindowId cameFrom = focused ? focused->topLevel()->id() : 0;
    Window* ownerTop = owner && owner->isAlive() ? owner->topLevel() : nullptr;
    const WindowId ownerId = ownerTop ? ownerTop->id() : 0;
    MessageBoxWindow box;
    box.cancelAnswer = r.cancelAnswer;
    box.closable = r.escapeAnswer != ResultNone;
    if (!box.build(owner, text, caption, r))
        return answerUnseen(r); // no display to show it on
    Window::releaseCapture();
    // Held first: a box shown over another box is the newest, and comes in
    // front with the keyboard rather than the box below it.
    ModalHold hold(box);
    bringToForeground(box);
    ModalRun run;
    while (box.answer == ResultNone && box.isAlive()) {
        // The program's own work goes on behind the box.
        run.frame();
        // The program ended every box (an order that ends what it asked
        // about), or its work took the owner away.
        if (run.ended() || (ownerId != 0 && !WindowSystem::find(ownerId))) {
            box.answer = r.cancelAnswer;
            break;
        }
        Message m;
        if (!WindowSystem::peekMessage(m, true)) {
            run.waitMessage();
            continue;
        }
        if (m.id == MsgQuit) {
            WindowSystem::postQuitMessage(static_cast<int>(m.wParam));
            box.answer = r.cancelAnswer;
            break;
        }
        // Input for the other windows is dispatched as the main loop would:
        // the windows a box holds take none (a press brings the newest box
        // in front), and a box newer than this one answers its own. This box
        // answers only while no newer box holds it.
        if (isInputMessage(m.id) && box.contains(m.window) && box.receivesInput()) {
            if (m.id == MsgKeyDown && m.wParam == KeyReturn) {
                box.answer = box.focusedAnswer(r.defaultAnswer);
                continue;
            }
            if (m.id == MsgKeyDown && m.wParam == KeyEscape) {
                if (r.escapeAnswer != ResultNone)
                    box.answer = r.escapeAnswer;
                continue;
            }
        }
        WindowSystem::dispatchMessage(m);
        // The owner went (its program is ending): the box answers as closed.
        if (ownerId != 0 && !WindowSystem::find(ownerId)) {
            box.answer = r.cancelAnswer;
            break;
        }
    }
    const int answer = box.answer == ResultNone ? r.cancelAnswer : box.answer;
    // A player who turned to another program meanwhile keeps it.
    const bool hadKeyboard = box.isAlive() && isForegroundWindow(box);
    hold.release();
    box.destroy();
    // The owner, else the window the player came from (a box of no owner).
    if (hadKeyboard)
        handKeyboardBack({ownerId, cameFrom});
    if (Window* back = WindowSystem::find(focusBefore))
        back->setFocus();
    return answer;
}

}

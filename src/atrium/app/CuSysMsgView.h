#pragma once
// The system-message window "系统消息": a 400 x 300 tool window holding one
// page view that collects the server's system messages, one paragraph each.
// A message is text, never markup: it is escaped before it reaches the page,
// so a server text cannot add elements, links or scripts to it. Closing or
// minimising the window, its 关闭 button and Escape only hide it (the
// keyboard goes back where it was); the messages stay.
//
// UI thread only.

#include "atrium/app/CuControlView.h"
#include "platform/controls/PushButton.h"

#include <deque>
#include <string>

class IuHtmlContentView;

class CuSysMsgView : public CuControlView {
public:
    static constexpr int32_t kWidth = 400, kHeight = 300;
    static constexpr uint32_t kCloseButtonId = 1;

    CuSysMsgView() = default;
    ~CuSysMsgView() override;

    // The window, hidden and centred on the desktop (style: the lobby's top-level style).
    bool create(uint32_t style, platform::window::Window* owner = nullptr);
    // Appends the text as a paragraph when the page view exists.
    bool addMessage(const std::u16string& text);
    void showPane(bool show);
    IuHtmlContentView* page() const { return m_page; }
    platform::controls::PushButton& closeButton() { return m_close; }
    // The texts added so far, oldest first (the last kMaxKept of them).
    const std::deque<std::u16string>& messages() const { return m_messages; }
    static constexpr size_t kMaxKept = 100;
    // What a message becomes in the page: the text escaped, line breaks kept.
    static std::string messageHtml(const std::u16string& text);

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;
    void onButton(uint32_t controlId) override;

private:
    void layout();
    void hidePane();

    IuHtmlContentView* m_page = nullptr;
    platform::controls::PushButton m_close;
    platform::window::WindowId m_focusBefore = 0;
    std::deque<std::u16string> m_messages;
};

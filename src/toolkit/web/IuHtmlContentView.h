#pragma once
// A page view: a child window that shows either a growing log of small HTML
// fragments (about:blank plus one element per addContent) or a page it was
// navigated to. Callers talk to it through two window messages, so all page
// work happens in the view's own message handling. UI thread only.

#include "foundation/core/CzString.h"
#include "platform/window/Window.h"

#include <cstdint>
#include <string>

class IuHtmlContentView {
public:
    // wParam: 1 for markup, 0 for literal text; lParam: const NzFoundation::CzString*.
    static constexpr uint32_t kMsgAddContent = platform::window::MsgUser + 10;
    // lParam: const NzFoundation::CzString* (the address).
    static constexpr uint32_t kMsgNavigate = platform::window::MsgUser + 11;

    virtual ~IuHtmlContentView() = default;

    // Creates the view's window as a child of parent, opened on url
    // ("about:blank" for the log). False when the window could not be made.
    virtual bool createWindow(platform::window::Window& parent, const platform::window::WindowRect& rect,
                              const NzFoundation::CzString& url = NzFoundation::CzString(u"about:blank")) = 0;
    virtual platform::window::Window& window() = 0;

    // Keyboard and mouse messages for the view: true when it used them.
    virtual bool preTranslateMessage(platform::window::Message& message) = 0;
    // 1 when the element was added; 0 when there is no page to add it to
    // (no window yet, or a page still loading).
    virtual intptr_t addContent(const NzFoundation::CzString& text, bool isHtml) = 0;
    // Community pages load in the view, other http(s) pages open in the
    // user's browser, "about:blank" empties the view. True when the address
    // was taken, false for one that is refused.
    virtual bool navigate(const NzFoundation::CzString& url) = 0;
    virtual void setMaxElements(uint16_t limit) = 0;
    virtual uint16_t getMaxElements() const = 0;
    // Destroys the window when it still exists and deletes the object.
    virtual void destroy() = 0;
};

#pragma once
// The page view: a device view that lays its page out with HtmlPage and draws
// it each frame, scrolled to the newest element while the log grows (the
// mouse wheel and the page keys scroll it by hand). Community pages are
// fetched on a thread and shown when they arrive; links and other pages go to
// the user's browser. Like every change it shows, an added line invalidates
// the view, so its paint message shows it even where no frame loop runs.
// UI thread only.
//
// A page's forms get native controls in their fields' boxes
// (CuPageFormControls.h): Tab moves through them, a button or Enter in a field
// submits the form, posted to the community server through the page fetch
// like any page (never a field in an address when the form holds a password).
//
// Handled messages: kMsgAddContent, kMsgNavigate, MsgTimer (fetch poll),
// MsgMouseWheel, MsgLButtonUp (links), MsgKeyDown (scroll keys; Tab and
// Return from the form controls), MsgCommand (form controls), MsgDestroy;
// the rest goes to CuD3dView.

#include "toolkit/CuD3dView.h"
#include "toolkit/web/IuHtmlContentView.h"

#include <memory>

namespace platform::web {
class HtmlPage;
class PageFetch;
struct FormSubmission;
}
class CuPageFormControls;

class CuHtmlContentView : public CuD3dView, public IuHtmlContentView {
public:
    // A new view with the element limit 100 and no window yet.
    static CuHtmlContentView* create();
    ~CuHtmlContentView() override;

    bool createWindow(platform::window::Window& parent, const platform::window::WindowRect& rect,
                      const NzFoundation::CzString& url = NzFoundation::CzString(u"about:blank")) override;
    platform::window::Window& window() override { return *this; }
    bool preTranslateMessage(platform::window::Message& message) override;
    intptr_t addContent(const NzFoundation::CzString& text, bool isHtml) override;
    bool navigate(const NzFoundation::CzString& url) override;
    void setMaxElements(uint16_t limit) override;
    uint16_t getMaxElements() const override { return m_maxElements; }
    void destroy() override;

    // The back buffer takes the window's size.
    platform::gfx::PresentParameters& getPresentParameters(platform::gfx::PresentParameters& out) override;
    platform::gfx::Color getClearColor() override { return 0xFFFFFFFF; }
    void OnDeviceCreated() override;
    bool drawScene() override;

    // For tests and owners: the page (null before the device exists), the
    // scroll position, and whether a community page is still loading.
    platform::web::HtmlPage* page() { return m_page.get(); }
    int32_t scrollY() const { return m_scrollY; }
    bool isLoading() const { return m_loading; }
    CuPageFormControls& formControls() { return *m_forms; }

    static constexpr uint32_t kFetchTimer = 1;

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;

private:
    CuHtmlContentView();
    bool navigateTo(const std::string& url);
    bool submit(const platform::web::FormSubmission& submission);
    void placeForms();
    void pollFetch();
    void followLink(const std::string& url);
    void scrollBy(int32_t dy);
    void clampScroll();

    uint16_t m_maxElements = 100;
    std::unique_ptr<platform::web::HtmlPage> m_page;
    std::unique_ptr<platform::web::PageFetch> m_fetch;
    std::unique_ptr<CuPageFormControls> m_forms;
    bool m_loading = false;
    bool m_followBottom = true;
    int32_t m_scrollY = 0;
};

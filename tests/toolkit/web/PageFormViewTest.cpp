// A page's form in the page view: native controls in its fields' boxes, Tab
// through them, and the form posted to the server by Enter or by its button.
#include "WebViewFixture.h"

#include "OneShotHttpServer.h"
#include "platform/controls/EditBox.h"
#include "platform/controls/ControlMessages.h"
#include "platform/web/CommunitySite.h"
#include "platform/web/PageForm.h"
#include "platform/window/WindowSystem.h"
#include "toolkit/web/CuPageFormControls.h"

#include <chrono>
#include <thread>

using namespace platform::window;
using NzFoundation::CzString;

namespace {

// The hidden input is field 0 of the form but gets no control; the three inputs that show are
// fields 1 to 3.
const std::string kForm =
    "<html><body><form method='post' action='/GameDBService/free_reg/free.jsp'>"
    "<input type='hidden' name='domain' value='1'>"
    "<p>用户名：<input name='username' maxlength='16'></p>"
    "<p>密码：<input type='password' name='password'></p>"
    "<p><input type='submit' value='注册'></p></form></body></html>";

// Content-Length counts bytes, and so does std::string::size(), so Chinese text of several bytes a
// character is measured right.
std::string response(const std::string& body)
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// Supplies what a running program's message loop would: ticks of the fetch timer while a page
// loads, and keys offered to the view before the focused window gets them.
class PageFormView : public WebViewFixture {
protected:
    void waitLoaded()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (view->isLoading() && std::chrono::steady_clock::now() < deadline) {
            view->sendMessage(MsgTimer, CuHtmlContentView::kFetchTimer);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_FALSE(view->isLoading());
    }
    // A key as the owner's loop offers it: to the view's filter, else to the focused window.
    void key(uint32_t k)
    {
        // With no focused window the key is addressed to the view itself, and if the view's filter
        // leaves it alone it goes no further.
        Window* focus = WindowSystem::focus();
        Message m{focus ? focus->id() : view->id(), MsgKeyDown, k, 0, 0};
        if (!view->preTranslateMessage(m) && focus)
            focus->sendMessage(MsgKeyDown, k, 0);
    }
    void type(const std::u16string& text)
    {
        // Characters go straight to the focused window as MsgChar, past the view's key filter, so
        // some window must have the focus before this is called.
        for (char16_t c : text)
            WindowSystem::focus()->sendMessage(MsgChar, c, 0);
    }
};

}

TEST_F(PageFormView, TheFormIsFilledInAndPosted)
{
    struct Row {
        const char* name;
        bool byButton;
    };
    for (const Row r : {Row{"Enter in a field", false}, Row{"the button", true}}) {
        SCOPED_TRACE(r.name);
        // Two answers in order: the form for the first request, the reply to the post for the
        // second. Requests count from 0, so server.request(1) below is the post.
        testsupport::OneShotHttpServer server({response(kForm), response("<p>账号 neo 已注册</p>")});
        platform::web::setCommunityServer("127.0.0.1", server.port());
        // The second row finds the window still open from the first, and goes to the form again
        // from the reply page.
        if (!view->isAlive())
            openView();
        ASSERT_TRUE(view->navigate(CzString(platform::web::communityUrl("/GameDBService/free_reg/free.jsp").c_str())));
        waitLoaded();

        // Two edit boxes and the button, each where its field is on the page.
        CuPageFormControls& forms = view->formControls();
        ASSERT_EQ(forms.count(), 3u);
        const auto pageForms = view->page()->forms();
        ASSERT_EQ(pageForms.size(), 1u);
        for (size_t i = 0; i < 3; ++i) {
            // The + 1 steps over the hidden field: control 0 belongs to field 1, the user name,
            // and control 2 to field 3, the button.
            const auto& box = pageForms[0].fields[i + 1].box;
            const WindowRect rect = forms.control(i)->windowRect();
            // The page is not scrolled here, so page and window coordinates agree; the next test
            // has to subtract scrollY.
            EXPECT_EQ(rect.left, box.x);
            EXPECT_EQ(rect.top, box.y);
            EXPECT_EQ(rect.width(), box.width);
            EXPECT_TRUE(forms.control(i)->isVisible());
        }
        auto* password = dynamic_cast<platform::controls::EditBox*>(forms.control(1));
        ASSERT_NE(password, nullptr);
        EXPECT_TRUE(password->isPassword());

        // Tab from the page into the first field, type, Tab on, type.
        view->setFocus();
        key(KeyTab);
        ASSERT_EQ(WindowSystem::focus(), forms.control(0));
        type(u"neo");
        key(KeyTab);
        ASSERT_EQ(WindowSystem::focus(), forms.control(1));
        type(u"pw 1234");
        if (r.byButton)
            forms.control(2)->sendMessage(platform::controls::MsgButtonClick, 0, 0);
        else
            key(KeyReturn);
        ASSERT_TRUE(view->isLoading());
        waitLoaded();

        EXPECT_NE(view->page()->plainText().find("已注册"), std::string::npos);
        EXPECT_EQ(forms.count(), 0u) << "the new page has no form";
        const std::string request = server.request(1);
        EXPECT_EQ(request.rfind("POST /GameDBService/free_reg/free.jsp HTTP/1.1\r\n", 0), 0u) << request;
        // The body starts 4 characters after the blank line is found, the length of its two line
        // ends. Fields are sent in page order with the hidden one included, the nameless button
        // adds nothing, and the blank in the password becomes %20.
        EXPECT_EQ(request.substr(request.find("\r\n\r\n") + 4), "domain=1&username=neo&password=pw%201234");
        platform::web::setCommunityServer("127.0.0.1", 8080);
    }
}

TEST_F(PageFormView, TabGoesRoundAndScrolledOutFieldsHide)
{
    std::string body = "<html><body><form method=post action=/f>";
    // No field is hidden this time, so control i belongs to field i.
    for (int i = 0; i < 12; ++i)
        body += "<p><input name=f" + std::to_string(i) + "></p>";
    body += "</form></body></html>";
    testsupport::OneShotHttpServer server(response(body));
    platform::web::setCommunityServer("127.0.0.1", server.port());
    openView(); // 300 x 200: the later fields lie below it
    ASSERT_TRUE(view->navigate(CzString(platform::web::communityUrl("/f").c_str())));
    waitLoaded();
    CuPageFormControls& forms = view->formControls();
    ASSERT_EQ(forms.count(), 12u);
    EXPECT_TRUE(forms.control(0)->isVisible());
    EXPECT_FALSE(forms.control(11)->isVisible());
    // Tab skips what does not show and comes round to the first.
    size_t shown = 0;
    for (size_t i = 0; i < forms.count(); ++i)
        shown += forms.control(i)->isVisible() ? 1 : 0;
    // With a single field showing, coming round could not be told from staying put.
    ASSERT_GT(shown, 1u);
    view->setFocus();
    // One Tab more than there are visible fields: the first leaves the page for control 0, the
    // last comes round to it. With 5 showing, the 6 Tabs visit 0, 1, 2, 3, 4 and 0.
    for (size_t i = 0; i <= shown; ++i)
        key(KeyTab);
    EXPECT_EQ(WindowSystem::focus(), forms.control(0));
    // Scrolled to the end, the last field shows and the first does not.
    view->sendMessage(MsgKeyDown, KeyEnd, 0);
    EXPECT_TRUE(forms.control(11)->isVisible());
    EXPECT_FALSE(forms.control(0)->isVisible());
    // A field's box keeps its place on the page while the view scrolls, so the control's top is
    // the box's y less scrollY: a box at 460 on a page scrolled by 280 has its control at 180.
    EXPECT_EQ(forms.control(11)->windowRect().top, view->page()->forms()[0].fields[11].box.y - view->scrollY());
    platform::web::setCommunityServer("127.0.0.1", 8080);
}

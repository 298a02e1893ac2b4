#include "platform/gfx/NullDevice.h"
#include "platform/web/HtmlPage.h"
#include "platform/web/PageForm.h"

#include <gtest/gtest.h>

using namespace platform::web;

namespace {

constexpr char kBase[] = "http://127.0.0.1:8080/dir/page.zr?a=1";

class PageFormTest : public testing::Test {
protected:
    std::vector<PageForm> formsOf(const std::string& body)
    {
        page.setDocument("<html><body>" + body + "</body></html>", kBase);
        page.layout(600, 400);
        return page.forms();
    }

    platform::gfx::PresentParameters params;
    platform::gfx::NullDevice device{params};
    HtmlPage page{&device};
};

}

// What a submission sends, field by field as a browser would: the pressed
// button only, ticked boxes only, the chosen option, fields without a name
// left out, the values percent-encoded.
TEST_F(PageFormTest, SubmissionCarriesWhatABrowserWouldSend)
{
    struct Row {
        const char* name;
        std::string form;
        int32_t submitter; // -1: Enter
        std::string url;
        bool post;
        std::string body;
    };
    const Row rows[] = {
        {"registration", "<form method=post action='/GameDBService/free_reg/free.jsp'>"
                         "<input type=hidden name=domain value=1><p>用户名：<input name=username maxlength=16></p>"
                         "<p>密码：<input type=password name=password></p><input type=submit value='注册'></form>",
         3, "http://127.0.0.1:8080/GameDBService/free_reg/free.jsp", true, "domain=1&username=&password="},
        {"named buttons: only the pressed one",
         "<form method=POST action=send.zr><input name=a value='x y'><input type=submit name=go value=one>"
         "<button name=go value=two>Two</button></form>",
         2, "http://127.0.0.1:8080/dir/send.zr", true, "a=x%20y&go=two"},
        {"enter names no button",
         "<form method=post action=send.zr><input name=a value=1><input type=submit name=go value=one></form>", -1,
         "http://127.0.0.1:8080/dir/send.zr", true, "a=1"},
        {"boxes, radios, select, text area",
         "<form method=post action='/f'><input type=checkbox name=c1><input type=checkbox name=c2 checked>"
         "<input type=checkbox name=c3 value=yes checked><input type=radio name=r value=a>"
         "<input type=radio name=r value=b checked><select name=s><option>first</option>"
         "<option value=v2 selected>second</option></select><select name=t><option>only</option></select>"
         "<textarea name=text>\nhi &amp; 你</textarea></form>",
         -1, "http://127.0.0.1:8080/f", true, "c2=on&c3=yes&r=b&s=v2&t=only&text=hi%20%26%20%E4%BD%A0"},
        {"unnamed and outside fields left out",
         "<input name=outside value=1><form method=post action=/f><input value=nameless><input name=in value=2>"
         "</form>",
         -1, "http://127.0.0.1:8080/f", true, "in=2"},
        {"get puts the fields in the address", "<form action='/q?old=1#top'><input name=k value='a&b'></form>", -1,
         "http://127.0.0.1:8080/q?k=a%26b", false, ""},
        {"get with a password is posted", "<form action='/q'><input name=n value=u><input type=password name=p value=s></form>",
         -1, "http://127.0.0.1:8080/q", true, "n=u&p=s"},
        {"no action: the page itself", "<form method=post><input name=k value=v></form>", -1, kBase, true, "k=v"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<PageForm> forms = formsOf(r.form);
        ASSERT_EQ(forms.size(), 1u);
        FormSubmission s = submitForm(forms[0], r.submitter);
        EXPECT_EQ(s.url, r.url);
        EXPECT_EQ(s.post, r.post);
        EXPECT_EQ(s.body, r.body);
    }
}

// Every field a player uses takes room on the page, on the line of its label
// and right of it; hidden fields take none.
TEST_F(PageFormTest, FieldsTakeRoomBesideTheirLabels)
{
    std::vector<PageForm> forms = formsOf(
        "<form method=post action=/f><input type=hidden name=h><p>发给：<input name=toname></p>"
        "<p><textarea name=text></textarea></p><p><input type=checkbox name=c>记住</p>"
        "<p><select name=s><option>a</option></select></p><p><input type=submit value='发送'></p></form>");
    ASSERT_EQ(forms.size(), 1u);
    const auto& f = forms[0].fields;
    ASSERT_EQ(f.size(), 6u);
    EXPECT_EQ(f[0].box.width, 0) << "hidden";
    for (size_t i = 1; i < f.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(f[i].box.width, 16);
        EXPECT_GE(f[i].box.height, 16);
        if (i > 1) {
            EXPECT_GE(f[i].box.y, f[i - 1].box.y + f[i - 1].box.height) << "each on a line below the last";
        }
    }
    // The label "发给：" (three characters of at least 10 px) stands before the field.
    EXPECT_GE(f[1].box.x, 30);
    EXPECT_LT(f[1].box.y, 40);
    EXPECT_GE(f[2].box.width, 200) << "a text area is wide";
    EXPECT_GE(f[2].box.height, 40) << "and tall";
    EXPECT_GE(f[5].box.width, 60) << "a button holds its caption";
}

TEST_F(PageFormTest, EachFormKeepsItsOwnFields)
{
    std::vector<PageForm> forms = formsOf("<form method=post action=/a><input name=x value=1></form><p>between</p>"
                                          "<form method=post action=/b><input name=y value=2><form action=/c>"
                                          "<input name=z value=3></form></form>");
    ASSERT_EQ(forms.size(), 2u);
    EXPECT_EQ(formBody(forms[0], -1), "x=1");
    EXPECT_EQ(forms[1].action, "http://127.0.0.1:8080/b");
    EXPECT_EQ(formBody(forms[1], -1), "y=2&z=3") << "a form nested in a form adds to the outer";
}

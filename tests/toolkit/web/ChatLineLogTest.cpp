/*
 * Checks that chat lines are turned into page markup in which whatever a user typed stays plain
 * text. The log builds a heading span and a text span for a line and adds them to the page view,
 * whose element count, plain text and click result then show whether typed markup took effect.
 */
#include "WebViewFixture.h"

#include "toolkit/web/CuChatLineLog.h"

using NzFoundation::CzString;

TEST(ChatLineLog, LineMarkup)
{
    // Single digits show the padding: 9, 5, 7 must be written as 09:05:07.
    CuChatLineLog::Time t{9, 5, 7};
    EXPECT_EQ(CuChatLineLog::headHtml(CzString(u"小明"), t),
              "<span STYLE=\"color: blue; font-family: '宋体', serif; font-style: ; font-size: 12px;\"> "
              "小明（09:05:07）</span>：");
    EXPECT_EQ(CuChatLineLog::textHtml(CzString(u"a<b")),
              "<span STYLE=\"color: black; font-family: '宋体', serif; font-style: ; font-size: 12px;\"> a&lt;b </span>");
}

TEST_F(WebViewFixture, HostileChatIsShownAsTyped)
{
    openView();
    CuChatLineLog log(view);
    struct Row {
        const char* name;
        const char16_t* sender;
        const char16_t* text;
    };
    const Row rows[] = {
        {"script", u"mallory", u"<script>alert(1)</script>"},
        {"image handler", u"<img src=x onerror=alert(1)>", u"hi"},
        {"closing the span", u"eve</span><b>", u"</span></div><a href='http://evil/'>click</a>"},
        {"style sheet", u"x", u"<style>*{display:none}</style>"},
        {"entities", u"&amp;", u"&lt;b&gt;"},
        {"chinese", u"张三", u"你好，世界"},
    };
    CuChatLineLog::Time t{12, 0, 1};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row starts on an empty page, otherwise elements of earlier rows would add to the
        // count.
        view->navigate(CzString(u"about:blank"));
        ASSERT_TRUE(log.appendLine(CzString(r.sender), CzString(r.text), t));
        // The two elements are the heading and the text. A typed tag that took effect would change
        // this number.
        EXPECT_EQ(view->page()->elementCount(), 2u);
        // (plainText puts a blank after each element's text)
        std::string expected = CzString(r.sender).utf8() + "（12:00:01） ： " + CzString(r.text).utf8();
        EXPECT_EQ(view->page()->plainText(), expected);
        // Nothing in the line became a link.
        EXPECT_EQ(view->page()->click(40, 24), "");
    }
    EXPECT_TRUE(opened.empty());
}

TEST_F(WebViewFixture, NoticesOfThePane)
{
    CuChatLineLog log(view);
    // Appending before the view has a window fails with false, so the line is not queued for
    // later.
    EXPECT_FALSE(log.appendBlocked()) << "no window yet";
    openView();
    EXPECT_TRUE(log.appendRoomEntered(CzString(u"<i>大厅</i>")));
    EXPECT_TRUE(log.appendBlocked());
    EXPECT_TRUE(log.appendSpacer());
    // The typed tags in the room name appear literally, and the spacer adds no visible text.
    EXPECT_EQ(view->page()->plainText(), "☺ 进入<i>大厅</i> 您的发言已经被屏蔽");
}

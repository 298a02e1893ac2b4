#include "platform/gfx/DeviceFactory.h"
#include "platform/web/BrowserLauncher.h"
#include "platform/web/CommunitySite.h"
#include "toolkit/web/CuShortMsgDlg.h"

#include <gtest/gtest.h>

using NzFoundation::CzString;
using platform::window::StyleHeadless;

namespace {

class ShortMsgDlgTest : public testing::Test {
protected:
    void SetUp() override
    {
        platform::gfx::setBackend(platform::gfx::Backend::Null);
        platform::web::setCommunityServer("10.0.0.5", 8080);
        platform::web::setBrowserLauncher([](const std::string&) { return true; });
    }
    void TearDown() override
    {
        platform::web::setCommunityServer("127.0.0.1", 8080);
        platform::web::setBrowserLauncher({});
    }
};

}

TEST_F(ShortMsgDlgTest, MessageListAddressIsEncoded)
{
    struct Row {
        const char* name;
        const char16_t* user;
        const char16_t* to;
        std::string url;
    };
    const Row rows[] = {
        {"no recipient", u"alice", u"", "http://10.0.0.5:8080/ZURuvuRudore/servlet/messageList.zr?username=alice"},
        {"recipient", u"alice", u"bob", "http://10.0.0.5:8080/ZURuvuRudore/servlet/messageList.zr?username=alice&toname=bob"},
        {"chinese", u"张三", u"李四",
         "http://10.0.0.5:8080/ZURuvuRudore/servlet/messageList.zr?username=%E5%BC%A0%E4%B8%89&toname=%E6%9D%8E%E5%9B%9B"},
        {"key injection", u"a&toname=x", u"b#c d",
         "http://10.0.0.5:8080/ZURuvuRudore/servlet/messageList.zr?username=a%26toname%3Dx&toname=b%23c%20d"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(CuShortMsgDlg::buildMessageListUrl(CzString(r.user), CzString(r.to)), r.url);
    }
}

TEST_F(ShortMsgDlgTest, RecipientIsForgottenOnClose)
{
    CuShortMsgDlg dlg(CzString(u"alice"), CzString(u"爱丽丝"), 213, 1);
    dlg.setToName(CzString(u"bob"));
    ASSERT_TRUE(dlg.create(nullptr, StyleHeadless));
    EXPECT_EQ(dlg.shownUrl().substr(dlg.shownUrl().size() - 11), "&toname=bob");
    EXPECT_EQ(dlg.shownTitle(), "爱丽丝的短消息");
    EXPECT_EQ(dlg.windowRect().width(), CuShortMsgDlg::kWidth);
    ASSERT_NE(dlg.browser(), nullptr);
    dlg.sendMessage(platform::window::MsgClose);
    EXPECT_FALSE(dlg.isAlive()) << "the modeless window is destroyed";
    EXPECT_EQ(dlg.browser(), nullptr);
    ASSERT_TRUE(dlg.create(nullptr, StyleHeadless));
    EXPECT_EQ(dlg.shownUrl().find("toname"), std::string::npos);
}

TEST_F(ShortMsgDlgTest, PageDialogSizes)
{
    struct Row {
        const char* name;
        const char16_t* title;
        platform::window::WindowRect rect;
        int32_t width, height;
        bool shows;
    };
    const Row rows[] = {
        {"no title: empty at the fixed size", u"", {300, 200, 1100, 800}, 628, 491, false},
        {"titled page takes the rectangle's size", u"获取参赛权", {300, 200, 1100, 800}, 800, 600, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CuShortMsgDlg dlg(CzString(u""), CzString(u""), 216, 0);
        dlg.setPage(CzString(u"http://10.0.0.5:8080/ZURuvuRudore/csMatch/csMatchLogin.zr"), r.rect);
        dlg.setTitle(CzString(r.title));
        ASSERT_TRUE(dlg.create(nullptr, StyleHeadless));
        EXPECT_EQ(dlg.windowRect().width(), r.width);
        EXPECT_EQ(dlg.windowRect().height(), r.height);
        EXPECT_EQ(!dlg.shownUrl().empty(), r.shows);
        dlg.close();
    }
}

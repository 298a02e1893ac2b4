#include "platform/web/BrowserLauncher.h"
#include "platform/web/CommunitySite.h"
#include "platform/web/WebText.h"

#include "TempFolder.h"

#include "platform/controls/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace platform::web;

TEST(WebText, EscapeLeavesNoMarkup)
{
    struct Row {
        const char* name;
        std::string in, out;
    };
    const Row rows[] = {
        {"plain", "hello 你好", "hello 你好"},
        {"script", "<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"attribute break-out", "\" onmouseover='x'", "&quot; onmouseover=&#39;x&#39;"},
        {"entity kept literal", "&lt;b&gt;", "&amp;lt;b&amp;gt;"},
        {"span close", "</span><img src=x>", "&lt;/span&gt;&lt;img src=x&gt;"},
        {"empty", "", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(escapeHtml(r.in), r.out);
    }
}

TEST(WebText, UrlEncodeKeepsOnlyUnreserved)
{
    struct Row {
        const char* name;
        std::string in, out;
    };
    const Row rows[] = {
        {"plain", "alice_01.x~y-z", "alice_01.x~y-z"},
        {"query injection", "bob&toname=eve", "bob%26toname%3Deve"},
        {"blank and hash", "a b#c", "a%20b%23c"},
        {"chinese", "张三", "%E5%BC%A0%E4%B8%89"},
        {"plus and percent", "+%", "%2B%25"},
        {"line break", "x\r\nSet-Cookie: y", "x%0D%0ASet-Cookie%3A%20y"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(urlEncode(r.in), r.out);
    }
}

TEST(WebText, ParseWebUrl)
{
    struct Row {
        const char* name;
        std::string url;
        bool ok;
        std::string host;
        uint16_t port;
        std::string path;
    };
    const Row rows[] = {
        {"http with port", "http://Example.com:8080/a/b?x=1", true, "example.com", 8080, "/a/b?x=1"},
        {"https default port", "https://example.com", true, "example.com", 443, "/"},
        {"query without path", "http://h?x", true, "h", 80, "/?x"},
        {"file scheme", "file:///etc/passwd", false, "", 0, ""},
        {"javascript", "javascript:alert(1)", false, "", 0, ""},
        {"option-like", "-x http://h/", false, "", 0, ""},
        {"blank inside", "http://h/a b", false, "", 0, ""},
        {"user info", "http://evil@h/", false, "", 0, ""},
        {"bad port", "http://h:99999/", false, "", 0, ""},
        {"empty host", "http:///x", false, "", 0, ""},
        {"newline", "http://h/\n", false, "", 0, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        WebUrl u;
        ASSERT_EQ(parseWebUrl(r.url, u), r.ok);
        if (r.ok) {
            EXPECT_EQ(u.host, r.host);
            EXPECT_EQ(u.port, r.port);
            EXPECT_EQ(u.path, r.path);
        }
    }
}

TEST(CommunitySite, OnlyTheConfiguredHostPortAndScheme)
{
    // Off loopback the service speaks only TLS: its pages are https alone.
    struct Row {
        const char* host;
        const char* url;                    // communityUrl("/p?q=1")
        std::vector<std::string> community; // isCommunityUrl holds
        std::vector<std::string> foreign;   // it does not
    };
    const Row rows[] = {
        {"10.1.2.3",
         "https://10.1.2.3:8080/p?q=1",
         {"https://10.1.2.3:8080/ZURuvuRudore/x.zr"},
         {"http://10.1.2.3:8080/x", "https://10.1.2.3/x", "https://10.1.2.4:8080/x", "https://10.1.2.3:8080@evil/x"}},
        {"127.0.0.1",
         "http://127.0.0.1:8080/p?q=1",
         {"http://127.0.0.1:8080/ZURuvuRudore/x.zr"},
         {"https://127.0.0.1:8080/x", "http://127.0.0.1/x", "http://127.0.0.2:8080/x"}},
        {"localhost", "http://localhost:8080/p?q=1", {"http://localhost:8080/x"}, {"https://localhost:8080/x"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.host);
        setCommunityServer(row.host, 8080);
        EXPECT_EQ(communityUrl("/p?q=1"), row.url);
        for (const std::string& url : row.community)
            EXPECT_TRUE(isCommunityUrl(url)) << url;
        for (const std::string& url : row.foreign)
            EXPECT_FALSE(isCommunityUrl(url)) << url;
    }
    setCommunityServer("127.0.0.1", 8080);
}

TEST(BrowserLauncher, OpensOnlyWebAddresses)
{
    std::vector<std::string> opened;
    setBrowserLauncher([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    EXPECT_TRUE(openInBrowser("https://example.com/a"));
    EXPECT_FALSE(openInBrowser("file:///etc/passwd"));
    EXPECT_FALSE(openInBrowser("--help"));
    EXPECT_FALSE(openInBrowser("http://h/$(reboot)\n"));
    setBrowserLauncher({});
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/a"});
}

// xdg-open as the player's PATH finds it: the address goes to it as its one
// argument, and what it answers tells whether the page opened; where it
// cannot open it (or there is none), openInBrowserOrTell gives the address
// in a box.
TEST(BrowserLauncher, XdgOpenOnThePathSaysWhetherThePageOpened)
{
    const char* before = std::getenv("PATH");
    const std::string savedPath = before ? before : "";
    std::vector<std::string> boxes;
    platform::controls::MessageBox::setHandler([&](const platform::controls::MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return platform::controls::ResultOk;
    });
    struct Row {
        const char* name;
        const char* xdgOpen; // the script, null: none on the path
        bool opened;
    } rows[] = {
        {"a browser takes the page", "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"${0%/*}/got\"\nexit 0\n", true},
        {"no browser to open it", "#!/bin/sh\nexit 3\n", false},
        {"no xdg-open at all", nullptr, false},
    };
    const std::string url = "http://127.0.0.1:8080/orvanelogin.php?token=a&x=1";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        testsupport::TempFolder bin;
        if (row.xdgOpen) {
            bin.write("xdg-open", row.xdgOpen);
            ::chmod(bin.file("xdg-open").c_str(), 0755);
        }
        ::setenv("PATH", bin.path().c_str(), 1);
        boxes.clear();
        EXPECT_EQ(openInBrowserOrTell(nullptr, url), row.opened);
        ::setenv("PATH", savedPath.c_str(), 1);
        if (row.opened) {
            EXPECT_EQ(testsupport::TempFolder::read(bin.file("got")), "1|" + url) << "the address as one argument";
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].find(url), std::string::npos) << boxes[0];
        }
    }
    // An address that is none of the web's is neither opened nor shown.
    boxes.clear();
    EXPECT_FALSE(openInBrowserOrTell(nullptr, "file:///etc/passwd"));
    EXPECT_TRUE(boxes.empty());
    platform::controls::MessageBox::setHandler({});
}

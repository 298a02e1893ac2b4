/*
 * Drives the page view in two ways: lines added as content, and addresses it is asked to go to.
 * The fixture hands over a view without a window, so openView() comes before a page can be
 * inspected. Addresses meant for the outside end up in the fixture's opened list, while the
 * community page is served by a one-shot server on the local machine. No message loop runs by
 * itself, so the tests deliver timer, mouse and paint messages by hand.
 */
#include "WebViewFixture.h"

#include "platform/web/CommunitySite.h"
#include "platform/window/WindowSystem.h"

#include "OneShotHttpServer.h"

#include <chrono>
#include <thread>

using NzFoundation::CzString;

TEST_F(WebViewFixture, AddingBeforeTheWindowExistsDoesNothing)
{
    // A refused line gives 0, an added one 1. The refused line must not be kept for later either,
    // so the page is still empty once the window exists.
    EXPECT_EQ(view->addContent(CzString(u"early"), false), 0);
    EXPECT_EQ(view->getMaxElements(), 100);
    openView();
    ASSERT_NE(view->page(), nullptr);
    EXPECT_EQ(view->page()->elementCount(), 0u);
}

TEST_F(WebViewFixture, TheHundredAndFirstLineDropsTheFirst)
{
    openView();
    for (int i = 0; i < 101; ++i)
        ASSERT_EQ(view->addContent(CzString(("line " + std::to_string(i)).c_str()), false), 1);
    EXPECT_EQ(view->page()->elementCount(), 100u);
    std::string text = view->page()->plainText();
    EXPECT_EQ(text.rfind("line 1 ", 0), 0u);
    ASSERT_TRUE(view->render());
    EXPECT_GT(view->scrollY(), 0) << "the newest line is scrolled into view";
}

TEST_F(WebViewFixture, MarkupAddedAsTextShowsLiterally)
{
    openView();
    view->addContent(CzString(u"<b>x</b><script>alert(1)</script>"), false);
    EXPECT_EQ(view->page()->plainText(), "<b>x</b><script>alert(1)</script>");
}

TEST_F(WebViewFixture, NavigationByKindOfAddress)
{
    openView();
    struct Row {
        const char* name;
        const char16_t* url;
        bool taken;
        bool toBrowser;
    };
    const Row rows[] = {
        {"outside page", u"https://example.com/x", true, true},
        {"file", u"file:///etc/passwd", false, false},
        {"script", u"javascript:alert(1)", false, false},
        {"blank", u"about:blank", true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The list lasts for the whole test, so it is emptied to count this row's launches alone.
        opened.clear();
        EXPECT_EQ(view->navigate(CzString(r.url)), r.taken);
        EXPECT_EQ(opened.size(), r.toBrowser ? 1u : 0u);
    }
}

TEST_F(WebViewFixture, CommunityPageLoadsAndItsLinksLeadOn)
{
    const std::string body =
        "<html><head><title>T</title></head><body><a href='http://example.org/'>out</a></body></html>";
    testsupport::OneShotHttpServer server("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size())
                                          + "\r\nConnection: close\r\n\r\n" + body);
    platform::web::setCommunityServer("127.0.0.1", server.port());
    openView();
    ASSERT_TRUE(view->navigate(CzString(platform::web::communityUrl("/page.zr").c_str())));
    EXPECT_TRUE(view->isLoading());
    EXPECT_EQ(view->addContent(CzString(u"while loading"), false), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (view->isLoading() && std::chrono::steady_clock::now() < deadline) {
        // Nothing else ticks the fetch timer here, so the test does it about every 5 ms. The
        // deadline turns a stuck load into a failure instead of a hang.
        view->sendMessage(platform::window::MsgTimer, CuHtmlContentView::kFetchTimer);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(view->isLoading());
    EXPECT_EQ(view->page()->baseUrl(), platform::web::communityUrl("/page.zr"));
    EXPECT_EQ(view->page()->plainText().find("out") != std::string::npos, true);
    view->sendMessage(platform::window::MsgLButtonUp, 0, platform::window::packPoint(10, 10));
    EXPECT_EQ(opened, std::vector<std::string>{"http://example.org/"});
    // The server address is shared by the whole process, so it is set back for the tests that
    // follow.
    platform::web::setCommunityServer("127.0.0.1", 8080);
}

TEST_F(WebViewFixture, AddedLineAsksForAPaint)
{
    // A pane driven only by window messages shows a new line through the
    // paint the view asks for.
    openView();
    platform::window::Message m;
    // Handles what opening the window queued, so that the paint found below can only come from the
    // added line.
    while (platform::window::WindowSystem::peekMessage(m, true))
        platform::window::WindowSystem::dispatchMessage(m);
    ASSERT_FALSE(view->isInvalid());
    ASSERT_EQ(view->addContent(CzString(u"hello"), false), 1);
    EXPECT_TRUE(view->isInvalid());
    ASSERT_TRUE(platform::window::WindowSystem::peekMessage(m, false));
    EXPECT_EQ(m.id, platform::window::MsgPaint);
    EXPECT_EQ(m.window, view->id());
    platform::window::WindowSystem::dispatchMessage(m);
    EXPECT_FALSE(view->isInvalid());
}

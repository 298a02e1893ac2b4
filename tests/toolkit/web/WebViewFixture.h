/*
 * Gives each test a view that has no window until openView() is called, so the state before that
 * can be tested too. Addresses the view hands to the browser are collected in opened.
 */
#pragma once
// A headless top-level window holding one page view on the null device.

#include "platform/gfx/DeviceFactory.h"
#include "platform/web/BrowserLauncher.h"
#include "platform/web/HtmlPage.h"
#include "toolkit/web/CuHtmlContentView.h"

#include <gtest/gtest.h>

class WebViewFixture : public testing::Test {
protected:
    void SetUp() override
    {
        platform::gfx::setBackend(platform::gfx::Backend::Null);
        // The launcher holds a pointer to this fixture, so TearDown has to take it out again.
        platform::web::setBrowserLauncher([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        ASSERT_TRUE(top.createTopLevel("test", {0, 0, 640, 480}, platform::window::StyleHeadless));
        view = CuHtmlContentView::create();
    }
    void TearDown() override
    {
        view->destroy();
        top.destroy();
        platform::web::setBrowserLauncher({});
    }
    void openView() { ASSERT_TRUE(view->createWindow(top, {0, 0, 300, 200})); }

    platform::window::Window top;
    CuHtmlContentView* view = nullptr;
    std::vector<std::string> opened;
};

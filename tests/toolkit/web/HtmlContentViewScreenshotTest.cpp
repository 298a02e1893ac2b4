// A page view drawn by the OpenGL device under Xvfb: a Chinese and a Latin
// chat line must show as dark text in the top rows, and the rest stays white.

#include "platform/gfx/DeviceFactory.h"
#include "platform/web/HtmlPage.h"
#include "toolkit/web/CuChatLineLog.h"
#include "toolkit/web/CuHtmlContentView.h"

#include <gtest/gtest.h>

using NzFoundation::CzString;

namespace {

struct Pixels {
    std::vector<uint32_t> argb;
    uint32_t width = 0, height = 0;
    uint32_t at(int32_t x, int32_t y) const { return argb[size_t(y) * width + size_t(x)]; }
};

int channel(uint32_t c, int shift) { return int((c >> shift) & 0xFF); }
bool inked(uint32_t c) { return channel(c, 16) < 140 || channel(c, 8) < 140 || channel(c, 0) < 140; }

int countInked(const Pixels& p, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    int n = 0;
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x)
            n += inked(p.at(x, y)) ? 1 : 0;
    return n;
}

}

TEST(HtmlContentViewScreenshot, ChineseAndLatinLinesShow)
{
    platform::gfx::setBackend(platform::gfx::Backend::OpenGL);
    platform::window::Window frame;
    ASSERT_TRUE(frame.createTopLevel("pageview", {0, 0, 400, 300}));
    CuHtmlContentView* view = CuHtmlContentView::create();
    ASSERT_TRUE(view->createWindow(frame, {0, 0, 400, 300}));
    ASSERT_TRUE(view->isDeviceOk());
    ASSERT_STREQ(view->device().get()->backendName(), "opengl");

    view->addContent(CzString(u"<span style='font-size: 20px; color: black'>你好世界，欢迎光临</span>"), true);
    view->addContent(CzString(u"<span style='font-size: 20px; color: blue'>Hello, table three</span>"), true);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(view->render());

    Pixels p;
    ASSERT_EQ(view->device().get()->readBackBuffer(p.argb, p.width, p.height), platform::gfx::kOk);
    ASSERT_EQ(p.width, 400u);
    ASSERT_EQ(p.height, 300u);
    // Lines of about 24 pixels from the body's 4-pixel margin.
    int chinese = countInked(p, 0, 0, 400, 30);
    int latin = countInked(p, 0, 28, 400, 58);
    EXPECT_GT(chinese, 150) << "Chinese line";
    EXPECT_GT(latin, 100) << "Latin line";
    // The text is left-aligned: the right half of those rows stays white.
    EXPECT_EQ(countInked(p, 300, 0, 400, 58), 0);
    EXPECT_EQ(countInked(p, 0, 80, 400, 300), 0) << "below the lines";
    view->destroy();
    frame.destroy();
}

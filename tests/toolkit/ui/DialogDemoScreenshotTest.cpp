// The demo dialog drawn by the OpenGL device under Xvfb: the Chinese caption
// and the three button faces must show in their rectangles.

#include "DialogDemoView.h"

#include "platform/gfx/DeviceFactory.h"
#include "platform/window/WindowSystem.h"
#include "ui/controls/CuBitmapDlg.h"
#include "ui/controls/CuButton.h"
#include "ui/controls/CuStatic.h"

#include "GlyphShape.h"

#include <gtest/gtest.h>

using namespace platform::window;

namespace {

struct Pixels {
    std::vector<uint32_t> argb;
    uint32_t width = 0, height = 0;
    uint32_t at(int32_t x, int32_t y) const { return argb[size_t(y) * width + size_t(x)]; }
};

int channel(uint32_t c, int shift) { return int((c >> shift) & 0xFF); }

// Pixels of the rectangle that pass the test.
int count(const Pixels& p, const CuRect& r, bool (*test)(uint32_t))
{
    int n = 0;
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x)
            n += test(p.at(x, y)) ? 1 : 0;
    return n;
}

bool captionYellow(uint32_t c) { return channel(c, 16) > 180 && channel(c, 8) > 150 && channel(c, 0) < 120; }
bool nearWhite(uint32_t c) { return channel(c, 16) > 200 && channel(c, 8) > 200 && channel(c, 0) > 200; }
bool greyFace(uint32_t c)
{
    int r = channel(c, 16), g = channel(c, 8), b = channel(c, 0);
    return r > 70 && std::abs(r - g) < 24 && std::abs(g - b) < 40 && r < 200;
}

CuRect onScreen(const CuDialog& d, const CuRect& r)
{
    CuRect s = r;
    s.Offset(d.GetX(), d.GetY());
    return s;
}

}

TEST(DialogDemoScreenshot, CaptionAndButtonFacesShow)
{
    platform::gfx::setBackend(platform::gfx::Backend::OpenGL);
    Window frame;
    ASSERT_TRUE(frame.createTopLevel("dialogdemo", {0, 0, 640, 480}));
    DialogDemoView view;
    ASSERT_NE(view.create(frame, {0, 0, 0, 0}), 0u);
    ASSERT_TRUE(view.isDeviceOk());
    view.moveWindow(frame.clientRect());
    ASSERT_STREQ(view.device().get()->backendName(), "opengl");
    // Enough frames for every colour to blend in.
    for (int i = 0; i < 20; ++i)
        view.renderFrame(100);

    Pixels p;
    ASSERT_EQ(view.device().get()->readBackBuffer(p.argb, p.width, p.height), platform::gfx::kOk);
    ASSERT_EQ(p.width, 640u);
    ASSERT_EQ(p.height, 480u);
    DialogDemoDialog& d = view.dialog();

    // The caption is Chinese only: yellow pixels there come from the fallback face.
    CuRect caption = onScreen(d, d.GetStatic(DialogDemoDialog::IdCaption)->GetBoundingBox());
    int yellow = count(p, caption, captionYellow);
    EXPECT_GT(yellow, 400) << "caption pixels";
    // ... and they lie in the middle of the caption, where centred text goes.
    CuRect left = caption, right = caption;
    left.right = caption.left + 80;
    right.left = caption.right - 80;
    EXPECT_EQ(count(p, left, captionYellow) + count(p, right, captionYellow), 0);
    // The caption's first character has the shape FreeType gives 欢 in the
    // Chinese face, at the em of a bold "Arial" 30 pixels high; ink is where
    // the yellow covers half the pixel or more.
    testsupport::GlyphRenderer freetype;
    testsupport::GlyphMask glyph;
    ASSERT_TRUE(freetype.render("Arial", freetype.emOfCellHeight("Arial", 30, 700), U'\u6B22', glyph, 700));
    testsupport::Screenshot shot{p.argb, p.width, p.height};
    auto yellowInk = [](uint32_t c) { return channel(c, 16) > 143 && channel(c, 0) < 120; };
    const CuRect& c = caption;
    EXPECT_GT(testsupport::bestGlyphMatch(shot, c.left, c.top, c.right, c.bottom, glyph, yellowInk), 0.9);

    for (int32_t id : {int32_t(DialogDemoDialog::IdStart), int32_t(DialogDemoDialog::IdOptions),
                       int32_t(DialogDemoDialog::IdQuit)}) {
        SCOPED_TRACE(id);
        CuRect face = onScreen(d, d.GetButton(id)->GetBoundingBox());
        int area = face.Width() * face.Height();
        EXPECT_GT(count(p, face, greyFace), area / 2) << "button face";
        EXPECT_GT(count(p, face, nearWhite), 30) << "button text";
        // Outside the buttons, below them, is the dialog's dark background.
        CuRect below = face;
        below.Offset(0, face.Height() + 6);
        below.bottom = below.top + 10;
        EXPECT_EQ(count(p, below, greyFace), 0);
    }
    // Input reaches the dialog through the view: a click and a hot key.
    CuRect start = onScreen(d, d.GetButton(DialogDemoDialog::IdStart)->GetBoundingBox());
    intptr_t at = packPoint(start.left + 20, start.top + 20);
    view.sendMessage(MsgMouseMove, 0, at);
    view.sendMessage(MsgLButtonDown, MkLButton, at);
    view.sendMessage(MsgLButtonUp, 0, at);
    EXPECT_EQ(d.clicks, 1);
    EXPECT_EQ(d.GetStatic(DialogDemoDialog::IdStatus)->GetText(), u"Clicked: 开始 Start");
    bool quit = false;
    d.onQuit = [&quit] { quit = true; };
    view.sendMessage(MsgKeyDown, 'Q', 0);
    EXPECT_TRUE(quit);
    view.destroy();
    frame.destroy();
}

namespace {

class RingDialog : public CuBitmapDlg {
public:
    bool loadBitmaps() override
    {
        // A 40 x 40 square with a white (key) hole in its middle.
        m_shape.width = m_shape.height = 40;
        m_shape.argb.assign(40 * 40, 0xFF204080);
        for (uint32_t y = 10; y < 30; ++y)
            for (uint32_t x = 10; x < 30; ++x)
                m_shape.argb[y * 40 + x] = 0xFFFFFFFF;
        m_background = m_shape;
        m_tolerance = 0x101010;
        return true;
    }
};

}

TEST(BitmapDialogOnX, TakesTheShapeOfItsBitmap)
{
    platform::gfx::setBackend(platform::gfx::Backend::OpenGL);
    RingDialog dlg;
    ASSERT_TRUE(dlg.Create(nullptr));
    EXPECT_TRUE(dlg.HasRegion());
    EXPECT_EQ(dlg.Region().size(), 10u + 20u * 2u + 10u);
    EXPECT_TRUE(dlg.ShapeApplied());
    EXPECT_EQ(dlg.windowRect().width(), 40);
    dlg.destroy();
}

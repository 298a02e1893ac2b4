// The new controls drawn by the native layer under Xvfb: a ticked check box,
// an image button's face, a combo box with its list open over the controls
// below it, a list view with a picture, a selected row and a scroll bar, and
// tabs, each found by its pixels in the composed frame; labels in the face
// and size they ask for.
#include "platform/controls/CheckBox.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/ComboDropList.h"
#include "platform/controls/ControlFonts.h"
#include "platform/controls/ControlLayer.h"
#include "platform/controls/StaticText.h"
#include "platform/controls/ImageButton.h"
#include "platform/controls/ListView.h"
#include "platform/controls/TabControl.h"
#include "platform/gfx/WindowPresent.h"
#include "platform/window/WindowSystem.h"

#include <gtest/gtest.h>

using namespace platform::controls;
using namespace platform::window;

namespace {

struct Frame {
    std::vector<uint32_t> argb;
    uint32_t width = 0, height = 0;
    uint32_t at(int32_t x, int32_t y) const { return argb[size_t(y) * width + size_t(x)] & 0xFFFFFF; }
    template <class Test>
    int count(const WindowRect& r, Test test) const
    {
        int n = 0;
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x)
                n += test(at(x, y)) ? 1 : 0;
        return n;
    }
};

int channel(uint32_t c, int shift) { return int((c >> shift) & 0xFF); }
bool dark(uint32_t c) { return channel(c, 16) + channel(c, 8) + channel(c, 0) < 200; }
// Text ink, antialiased: well darker than the faces (0xF0F0F0) and the windows (white).
bool inked(uint32_t c) { return channel(c, 16) + channel(c, 8) + channel(c, 0) < 450; }
bool selectionBlue(uint32_t c) { return channel(c, 16) < 40 && channel(c, 8) > 90 && channel(c, 8) < 150 && channel(c, 0) > 180; }

WindowRect inTop(Window& w, int32_t l, int32_t t, int32_t r, int32_t b)
{
    const WindowRect at = w.rectInTopLevel();
    return {at.left + l, at.top + t, at.left + r, at.top + b};
}

}

TEST(ControlsScreenshot, NewControlsShowTheirState)
{
    Window top;
    ASSERT_TRUE(top.createTopLevel("controls", {0, 0, 640, 480}));
    platform::gfx::keepComposedFrames(true);

    CheckBox check;
    ASSERT_TRUE(check.create(top, {20, 20, 140, 36}, 1));
    check.setText(u"记住密码");
    check.setChecked(true);

    ImageButton image;
    ASSERT_TRUE(image.create(top, {20, 50, 108, 78}, 2));
    std::vector<uint32_t> stripPixels(88 * 4 * 28);
    for (size_t i = 0; i < stripPixels.size(); ++i)
        stripPixels[i] = (i % (88 * 4)) < 88 ? 0xFFC03020 : 0xFF20A040; // normal red, the rest green
    ASSERT_TRUE(image.setStrip(ControlImage(88 * 4, 28, std::move(stripPixels)), 88));

    ListView list;
    ASSERT_TRUE(list.create(top, {20, 130, 320, 240}, 3));
    list.insertColumn(0, u"", 24);
    list.insertColumn(1, u"昵称", 120);
    list.insertColumn(2, u"筹码", 100);
    list.setImageList({ControlImage(16, 16, std::vector<uint32_t>(256, 0xFFFF00FF))});
    for (int i = 0; i < 12; ++i) {
        const int32_t row = list.insertItem(i, u"");
        list.setItemText(row, 1, u"玩家" + std::u16string(1, char16_t(u'A' + i)));
        list.setItemText(row, 2, u"100");
    }
    list.setItemImage(0, 0, 0);
    list.setGridLines(true);
    list.setSelectedRow(1);
    list.setFocus();

    TabControl tabs;
    ASSERT_TRUE(tabs.create(top, {360, 130, 600, 240}, 4));
    tabs.insertTab(0, u"玩家列表");
    tabs.insertTab(1, u"好友列表");

    ComboBox combo;
    ASSERT_TRUE(combo.create(top, {180, 20, 330, 40}, 5, ComboBox::Kind::DropDown, true));
    for (const char16_t* name : {u"alice", u"bob", u"carol"})
        combo.addString(name);
    combo.showDropDown(true);
    combo.dropList()->setHotRow(1);

    ControlLayer::present(top);
    Frame f;
    ASSERT_TRUE(platform::gfx::composedFrame(top, f.argb, f.width, f.height));
    ASSERT_EQ(f.width, 640u);

    // The tick fills part of the box; the label shows beside it.
    EXPECT_GT(f.count(inTop(check, 2, 2, 11, 14), dark), 10) << "tick";
    EXPECT_GT(f.count(inTop(check, 16, 0, 120, 16), inked), 30) << "label";
    check.setChecked(false);
    ControlLayer::present(top);
    Frame unticked;
    ASSERT_TRUE(platform::gfx::composedFrame(top, unticked.argb, unticked.width, unticked.height));
    EXPECT_EQ(unticked.count(inTop(check, 2, 2, 11, 14), dark), 0) << "no tick";

    // The image button's normal face is its strip's first picture.
    auto red = [](uint32_t c) { return channel(c, 16) > 170 && channel(c, 8) < 80; };
    EXPECT_GT(f.count(inTop(image, 0, 0, 88, 28), red), 88 * 28 * 9 / 10);

    // The open list lies over the window below the combo, its hot row blue.
    ComboDropList& drop = *combo.dropList();
    EXPECT_GT(f.count(inTop(drop, 1, 1 + 18, 100, 1 + 36), selectionBlue), 800) << "hot row";
    EXPECT_EQ(f.count(inTop(drop, 1, 1, 100, 18), selectionBlue), 0);
    EXPECT_GT(f.count(inTop(combo, 150 - ComboBox::kArrowWidth + 3, 4, 147, 16), dark), 8) << "arrow";

    // The list view: the picture in row 0, the selected row blue, the bar at the right.
    auto magenta = [](uint32_t c) { return channel(c, 16) > 220 && channel(c, 8) < 40 && channel(c, 0) > 220; };
    const int32_t row0 = 1 + ListView::kHeaderHeight;
    EXPECT_GT(f.count(inTop(list, 1, row0, 24, row0 + 18), magenta), 200) << "picture";
    EXPECT_GT(f.count(inTop(list, 30, row0 + 18, 200, row0 + 36), selectionBlue), 1500) << "selected row";
    ASSERT_TRUE(list.verticalBar().isNeeded());
    const WindowRect thumb = list.verticalBar().thumbRect();
    auto thumbGrey = [](uint32_t c) { return channel(c, 16) > 170 && channel(c, 16) < 210 && channel(c, 8) == channel(c, 16); };
    EXPECT_GT(f.count(inTop(list, thumb.left, thumb.top, thumb.right, thumb.bottom), thumbGrey), 50) << "thumb";
    EXPECT_GT(f.count(inTop(list, 30, 2, 140, 20), inked), 20) << "header title";

    // Tabs: both labels drawn in their own glyphs, the current tab's face white.
    for (int32_t i = 0; i < 2; ++i) {
        const WindowRect t = tabs.tabRect(i);
        // Four ideographs ink some 160 pixels; a label whose glyphs the
        // layer was never given shows '?' marks, well under 130.
        EXPECT_GT(f.count(inTop(tabs, t.left + 4, 4, t.right - 4, 20), inked), 130) << "tab " << i;
    }
    auto white = [](uint32_t c) { return c == 0xFFFFFF; };
    const WindowRect current = tabs.tabRect(0);
    EXPECT_GT(f.count(inTop(tabs, current.left + 2, 2, current.left + 8, 20), white), 80);

    combo.showDropDown(false);
    top.destroy();
}

// The faces the programs name map to installed faces of that style; a face
// not installed falls back by the script of its name.
TEST(ControlsScreenshot, FacesResolveToInstalledFacesOfTheirStyle)
{
    const struct {
        const char16_t* face;
        const char* family;
    } rows[] = {
        {u"", "Liberation Sans"},          {u"Arial", "Liberation Sans"},     {u"楷体", "AR PL UKai CN"},
        {u"宋体", "AR PL UMing CN"},       {u"黑体", "WenQuanYi Zen Hei"},     {u"微软雅黑", "WenQuanYi Zen Hei"},
        {u"华文行楷", "WenQuanYi Zen Hei"}, {u"No Such Face", "Liberation Sans"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.family);
        const ControlFontFile file = resolveControlFace(row.face);
        EXPECT_EQ(file.family, row.family);
        EXPECT_FALSE(controlFontBytes(file).empty());
    }
}

// A label draws in the face and height it was given: twice the height gives
// glyphs about twice as tall, and 楷体 draws other strokes than 黑体.
TEST(ControlsScreenshot, LabelsDrawInTheirOwnFaceAndSize)
{
    Window top;
    ASSERT_TRUE(top.createTopLevel("fonts", {0, 0, 400, 240}));
    platform::gfx::keepComposedFrames(true);
    const struct {
        const char* what;
        ControlFont font;
    } rows[] = {{"default", {}}, {"kai 28", {u"楷体", 28}}, {"hei 28", {u"黑体", 28}}, {"kai 14", {u"楷体", 14}}};
    StaticText labels[4];
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(labels[i].create(top, {10, 10 + 56 * i, 310, 10 + 56 * i + 50}, 10 + i));
        labels[i].setText(u"永和九年ABC");
        labels[i].setFont(rows[i].font);
    }
    ControlLayer::present(top);
    Frame f;
    ASSERT_TRUE(platform::gfx::composedFrame(top, f.argb, f.width, f.height));
    // The ink's height, and where each label's ink lies (relative to its own corner).
    auto inkHeight = [&](int i) {
        int32_t first = -1, last = -1;
        const WindowRect r = inTop(labels[i], 0, 0, 300, 50);
        for (int32_t y = r.top; y < r.bottom; ++y)
            if (f.count({r.left, y, r.right, y + 1}, inked) > 0)
                (first < 0 ? first : last) = y, last = y;
        return first < 0 ? 0 : last - first + 1;
    };
    auto ink = [&](int i) {
        std::vector<bool> out;
        const WindowRect r = inTop(labels[i], 0, 0, 300, 50);
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x)
                out.push_back(inked(f.at(x, y)));
        return out;
    };
    for (int i = 0; i < 4; ++i)
        EXPECT_GT(inkHeight(i), 8) << rows[i].what;
    EXPECT_GE(inkHeight(1) * 10, inkHeight(0) * 17) << "28 pixels against the layer's 14";
    EXPECT_GE(inkHeight(1) * 10, inkHeight(3) * 17) << "楷体 at 28 against 14";
    const std::vector<bool> kai = ink(1), hei = ink(2);
    size_t differ = 0, inkedKai = 0;
    for (size_t p = 0; p < kai.size(); ++p)
        differ += kai[p] != hei[p], inkedKai += kai[p];
    EXPECT_GT(differ * 4, inkedKai) << "楷体 strokes are not 黑体's";
    top.destroy();
}

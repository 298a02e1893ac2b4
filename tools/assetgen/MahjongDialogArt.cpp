/*
 * Paints the small pictures of the mahjong dialogs and writes the text descriptors of the dice and
 * announcement movies, all into the caller's package. addMahjongDialogArt walks the button, mark
 * and announcement tables and then adds the pieces that need drawing of their own, with put
 * encoding each picture as DDS. A further button, mark or announcement of the same kind needs only
 * a table row, whose path becomes the stream name unchanged.
 */
#include "MahjongDialogArt.h"

#include "TableArt.h"

#include "platform/movie/MovieHost.h"
#include "platform/ui/GfxTextLayout.h"

#include <string>

namespace assetgen {

namespace {

constexpr uint32_t kCentred = platform::gfx::kDtCenter | platform::gfx::kDtVCenter | platform::gfx::kDtSingleLine;
constexpr Color kGold = 0xFFE8B830;

void put(platform::storage::CompoundWriter& package, const std::string& path, const ImageCanvas& image)
{
    package.addStream(path, image.toDds());
}

std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

struct Button {
    const char* path;
    int32_t w, h;
    const char* label;
    Color face;
};

// Two-half image buttons of the claim, kong and doubling dialogs and the control bar.
const Button kButtons[] = {
    {"btn/peng.dds", 56, 56, "碰", 0xFF2C78B0},
    {"btn/gang.dds", 56, 56, "杠", 0xFF7A3CB0},
    {"btn/hu.dds", 56, 56, "胡", 0xFFC83C1E},
    {"btn/guo.dds", 56, 56, "过", 0xFF5A6A7A},
    {"btn/lazhuang.dds", 176, 56, "拉庄", 0xFFD06A1E},
    {"btn/zuozhuang.dds", 176, 56, "坐庄", 0xFFB08A20},
    {"btn/lazhuangagain.dds", 176, 56, "再拉一下", 0xFFC83C1E},
    {"commonres/btn/Slang.dds", 75, 29, "短语", 0xFF3A6A9A},
};

struct Mark {
    const char* path;
    const char* label;
    Color face;
};

const Mark kMarks[] = {
    {"UI/Icon_waiting.dds", "等", 0xFF2C78B0},
    {"UI/Icon_failed.dds", "诈", 0xFFC83C1E},
    {"UI/Icon_takeover.dds", "托", 0xFF5A6A7A},
    {"UI/Icon_verified.dds", "准", 0xFF2E8B57},
};

// An ivory tile-like button: the kong chooser writes the tile's name on it.
ImageCanvas blankTileButton()
{
    const int32_t w = 56, h = 56;
    ImageCanvas c(2 * w, h, 0);
    for (int frame = 0; frame < 2; ++frame) {
        // The second frame differs only in its edge, yellow instead of dark grey. It starts at x =
        // 56, so its edge box spans 62 to 106 and the 6 pixels on either side stay transparent.
        const int32_t x = frame * w;
        c.roundBox({x + 6, 0, x + w - 6, h}, 6, frame ? 0xFFFFE080 : 0xFF404040);
        c.roundBox({x + 8, 2, x + w - 8, h - 2}, 5, 0xFFF6F1E1);
    }
    return c;
}

// A panel with a caption at its top left, for the wait and wildcard dialogs.
ImageCanvas captionPanel(int32_t w, int32_t h, const std::string& caption)
{
    ImageCanvas c = panel(w, h);
    // The caption is centred in the top band. With h = 102 the band runs from y = 4 to 38, and h /
    // 4 = 25 is capped at 18; below a height of 72 the text shrinks with the panel.
    if (!caption.empty())
        c.text({0, 4, w, 4 + h / 3}, caption, kCentred, kGold, std::min(18, h / 4), true);
    return c;
}

// A speech bubble whose tail points left or right.
ImageCanvas bubble(bool tailRight)
{
    const int32_t w = 214, h = 70;
    ImageCanvas c(w, h, 0);
    // The light box sits 2 pixels inside the dark one, which leaves a thin outline; the last 12
    // rows are kept for the tail.
    c.roundBox({0, 0, w, h - 12}, 16, 0xFF404040);
    c.roundBox({2, 2, w - 2, h - 14}, 14, 0xF8FFFFFF);
    const float tx = tailRight ? w - 40.0f : 40.0f;
    // The base lies on the light box's lower edge at y = 56, so the tail covers the outline there
    // and joins the body. A right tail has its base centred on x = 174 and its tip at (190, 69).
    c.triangle(tx - 10, h - 14.0f, tx + 10, h - 14.0f, tailRight ? tx + 16 : tx - 16, h - 1.0f, 0xF8FFFFFF);
    return c;
}

// The path names the stream, while caption and duration go into its descriptor, so two paths may
// share a caption.
struct Announcement {
    const char* path;
    const char* caption;
    uint32_t durationMs;
};

const Announcement kAnnouncements[] = {
    {"/flash/mj_peng.swf", "碰", 2500},          {"/flash/mj_gang.swf", "杠", 2500},
    {"/flash/mj_hu.swf", "胡", 2500},            {"/flash/mj_xianggong.swf", "相公", 5000},
    {"/flash/mj_liuju.swf", "流局", 1500},       {"/flash/mj_zuozhuang.swf", "坐庄", 1500},
    {"/flash/mj_lazhuang.swf", "拉庄", 2500},    {"/flash/lazhuang_you.swf", "拉庄", 2500},
    {"/flash/mj_zailayixia_xiao.swf", "再拉一下", 2500}, {"/flash/zailayixia_you.swf", "再拉一下", 2500},
};

}

ImageCanvas positionText()
{
    ImageCanvas c(107, 29, 0);
    static const char* const kWinds[4] = {"东", "南", "西", "北"};
    // Label i starts at 21 * i: the third covers x 42 to 63, and the fourth ends at 84, where the
    // dealer mark begins.
    for (int i = 0; i < 4; ++i) {
        c.roundBox({21 * i, 0, 21 * i + 21, 21}, 4, 0xFF1F4E9A);
        c.text({21 * i, 0, 21 * i + 21, 21}, kWinds[i], kCentred, 0xFFFFFFFF, 15, true);
    }
    c.roundBox({84, 0, 107, 29}, 5, 0xFFC83C1E);
    c.text({84, 0, 107, 29}, "庄", kCentred, 0xFFFFE080, 17, true);
    return c;
}

void addMahjongDialogArt(platform::storage::CompoundWriter& package)
{
    for (const Button& b : kButtons)
        put(package, b.path, buttonSkin(b.w, b.h, b.label, b.face));
    for (const Mark& m : kMarks)
        put(package, m.path, tag(28, 27, m.label, m.face, 0xFFFFFFFF, 16));
    put(package, "btn/HidGang.dds", blankTileButton());
    put(package, "btn/BG_pengganghu.dds", panel(242, 64));
    put(package, "btn/BG_HidGang.dds", panel(242, 64));
    put(package, "btn/BG_lazuozhuang.dds", panel(242, 64));
    put(package, "btn/BG_wait.dds", captionPanel(225, 102, ""));
    put(package, "btn/BG_wildcard.dds", captionPanel(91, 87, ""));
    put(package, "btn/PositionText.dds", positionText());
    put(package, "UI/SlangLeft.dds", bubble(false));
    put(package, "UI/SlangRight.dds", bubble(true));
    using platform::movie::MovieHost;
    package.addStream("/flex/common/Slang.swf", bytesOf(MovieHost::makeDescriptor("Slang.swf")));
    // Each total of two dice gets its own movie: 7 becomes "/dice/7.swf", with "sum=7" appended
    // straight after the descriptor's text and no separator added here.
    for (int sum = 2; sum <= 12; ++sum)
        package.addStream("/dice/" + std::to_string(sum) + ".swf",
                          bytesOf(MovieHost::makeDescriptor("dice") + "sum=" + std::to_string(sum) + "\n"));
    for (const Announcement& a : kAnnouncements)
        package.addStream(a.path, bytesOf(MovieHost::makeDescriptor("caption", a.durationMs) + "caption="
                                          + a.caption + "\n"));
}

}

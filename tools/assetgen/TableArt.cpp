/*
 * Draws the card tables' pictures in code and stores each as a DDS stream. The tables kButtons and
 * kTags hold path, size, label and colours, and addCardTableArt walks them, draws each entry with
 * buttonSkin or tag and hands it to putImage. Larger pieces have drawing functions of their own,
 * and card faces come from CardArt. The drawing functions share no state; each returns a new
 * canvas. Shapes are painted from back to front, so the order of calls within a function decides
 * what stays visible.
 */
#include "TableArt.h"

#include "CardArt.h"

#include "platform/movie/MovieHost.h"
#include "platform/ui/GfxTextLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace assetgen {

namespace {

constexpr uint32_t kCentred = platform::gfx::kDtCenter | platform::gfx::kDtVCenter | platform::gfx::kDtSingleLine;
constexpr Color kInk = 0xFFFFFFFF;
constexpr Color kPanel = 0xB0101820;
constexpr Color kGold = 0xFFE8B830;

// Adds the same amount to red, green and blue and keeps the alpha. A negative amount darkens,
// which is why the sum is signed, and the clamp stops a channel from running into its neighbour.
// Example: 0xFFC0302A with 50 becomes 0xFFF2625C.
Color lighter(Color c, int32_t by)
{
    Color out = c & 0xFF000000;
    for (int shift : {0, 8, 16})
        out |= static_cast<uint32_t>(std::clamp(static_cast<int32_t>((c >> shift) & 0xFF) + by, 0, 255)) << shift;
    return out;
}

}

void putImage(platform::storage::CompoundWriter& package, const std::string& path, const ImageCanvas& image)
{
    package.addStream(path, image.toDds());
}

// The width in a ButtonArt is that of one frame, so the stored picture is twice as wide.
void putButtons(platform::storage::CompoundWriter& package, std::span<const ButtonArt> buttons)
{
    for (const ButtonArt& b : buttons)
        putImage(package, b.path, buttonSkin(b.w, b.h, b.label, b.face));
}

// Nothing is drawn here: the stream holds the descriptor text that MovieHost makes from the
// duration, byte for byte and without a terminating zero.
void putEffects(platform::storage::CompoundWriter& package, std::span<const EffectArt> effects)
{
    for (const EffectArt& e : effects) {
        std::string d = platform::movie::MovieHost::makeDescriptor("effect", e.durationMs);
        package.addStream(e.path, std::vector<uint8_t>(d.begin(), d.end()));
    }
}

ImageCanvas feltBackground(Color felt, uint32_t weave)
{
    const int32_t w = 1024, h = 768;
    ImageCanvas c(w, h, felt);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // Both offsets run from -1 at one edge through 0 in the middle to almost 1 at the
            // other, so the shading follows the picture's shape and not its pixel count.
            const float dx = (static_cast<float>(x) - w / 2.0f) / (w / 2.0f);
            const float dy = (static_cast<float>(y) - h / 2.0f) / (h / 2.0f);
            // The shade is 1 in the middle and about 0.79 at the left and right edges, 0.72 at the
            // top and bottom. In the corners the sum reaches 1.4 and is capped at 1, so no pixel
            // falls below 0.65 of the felt colour.
            const float shade = 1.0f - 0.35f * std::min(1.0f, dx * dx * 0.6f + dy * dy * 0.8f);
            // Every fourth diagonal is raised by the weave, equally in all three channels. It is
            // added after shading, so the threads are as strong at the edges as in the middle.
            const uint32_t thread = ((x + y) % 4 == 0) ? weave : 0;
            const auto r = static_cast<uint32_t>(((felt >> 16) & 0xFF) * shade) + thread;
            const auto g = static_cast<uint32_t>(((felt >> 8) & 0xFF) * shade) + thread;
            const auto b = static_cast<uint32_t>((felt & 0xFF) * shade) + thread;
            // Capping each channel at 255 matters for a bright felt: without it, the added thread
            // could carry into the next channel and change the hue.
            c.blend(x, y, 0xFF000000 | (std::min(r, 255u) << 16) | (std::min(g, 255u) << 8) | std::min(b, 255u));
        }
    return c;
}

// A translucent rounded tag with a word on it (bid marks, pass marks, badges).
ImageCanvas tag(int32_t w, int32_t h, const std::string& label, Color face, Color ink, int32_t textHeight)
{
    ImageCanvas c(w, h, 0);
    c.roundBox({0, 0, w, h}, std::min(w, h) / 4, withAlpha(0xFF000000, 120));
    // The face is inset by 2 pixels with a slightly smaller radius, which leaves the dark box
    // behind it showing as an even rim.
    c.roundBox({2, 2, w - 2, h - 2}, std::min(w, h) / 4 - 1, face);
    c.text({0, 0, w, h}, label, kCentred, ink, textHeight, true);
    return c;
}

// A dark translucent panel with a light edge, for the backs of button rows.
ImageCanvas panel(int32_t w, int32_t h)
{
    ImageCanvas c(w, h, 0);
    c.roundBox({0, 0, w, h}, 10, withAlpha(0xFFC8D2DC, 150));
    c.roundBox({2, 2, w - 2, h - 2}, 8, kPanel);
    return c;
}

namespace {

// Green felt, lighter in the middle.
ImageCanvas tableBackground() { return feltBackground(0xFF1C763E, 6); }

// The band across the top of the table where the landlord's three bottom cards
// lie. Crest's table shows it too, so it carries no caption of either game.
ImageCanvas cardDivider()
{
    const int32_t w = 895, h = 145;
    ImageCanvas c(w, h, 0);
    // The box begins 20 pixels above the canvas and has a radius of 24, so almost all of the upper
    // curves fall outside. The band looks cut off by the top of the picture, and only its lower
    // corners are round.
    c.roundBox({0, -20, w, h}, 24, withAlpha(0xFF0A2A16, 140));
    c.frame({6, 0, w - 6, h - 6}, withAlpha(kGold, 120), 2);
    return c;
}

// Stacks of chips in the middle of the table.
ImageCanvas chips()
{
    const int32_t w = 211, h = 148;
    ImageCanvas c(w, h, 0);
    const Color colors[] = {0xFFC0302A, 0xFF2A60C0, 0xFF2A9A40, 0xFFE0B020};
    // The four stacks stand at x = 40, 84, 128 and 172 and hold 5, 6, 7 and 8 chips. The tallest
    // has its top chip centred at y = 57, so all of them fit the canvas.
    for (int stack = 0; stack < 4; ++stack) {
        const float cx = 40.0f + static_cast<float>(stack) * 44.0f;
        for (int i = 0; i < 5 + stack; ++i) {
            const float cy = 120.0f - static_cast<float>(i) * 9.0f;
            // Chips are drawn from the bottom up, each covering most of the one below. The dark
            // disc sits 2 pixels lower and must come first, so that only its lower rim shows as
            // the chip's edge.
            c.disc(cx, cy + 2, 19, 0xFF101010);
            c.disc(cx, cy, 19, colors[stack]);
            c.disc(cx, cy, 12, lighter(colors[stack], 50));
        }
    }
    return c;
}

ImageCanvas controlBar()
{
    ImageCanvas c(2048, 35, 0);
    c.verticalGradient({0, 0, 2048, 35}, 0xFF3A4654, 0xFF151B22);
    // The bright top line goes on after the gradient, which would otherwise cover it.
    c.fill({0, 0, 2048, 1}, 0xFF6C7C8C);
    return c;
}

ImageCanvas coin()
{
    ImageCanvas c(13, 11, 0);
    // The centre is the exact middle of 13 x 11 pixels, and a radius of 5.3 stays just within the
    // height.
    c.disc(6.5f, 5.5f, 5.3f, 0xFFB08010);
    c.disc(6.5f, 5.5f, 3.8f, kGold);
    return c;
}

ImageCanvas takeOverBackground()
{
    const int32_t w = 331, h = 128;
    ImageCanvas c(w, h, 0);
    c.roundBox({0, 0, w, h}, 14, withAlpha(0xFFE8B830, 200));
    c.roundBox({3, 3, w - 3, h - 3}, 12, 0xE0202830);
    return c;
}

// Sizes are for one frame. The label's byte length also matters, because buttonSkin works out the
// text height from it.
const ButtonArt kButtons[] = {
    {"commonres/btn/GameStart.dds", 76, 38, "开始", 0xFF2E8B57},
    {"lordres/Call_MU_1.dds", 56, 56, "1分", 0xFFD08A1E},
    {"lordres/Call_MU_2.dds", 56, 56, "2分", 0xFFD06A1E},
    {"lordres/Call_MU_3.dds", 56, 56, "3分", 0xFFC83C1E},
    {"lordres/Call_MU_PASS.dds", 56, 56, "不叫", 0xFF5A6A7A},
    {"lordres/PlayCard.dds", 76, 50, "出牌", 0xFFC8501E},
    {"lordres/Prompt.dds", 76, 50, "提示", 0xFF2C78B0},
    {"lordres/Pass.dds", 76, 50, "不出", 0xFF5A6A7A},
    {"commonres/btn/TakeOver.dds", 45, 58, "托管", 0xFF4A6A8A},
    {"commonres/btn/History.dds", 45, 58, "战绩", 0xFF4A6A8A},
    {"commonres/btn/Quit.dds", 45, 58, "退出", 0xFF8A4A4A},
    {"commonres/btn/Recharge.dds", 60, 58, "充值", 0xFFB08A20},
    {"commonres/btn/Btn_ChatShow.dds", 75, 29, "聊天", 0xFF3A6A9A},
    {"commonres/btn/Btn_ChatHide.dds", 75, 29, "隐藏聊天", 0xFF3A6A9A},
    {"btn/Btn_ReleaseTakeOver.dds", 73, 23, "取消托管", 0xFF2E8B57},
};

struct Tag {
    const char* path;
    int32_t w, h;
    const char* label;
    Color face;
    Color ink;
};

// The first six faces have alpha 0xE0, so the table shows through a little; the two square role
// badges are opaque.
const Tag kTags[] = {
    {"lordres/GiveUpDiscard.dds", 99, 53, "不出", 0xE0303840, 0xFFFFFFFF},
    {"lordres/Static_Call_MU_1.dds", 82, 53, "1分", 0xE0D08A1E, 0xFFFFFFFF},
    {"lordres/Static_Call_MU_2.dds", 82, 53, "2分", 0xE0D06A1E, 0xFFFFFFFF},
    {"lordres/Static_Call_MU_3.dds", 82, 53, "3分", 0xE0C83C1E, 0xFFFFFFFF},
    {"lordres/Image_Pass.dds", 99, 53, "不叫", 0xE0303840, 0xFFFFFFFF},
    {"commonres/btn/Image_OK.dds", 77, 42, "准备", 0xE02E8B57, 0xFFFFFFFF},
    {"lordres/lord.dds", 32, 32, "地", 0xFFE8B830, 0xFF8A1A10},
    {"lordres/peasant.dds", 32, 32, "农", 0xFF3FA34D, 0xFFFFFFFF},
};

}

// Both frames are drawn by the same steps, moved right by one width for the second, so the label
// stays in the same place when the frames change. Only the rim and the face's two colours differ.
ImageCanvas buttonSkin(int32_t w, int32_t h, const std::string& label, Color face)
{
    ImageCanvas c(2 * w, h, 0);
    const int32_t radius = std::min(w, h) / 5;
    // Chinese characters are three bytes each in UTF-8: fit them across the face.
    const auto glyphs = static_cast<int32_t>(std::max<size_t>(1, label.size() / 3));
    // The text takes two fifths of the height unless the label would then be too wide, within 10
    // to 22. A 45 x 58 button with two characters gets min(23, 39 / 2) = 19. A 73 x 23 one with
    // four gets min(9, 16) = 9, raised to 10. A digit with one character is four bytes and counts
    // as one glyph.
    const int32_t textHeight = std::clamp(std::min(h * 2 / 5, (w - 6) / glyphs), 10, 22);
    for (int frame = 0; frame < 2; ++frame) {
        const int32_t x = frame * w;
        // The right-hand frame is the lit one, with a light rim.
        c.roundBox({x, 0, x + w, h}, radius, frame ? 0xFFFFF0B0 : 0xFF202020);
        // The first colour is brighter than the second, which makes the face look raised. The lit
        // frame shifts both upward, by 70 and 10 instead of 35 and -30.
        c.roundBox({x + 2, 2, x + w - 2, h - 2}, radius - 1, lighter(face, frame ? 70 : 35), lighter(face, frame ? 10 : -30));
        // This dark copy, one pixel right and down, is the label's shadow and must be drawn before
        // the white text.
        c.text({x + 1, 1, x + w + 1, h + 1}, label, kCentred, 0x90000000, textHeight, true);
        c.text({x, 0, x + w, h}, label, kCentred, kInk, textHeight, true);
    }
    return c;
}

// The icon depends on the number alone, so the same player number gives the same picture in each
// run. Each step moves the hue by about 0.38 of the wheel, which keeps neighbouring numbers far
// apart in colour.
ImageCanvas playerIcon(int32_t number)
{
    ImageCanvas c(kIconWidth, kIconHeight, 0);
    // A colour of its own for each icon, going round the colour wheel.
    const float hue = std::fmod(static_cast<float>(number) * 0.381966f, 1.0f) * 6.0f;
    // Turns the hue, 0 to 6 round the wheel, into one channel between 80 and 200; the offsets 0, 4
    // and 2 give red, green and blue. Icon 0 has hue 0 and becomes 0xFFC85050. Icon 1 has hue 2.29
    // and becomes 0xFF50C873.
    auto channel = [&](float offset) {
        float v = std::fabs(std::fmod(hue + offset, 6.0f) - 3.0f) - 1.0f;
        return static_cast<uint32_t>(80 + 120 * std::clamp(v, 0.0f, 1.0f));
    };
    const Color back = 0xFF000000 | (channel(0) << 16) | (channel(4) << 8) | channel(2);
    c.roundBox({0, 0, kIconWidth, kIconHeight}, 8, 0xFF202020);
    c.roundBox({2, 2, kIconWidth - 2, kIconHeight - 2}, 7, back);
    const Color figure = number % 2 ? 0xFFF4E2C8 : 0xFFE8C8A0;
    c.disc(43.5f, 34, 17, figure);                               // head
    c.roundBox({14, 56, 73, kIconHeight - 2}, 16, lighter(back, -60)); // shoulders
    c.disc(37, 31, 2.2f, 0xFF202020);
    c.disc(50, 31, 2.2f, 0xFF202020);
    c.fill({38, 42, 49, 44}, 0xFF8A3020);
    // Sixteen bytes hold any 32-bit number with its sign and the terminating zero.
    char text[16];
    std::snprintf(text, sizeof text, "%d", number);
    c.text({4, 2, 30, 18}, text, platform::gfx::kDtLeft | platform::gfx::kDtSingleLine, 0xC0FFFFFF, 13, true);
    return c;
}

void addCardTableArt(platform::storage::CompoundWriter& package)
{
    putImage(package, "lordres/tableBackGround.dds", tableBackground());
    putImage(package, "lordres/CardDivider.dds", cardDivider());
    putImage(package, "lordres/Chip.dds", chips());
    putImage(package, "lordres/Call_MU_BACK.dds", panel(242, 62));
    putImage(package, "lordres/ButtonBG.dds", panel(242, 56));
    putImage(package, "btn/BG_ctzt.dds", panel(213, 64));
    putImage(package, "commonres/bg/BG_CtrlBar.dds", controlBar());
    putImage(package, "btn/money.dds", coin());
    putImage(package, "btn/BG_takeover.dds", takeOverBackground());
    putButtons(package, kButtons);
    // The text is 11/20 of the tag's height but at most 26: a height of 53 gives 26, 42 gives 23
    // and 32 gives 17.
    for (const Tag& t : kTags)
        putImage(package, t.path, tag(t.w, t.h, t.label, t.face, t.ink, std::min(t.h * 11 / 20, 26)));
    for (int32_t i = 0; i < kPlayerIcons; ++i)
        putImage(package, "commonres/icon/player_" + std::to_string(i) + "_s.dds", playerIcon(i));

    // The order must match the suit numbers 1 to 4 that cardFace takes, or faces would be stored
    // under another suit's name. Values 3 to 15 make 52 files, and the jokers continue the
    // numbering as 16 and 17.
    static const char* kSuitFiles[] = {"heart", "black", "flower", "square"};
    for (uint32_t suit = 1; suit <= 4; ++suit)
        for (uint32_t value = 3; value <= 15; ++value)
            putImage(package, "lordres/" + std::string(kSuitFiles[suit - 1]) + std::to_string(value) + ".dds",
                cardFace(value, suit));
    putImage(package, "lordres/joker16.dds", jokerFace(false));
    putImage(package, "lordres/joker17.dds", jokerFace(true));
    putImage(package, "lordres/cardBack.dds", cardBack());
}

}

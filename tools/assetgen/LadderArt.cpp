/*
 * Builds the sevens table's pictures and hands them to the package as DDS streams, together with
 * its sounds and two finish movies. Backgrounds and markers come from the painters here, the
 * face-down card from cardBack and the labelled buttons from buttonSkin, mostly driven by a table
 * of paths, sizes, labels and face colours. Nothing is kept between calls of addLadderArt.
 */
#include "LadderArt.h"

#include "CardArt.h"
#include "ImageCanvas.h"
#include "SoundAssets.h"
#include "TableArt.h"

#include "platform/movie/MovieHost.h"
#include "platform/ui/GfxTextLayout.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace assetgen {

namespace {

// Size of this table's cards, passed to cardBack because its defaults would give 87 by 114.
constexpr int32_t kW = 71, kH = 94;

void put(platform::storage::CompoundWriter& package, const std::string& path, const ImageCanvas& image)
{
    package.addStream(path, image.toDds());
}

ImageCanvas felt()
{
    ImageCanvas c(1024, 768, 0);
    // Opaque over the whole canvas, so the translucent box drawn next darkens felt and not clear
    // pixels.
    c.verticalGradient({0, 0, 1024, 768}, 0xFF1D5E6B, 0xFF123C46);
    // A frame where the four suit columns stand.
    c.roundBox({300, 150, 760, 500}, 18, withAlpha(0xFF000000, 40));
    return c;
}

ImageCanvas seatPanel(int32_t w, int32_t h)
{
    ImageCanvas c(w, h, 0);
    c.roundBox({0, 0, w, h}, 12, withAlpha(0xFFC8D2DC, 140));
    // Inset by two pixels to leave the first box as a light rim. Blended over it, the alpha inside
    // becomes 160 + 140 * 95 / 255 = 212.
    c.roundBox({2, 2, w - 2, h - 2}, 10, 0xA0101820);
    return c;
}

ImageCanvas turnMarker(bool lit)
{
    ImageCanvas c(116, 116, 0);
    // A radius of 56 about 58 leaves two pixels on each side, enough for the soft edge. The lit
    // state is brighter and denser, alpha 200 against 120.
    c.disc(58, 58, 56, withAlpha(lit ? 0xFFFFE070 : 0xFFE8B830, lit ? 200 : 120));
    c.disc(58, 58, 48, 0);
    return c;
}

ImageCanvas bar(int32_t w, int32_t h)
{
    ImageCanvas c(w, h, 0);
    // Each row has a single colour, so the bar looks the same wherever it is cut along its width.
    c.verticalGradient({0, 0, w, h}, 0xFF3A4654, 0xFF151B22);
    return c;
}

ImageCanvas promptTriangle()
{
    ImageCanvas c(9, 9, 0);
    // The flat edge is on top and the tip points down at (4.5, 8). Row 8 stays clear, since its
    // pixel centres lie at 8.5, past the tip.
    c.triangle(0, 0, 9, 0, 4.5f, 8, 0xFFFFD040);
    return c;
}

struct ButtonArt {
    const char* path;
    int32_t w, h;
    const char* label;
    Color face;
};

// The client names them "Btn/..."; paths are found whatever their case, and
// the package keeps the one "btn" storage the other tables use.
const ButtonArt kButtons[] = {
    {"btn/GameStart.dds", 84, 45, "开始", 0xFF2E8B57},
    {"btn/PlayCardBtn.dds", 59, 27, "出牌", 0xFFC8501E},
    {"LadderRes/FaceDownCardBtn.dds", 59, 27, "扣牌", 0xFF5A6A7A},
    {"btn/TakeOver.dds", 45, 58, "托管", 0xFF4A6A8A},
    {"btn/History.dds", 45, 58, "战绩", 0xFF4A6A8A},
    {"btn/Quit.dds", 45, 58, "退出", 0xFF8A4A4A},
    {"btn/Recharge.dds", 60, 58, "充值", 0xFFB08A20},
    {"btn/Btn_ChatShow.dds", 75, 29, "聊天", 0xFF3A6A9A},
    {"btn/Btn_ChatHide.dds", 75, 29, "隐藏聊天", 0xFF3A6A9A},
};

}

void addLadderArt(platform::storage::CompoundWriter& package)
{
    // The cards ("SmallCards/...") and the small icons ("SmallImage/...") are
    // the pig table's, which the sevens table shares.
    put(package, "LadderRes/FaceDownCard.dds", cardBack(kW, kH));
    put(package, "LadderRes/PromptTriangle.dds", promptTriangle());
    put(package, "LadderRes/tableBackGround.dds", felt());
    put(package, "LadderRes/MyUserImageBG.dds", seatPanel(500, 144));
    // This seat and the next share one size, so a change of the panel has to be made in both
    // lines.
    put(package, "LadderRes/PrvUserImageBG.dds", seatPanel(129, 166));
    put(package, "LadderRes/NextUserImageBG.dds", seatPanel(129, 166));
    put(package, "LadderRes/FrontUserImageBG.dds", seatPanel(214, 113));
    // The digit in the path is the state passed to turnMarker: 0 unlit, 1 lit.
    put(package, "UI/Icon_Special0.dds", turnMarker(false));
    put(package, "UI/Icon_Special1.dds", turnMarker(true));
    put(package, "UI/BG_CtrlBar.dds", bar(2048, 35));
    put(package, "UI/BG_ctzt.dds", seatPanel(213, 64));
    put(package, "UI/Image_OK.dds", buttonSkin(77, 42, "准备", 0xFF2E8B57));
    for (const ButtonArt& b : kButtons)
        put(package, b.path, buttonSkin(b.w, b.h, b.label, b.face));
    addLadderSounds(package);
    // The finish movies, played by their stand-ins for as long as the table shows them.
    using platform::movie::MovieHost;
    // Both times carry the u suffix because the braced list needs pairs of one and the same type.
    for (const auto& [path, ms] : {std::pair{"LadderRes/jingshou.swf", 2000u}, std::pair{"LadderRes/daolaqi.swf", 3000u}}) {
        // The stream gets the descriptor's characters alone, with no terminating zero.
        std::string d = MovieHost::makeDescriptor("effect", ms);
        package.addStream(path, std::vector<uint8_t>(d.begin(), d.end()));
    }
}

}

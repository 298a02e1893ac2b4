#include "LadderArt.h"

#include "CardArt.h"
#include "ImageCanvas.h"
#include "TableArt.h"

#include "platform/ui/GfxTextLayout.h"

#include <algorithm>
#include <string>

namespace assetgen {

namespace {

constexpr int32_t kW = 71, kH = 94;
constexpr uint32_t kCentred = platform::gfx::kDtCenter | platform::gfx::kDtVCenter | platform::gfx::kDtSingleLine;

void put(platform::storage::CompoundWriter& package, const std::string& path, const ImageCanvas& image)
{
    package.addStream(path, image.toDds());
}

// The card files number the ace 14 and the two 15, as the landlord cards do;
// their suits: "black" spades, "heart" hearts, "flower" clubs, "square" diamonds.
ImageCanvas smallCardFace(uint32_t number, uint32_t artSuit)
{
    ImageCanvas c(kW, kH, 0);
    c.roundBox({0, 0, kW, kH}, 6, 0xFF8C8C8C);
    c.roundBox({1, 1, kW - 1, kH - 1}, 5, kCardWhite);
    const Color colour = suitColor(artSuit);
    const std::string rank = rankText(number);
    // Top strip: rank and suit side by side (a column shows 18 pixels of it).
    c.text({1, 1, 17, 17}, rank, kCentred, colour, rank.size() > 1 ? 11 : 15, true);
    drawSuit(c, artSuit, {19, 3, 31, 15}, colour);
    // Left strip: the suit again under the rank (a fanned hand shows 16 pixels).
    drawSuit(c, artSuit, {3, 20, 15, 32}, colour);
    drawSuit(c, artSuit, {24, 36, 58, 70}, colour);
    c.text({kW - 20, kH - 22, kW - 3, kH - 4}, rank, kCentred, colour, rank.size() > 1 ? 11 : 15, true);
    return c;
}

ImageCanvas felt()
{
    ImageCanvas c(1024, 768, 0);
    c.verticalGradient({0, 0, 1024, 768}, 0xFF1D5E6B, 0xFF123C46);
    // A frame where the four suit columns stand.
    c.roundBox({300, 150, 760, 500}, 18, withAlpha(0xFF000000, 40));
    return c;
}

ImageCanvas seatPanel(int32_t w, int32_t h)
{
    ImageCanvas c(w, h, 0);
    c.roundBox({0, 0, w, h}, 12, withAlpha(0xFFC8D2DC, 140));
    c.roundBox({2, 2, w - 2, h - 2}, 10, 0xA0101820);
    return c;
}

ImageCanvas turnMarker(bool lit)
{
    ImageCanvas c(116, 116, 0);
    c.disc(58, 58, 56, withAlpha(lit ? 0xFFFFE070 : 0xFFE8B830, lit ? 200 : 120));
    c.disc(58, 58, 48, 0);
    return c;
}

ImageCanvas bar(int32_t w, int32_t h)
{
    ImageCanvas c(w, h, 0);
    c.verticalGradient({0, 0, w, h}, 0xFF3A4654, 0xFF151B22);
    return c;
}

ImageCanvas promptTriangle()
{
    ImageCanvas c(9, 9, 0);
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
    // Sevens suits 1 spades, 2 hearts, 3 clubs, 4 diamonds; the card art codes
    // 1 hearts, 2 spades, 3 clubs, 4 diamonds.
    static const char* kFiles[4] = {"black", "heart", "flower", "square"};
    static const uint32_t kArtSuit[4] = {2, 1, 3, 4};
    for (uint32_t suit = 0; suit < 4; ++suit)
        for (uint32_t number = 3; number <= 15; ++number)
            put(package, "SmallCards/" + std::string(kFiles[suit]) + std::to_string(number) + ".dds",
                smallCardFace(number, kArtSuit[suit]));
    put(package, "SmallCards/cardBack.dds", cardBack(kW, kH));
    put(package, "LadderRes/FaceDownCard.dds", cardBack(kW, kH));
    put(package, "LadderRes/PromptTriangle.dds", promptTriangle());
    put(package, "LadderRes/tableBackGround.dds", felt());
    put(package, "LadderRes/MyUserImageBG.dds", seatPanel(500, 144));
    put(package, "LadderRes/PrvUserImageBG.dds", seatPanel(129, 166));
    put(package, "LadderRes/NextUserImageBG.dds", seatPanel(129, 166));
    put(package, "LadderRes/FrontUserImageBG.dds", seatPanel(214, 113));
    put(package, "UI/Icon_Special0.dds", turnMarker(false));
    put(package, "UI/Icon_Special1.dds", turnMarker(true));
    put(package, "UI/BG_CtrlBar.dds", bar(2048, 35));
    put(package, "UI/BG_ctzt.dds", seatPanel(213, 64));
    put(package, "UI/Image_OK.dds", buttonSkin(77, 42, "准备", 0xFF2E8B57));
    for (const ButtonArt& b : kButtons)
        put(package, b.path, buttonSkin(b.w, b.h, b.label, b.face));
    for (int32_t i = 0; i < kPlayerIcons; ++i)
        put(package, "SmallImage/player_" + std::to_string(i) + "_s.dds", playerIcon(i));
}

}

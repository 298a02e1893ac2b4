/*
 * Paints the pig table's cards, seat panels, buttons and avatars, and adds them to the caller's
 * package together with the sounds and the effect movies' descriptors. addPigArt is the driver:
 * the drawing helpers each return a finished canvas, put encodes it as DDS, and the paths built
 * here are the names the art is stored under. pigCardFace stands outside the unnamed namespace
 * because the header offers it to other code.
 */
#include "PigArt.h"

#include "CardArt.h"
#include "TableArt.h"
#include "SoundAssets.h"

#include "platform/movie/MovieHost.h"
#include "platform/ui/GfxTextLayout.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace assetgen {

namespace {

constexpr uint32_t kCentred = platform::gfx::kDtCenter | platform::gfx::kDtVCenter | platform::gfx::kDtSingleLine;

void put(platform::storage::CompoundWriter& package, const std::string& path, const ImageCanvas& image)
{
    package.addStream(path, image.toDds());
}

ImageCanvas pigTable()
{
    const int32_t w = 1024, h = 768;
    ImageCanvas c(w, h, 0xFF214E7A);
    // Blue baize, lighter in the middle.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const float dx = (static_cast<float>(x) - w / 2.0f) / (w / 2.0f);
            const float dy = (static_cast<float>(y) - h / 2.0f) / (h / 2.0f);
            // The sum reaches 1.4 in the corners, and the clamp keeps the shade from falling below
            // 0.65. The centre is (30, 80, 122) and a corner about (19, 52, 79), before the weave
            // is added.
            const float shade = 1.0f - 0.35f * std::min(1.0f, dx * dx * 0.6f + dy * dy * 0.8f);
            // One diagonal in four is 5 steps lighter. The highest channel is then 127, so none
            // spills into its neighbour when they are shifted together.
            const uint32_t weave = ((x + y) % 4 == 0) ? 5 : 0;
            const auto r = static_cast<uint32_t>(30 * shade) + weave, g = static_cast<uint32_t>(80 * shade) + weave;
            const auto b = static_cast<uint32_t>(122 * shade) + weave;
            c.blend(x, y, 0xFF000000 | (r << 16) | (g << 8) | b);
        }
    return c;
}

ImageCanvas seatBackground(int32_t w, int32_t h)
{
    ImageCanvas c(w, h, 0);
    // Both boxes are partly transparent; the inner one starts 3 pixels in and leaves a light rim.
    c.roundBox({0, 0, w, h}, 14, withAlpha(0xFFC8D2DC, 110));
    c.roundBox({3, 3, w - 3, h - 3}, 12, 0x90101820);
    return c;
}

ImageCanvas littleSuit(uint32_t suit)
{
    ImageCanvas c(13, 22, 0);
    c.roundBox({0, 0, 13, 22}, 3, 0xFF8C8C8C);
    c.roundBox({1, 1, 12, 21}, 2, kCardWhite);
    // The mark sits in the lower half at an alpha of 160, paler than the opaque marks of a card
    // face.
    drawSuit(c, suit, {2, 12, 11, 21}, withAlpha(suitColor(suit), 160));
    return c;
}

// The icon scaled to the pig panel's 71 x 71.
ImageCanvas smallAvatar(int32_t number)
{
    ImageCanvas big = playerIcon(number);
    ImageCanvas c(71, 71, 0);
    // Each target pixel copies one source pixel. Multiplying before dividing keeps the index exact
    // and inside the icon: if that were 142 pixels wide, x = 70 would read column 140.
    for (int32_t y = 0; y < 71; ++y)
        for (int32_t x = 0; x < 71; ++x)
            c.blend(x, y, big.at(x * big.width() / 71, y * big.height() / 71));
    return c;
}

}

ImageCanvas pigCardFace(uint32_t value, uint32_t suit)
{
    ImageCanvas card(kPigCardWidth, kPigCardHeight, 0);
    card.roundBox({0, 0, kPigCardWidth, kPigCardHeight}, 6, 0xFF8C8C8C);
    card.roundBox({1, 1, kPigCardWidth - 1, kPigCardHeight - 1}, 5, kCardWhite);
    const Color color = suitColor(suit);
    const std::string rank = rankText(value);
    // The rank box is 15 pixels wide, so a text longer than one byte, such as "10", is set at 12
    // instead of 19.
    card.text(kPigRankBox, rank, kCentred, color, rank.size() > 1 ? 12 : 19, true);
    drawSuit(card, suit, kPigSuitBox, color);
    // Values 11 to 13 get a frame, which starts at x = 20 and so stays clear of the strip with the
    // rank and small mark. The faint suit must be drawn before the large rank, which lies over it;
    // both are centred on (42, 47).
    if (value >= 11 && value <= 13) {
        card.frame({20, 10, 64, 84}, color, 2);
        drawSuit(card, suit, {24, 29, 60, 65}, withAlpha(color, 90));
        card.text({20, 29, 64, 65}, rank, kCentred, color, 32, true);
    } else {
        drawSuit(card, suit, {24, 29, 60, 65}, color);
    }
    return card;
}

void addPigArt(platform::storage::CompoundWriter& package)
{
    // The card art codes hearts 1 and spades 2; the file names say the suit.
    static const struct {
        const char* name;
        uint32_t artSuit;
    } kSuits[] = {{"heart", 1}, {"black", 2}, {"flower", 3}, {"square", 4}};
    for (const auto& s : kSuits) {
        // File names carry the coded value, so the two of hearts is "SmallCards/heart15.dds".
        for (uint32_t value = 3; value <= 15; ++value)
            put(package, "SmallCards/" + std::string(s.name) + std::to_string(value) + ".dds",
                pigCardFace(value, s.artSuit));
        put(package, "LittleCards/" + std::string(s.name) + ".dds", littleSuit(s.artSuit));
    }
    put(package, "SmallCards/cardBack.dds", cardBack(kPigCardWidth, kPigCardHeight));
    put(package, "Pigres/tableBackGround.dds", pigTable());
    put(package, "Pigres/MyUserImageBG.dds", seatBackground(407, 203));
    put(package, "Pigres/PrvUserImageBG.dds", seatBackground(225, 170));
    put(package, "Pigres/NextUserImageBG.dds", seatBackground(225, 170));
    put(package, "Pigres/FrontUserImageBG.dds", seatBackground(225, 170));
    put(package, "Pigres/ShowCardsBtn.dds", buttonSkin(59, 27, "亮牌", 0xFFB0402A));
    put(package, "Pigres/PassBtn.dds", buttonSkin(59, 27, "不亮", 0xFF5A6A7A));
    put(package, "Pigres/PlayCardBtn.dds", buttonSkin(59, 27, "出牌", 0xFFC8501E));
    put(package, "Pigres/PromptBtn.dds", buttonSkin(59, 27, "提示", 0xFF2C78B0));
    put(package, "Diceres/GameStart.dds", buttonSkin(84, 45, "开始", 0xFF2E8B57));
    for (int32_t i = 0; i < kPlayerIcons; ++i)
        put(package, "SmallImage/player_" + std::to_string(i) + "_s.dds", smallAvatar(i));

    addDealAndEndSounds(package, "Pigsound/");

    using platform::movie::MovieHost;
    for (const char* effect : {"Pigres/Pig.swf", "Pigres/Sheep.swf", "Pigres/Transformer.swf", "Pigres/AllRed.swf",
                               "Pigres/AllScore.swf"}) {
        // The effects get identical descriptors of 2000 ms and differ only in their stream path.
        std::string d = MovieHost::makeDescriptor("effect", 2000);
        package.addStream(effect, std::vector<uint8_t>(d.begin(), d.end()));
    }
}

}

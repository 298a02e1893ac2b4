/*
 * Paints the dice table's pictures and writes them, with descriptors for its movies, into the
 * package handed to addDiceArt. Small painters return a finished canvas, put encodes it as DDS and
 * adds it under its path, and the labelled buttons come from buttonSkin. Within a painter later
 * shapes lie over earlier ones, so the order of the calls decides what shows.
 */
#include "DiceArt.h"

#include "ImageCanvas.h"
#include "TableArt.h"

#include "platform/movie/MovieHost.h"
#include "platform/ui/GfxTextLayout.h"

#include <string>
#include <utility>
#include <vector>

namespace assetgen {

namespace {

constexpr uint32_t kCentred = platform::gfx::kDtCenter | platform::gfx::kDtVCenter | platform::gfx::kDtSingleLine;

void put(platform::storage::CompoundWriter& package, const std::string& path, const ImageCanvas& image)
{
    package.addStream(path, image.toDds());
}

// A die face of 34 x 34 with its pips; the right frame lit for the pressed button.
ImageCanvas dieFace(int face)
{
    // Row n holds the pip centres of face n within one 34-pixel frame. Row 0 is empty so that the
    // face indexes directly, and face must stay within 0 to 6. The loop below reads just the first
    // n entries; the unused ones are zeros.
    static const float kPips[7][6][2] = {
        {},
        {{17, 17}},
        {{9, 9}, {25, 25}},
        {{9, 9}, {17, 17}, {25, 25}},
        {{9, 9}, {25, 9}, {9, 25}, {25, 25}},
        {{9, 9}, {25, 9}, {17, 17}, {9, 25}, {25, 25}},
        {{9, 8}, {25, 8}, {9, 17}, {25, 17}, {9, 26}, {25, 26}},
    };
    ImageCanvas c(68, 34, 0);
    for (int frame = 0; frame < 2; ++frame) {
        const int32_t x = frame * 34;
        // The next box is inset by one pixel, which leaves this dark one as an outline.
        c.roundBox({x, 0, x + 34, 34}, 6, 0xFF505050);
        c.roundBox({x + 1, 1, x + 33, 33}, 5, frame ? 0xFFFFF4C0 : 0xFFFAFAF4);
        const Color pip = face == 1 ? 0xFFD0202A : 0xFF1A1A1A;
        // Adding x moves the pips into their frame: face 2 has them at (9, 9) and (25, 25) on the
        // left and at (43, 9) and (59, 25) on the right.
        for (int i = 0; i < face; ++i)
            c.disc(static_cast<float>(x) + kPips[face][i][0], kPips[face][i][1], face == 1 ? 5.0f : 3.2f, pip);
    }
    return c;
}

ImageCanvas felt()
{
    ImageCanvas c(1024, 768, 0);
    c.verticalGradient({0, 0, 1024, 768}, 0xFF5A1E1E, 0xFF2E0E10);
    // Black at alpha 50 leaves about four fifths of the gradient's brightness.
    c.roundBox({180, 60, 700, 640}, 40, withAlpha(0xFF000000, 50));
    return c;
}

ImageCanvas cup(Color colour)
{
    ImageCanvas c(244, 172, 0);
    c.roundBox({40, 10, 204, 160}, 30, colour, 0xFF301808);
    // Drawn after the body, because it covers the body's rows from 140 down.
    c.roundBox({30, 140, 214, 168}, 10, 0xFF3A2010);
    return c;
}

ImageCanvas pointingHand()
{
    ImageCanvas c(81, 55, 0);
    c.triangle(0, 27, 30, 8, 30, 46, 0xFFFFD040);
    // Starts two pixels before the triangle's right edge, so no gap shows between the two shapes.
    c.roundBox({28, 14, 80, 40}, 8, 0xFFFFD040);
    return c;
}

ImageCanvas bidPanel()
{
    ImageCanvas c(275, 570, 0);
    c.roundBox({0, 0, 275, 570}, 16, withAlpha(0xFFC8D2DC, 150));
    // Blending over the outer box raises the alpha here to 192 + 150 * 63 / 255 = 229, while a
    // three-pixel rim keeps 150.
    c.roundBox({3, 3, 272, 567}, 14, 0xC0201010);
    c.text({0, 220, 275, 250}, "叫骰", kCentred, 0xFFFEEF8B, 22, true);
    return c;
}

}

void addDiceArt(platform::storage::CompoundWriter& package)
{
    put(package, "Diceres/tableBackGround.dds", felt());
    // "Diceres/GameStart.dds" comes with the pig table's art, which uses it too.
    put(package, "Diceres/Open_Dice.dds", buttonSkin(84, 45, "开", 0xFFC8501E));
    put(package, "Diceres/YES_BTN.dds", buttonSkin(130, 43, "叫", 0xFFB08A20));
    for (int n = 2; n <= 10; ++n)
        put(package, "Diceres/NUM" + std::to_string(n) + "_BTN.dds", buttonSkin(34, 34, std::to_string(n), 0xFF3A6A9A));
    for (int face = 1; face <= 6; ++face)
        put(package, "Diceres/Dice_Num_" + std::to_string(face) + ".dds", dieFace(face));
    put(package, "Diceres/Dice1.dds", cup(0xFF8A4A20));
    put(package, "Diceres/Dice2.dds", cup(0xFF9A5A28));
    put(package, "Diceres/TipHand.dds", pointingHand());
    put(package, "Diceres/Control_panel.dds", bidPanel());
    // The table's movies: the shake, a row of dice, a bid, the win and the loss.
    using platform::movie::MovieHost;
    const std::pair<const char*, uint32_t> movies[] = {{"Diceres/Dice.swf", 5500}, {"Diceres/Show_dice.swf", 0},
                                                       {"Diceres/boast.swf", 5000}, {"Diceres/Win.swf", 2000},
                                                       {"Diceres/Lose.swf", 2000}};
    for (const auto& [path, ms] : movies) {
        // The stream holds a descriptor text. A time of 0 picks the form that names the movie and
        // gives no duration.
        std::string d = ms ? MovieHost::makeDescriptor("effect", ms) : MovieHost::makeDescriptor("Show_dice.swf");
        package.addStream(path, std::vector<uint8_t>(d.begin(), d.end()));
    }
}

}

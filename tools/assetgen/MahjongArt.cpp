/*
 * Draws the mahjong tiles' pictures and builds their meshes in memory, then adds both to the
 * package as streams. addMahjongArt drives it all: it writes the meshes as text, then a JPEG for
 * each tile code, then the back and edge pictures of each back style, and passes the package on
 * for the dialog art. Meshes and pictures meet only through names: a mesh names its textures, and
 * streams of those names must be written beside it.
 */
#include "MahjongArt.h"

#include "CardArt.h"
#include "MahjongDialogArt.h"
#include "XMeshWriter.h"

#include "platform/storage/CompoundFile.h"
#include "platform/ui/GfxTextLayout.h"

#include <cstdio>

namespace assetgen {

namespace {

constexpr int32_t kFaceWidth = 64, kFaceHeight = 88;
constexpr uint32_t kCentred = platform::gfx::kDtCenter | platform::gfx::kDtVCenter | platform::gfx::kDtSingleLine;
constexpr Color kIvory = 0xFFF6F1E1;
constexpr Color kGreen = 0xFF1E7A3C;
constexpr Color kBlue = 0xFF1F4E9A;

// The back colours of the three styles; the table alternates them by hand.
constexpr Color kBackColours[3] = {0xFF2E8B57, 0xFF2F5FA8, 0xFFB8732E};

std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// Fills rows from the top and leaves the remainder for the last one, so n = 7 gives 3, 3 and 1,
// with the single circle centred at x = 32.
void drawDots(ImageCanvas& c, int n)
{
    // Rows of at most three circles, centred in the face.
    const int rows = (n + 2) / 3;
    const float cell = 18.0f;
    const float top = (kFaceHeight - rows * cell) / 2.0f + cell / 2;
    int drawn = 0;
    for (int r = 0; r < rows; ++r) {
        const int inRow = std::min(3, n - drawn);
        const float left = (kFaceWidth - inRow * cell) / 2.0f + cell / 2;
        for (int i = 0; i < inRow; ++i, ++drawn) {
            // The colour follows the running count and not the column, so a full row of three that
            // starts red is followed by one that starts blue.
            const Color colour = (drawn % 2) ? kBlue : kRed;
            c.disc(left + i * cell, top + r * cell, 7.5f, colour);
            c.disc(left + i * cell, top + r * cell, 3.0f, kIvory);
        }
    }
}

void drawBamboo(ImageCanvas& c, int n)
{
    // Same layout as the dots, but in whole pixels: n = 9 takes 3 rows of 24, which is 72 of the
    // 88 pixels, so top is 8.
    const int rows = (n + 2) / 3;
    const int cellW = 16, cellH = 24;
    const int top = (kFaceHeight - rows * cellH) / 2;
    int drawn = 0;
    for (int r = 0; r < rows; ++r) {
        const int inRow = std::min(3, n - drawn);
        const int left = (kFaceWidth - inRow * cellW) / 2;
        for (int i = 0; i < inRow; ++i, ++drawn) {
            const Rect stick{left + i * cellW + 5, top + r * cellH + 2, left + i * cellW + 11, top + r * cellH + 22};
            c.roundBox(stick, 2, kGreen);
            c.fill({stick.left, stick.top + 9, stick.right, stick.top + 11}, kIvory);
        }
    }
}

ImageCanvas tileBlank(Color edge)
{
    ImageCanvas c(kFaceWidth, kFaceHeight, kIvory);
    c.frame({0, 0, kFaceWidth, kFaceHeight}, edge, 2);
    return c;
}

// Back, side, top and bottom pictures of a back style.
ImageCanvas backPicture(int style)
{
    ImageCanvas c(kFaceWidth, kFaceHeight, kBackColours[style]);
    c.frame({3, 3, kFaceWidth - 3, kFaceHeight - 3}, withAlpha(0xFFFFFF, 90), 2);
    return c;
}

ImageCanvas edgePicture(int style)
{
    // Ivory on the face's half, the back's colour on the other.
    ImageCanvas c(kFaceWidth, kFaceHeight, kIvory);
    c.fill({0, 0, kFaceWidth / 2, kFaceHeight}, kBackColours[style]);
    return c;
}

std::string suffixed(const char* stem, int style)
{
    // Style 0 goes without a suffix, as its names are the ones mahjongTileMesh writes into the
    // meshes; style 2 turns the stem LN_MJ_XIA into "/cards/LN_MJ_XIA_2.jpg".
    return style == 0 ? std::string("/cards/") + stem + ".jpg"
                      : std::string("/cards/") + stem + "_" + std::to_string(style) + ".jpg";
}

}

ImageCanvas mahjongFace(uint8_t code)
{
    static const char* const kNumerals[] = {"一", "二", "三", "四", "五", "六", "七", "八", "九"};
    static const char* const kHonours[] = {"東", "南", "西", "北", "中", "發", "白"};
    // 9, 19 and 29 are the gaps between the suits and get a fully transparent canvas.
    // addMahjongArt skips the same codes, so keep the two tests in step.
    if (code < 30 && code % 10 == 9)
        return ImageCanvas(kFaceWidth, kFaceHeight, 0);
    ImageCanvas c = tileBlank(0xFFB9AE8C);
    if (code < 9) {
        drawDots(c, code + 1);
    } else if (code < 19) {
        c.text({0, 4, kFaceWidth, 44}, kNumerals[code - 10], kCentred, kBlack, 34, true);
        c.text({0, 44, kFaceWidth, 84}, "萬", kCentred, kRed, 34, true);
    } else if (code < 29) {
        drawBamboo(c, code - 20 + 1);
    } else if (code < 37) {
        const int honour = code - 30;
        // The last honour is drawn as an empty blue frame instead of a glyph.
        if (honour == 6) {
            c.frame({12, 16, kFaceWidth - 12, kFaceHeight - 16}, kBlue, 4);
        } else {
            const Color colour = honour == 4 ? kRed : honour == 5 ? kGreen : honour < 4 ? kBlue : kBlack;
            c.text({0, 0, kFaceWidth, kFaceHeight}, kHonours[honour], kCentred, colour, 48, true);
        }
    }
    return c;
}

std::string mahjongTileMesh(float w, float h, float d, TileLie lie)
{
    // Materials: the face, the back, the sides, the top edge and the bottom edge,
    // with the textures beside the mesh that the tile model swaps by name
    // ("/cards/LN_MJ_0.jpg" and so on once the mesh's folder is added).
    XMeshWriter mesh({{"Face", 1, 1, 1, 1, 0, "LN_MJ_0.jpg"},
                      {"Back", 1, 1, 1, 1, 0, "LN_MJ_BEIMIAN.jpg"},
                      {"Side", 1, 1, 1, 1, 0, "LN_MJ_CEMIAN.jpg"},
                      {"Top", 1, 1, 1, 1, 0, "LN_MJ_SHANG.jpg"},
                      {"Bottom", 1, 1, 1, 1, 0, "LN_MJ_XIA.jpg"}});
    // These values index the material list above, so both must keep the same order.
    enum : uint32_t { Face, Back, Side, Top, Bottom };
    switch (lie) {
    case TileLie::Upright: {
        // The slots run -z, +z, the two x sides, +y, -y. The box stands on y = 0 with its back in
        // the plane z = 0 and its face at z = -d.
        const uint32_t faces[6] = {Face, Back, Side, Side, Top, Bottom};
        mesh.addBoxFaces({-w / 2, 0, -d}, {w / 2, h, 0}, faces);
        break;
    }
    case TileLie::FaceUp: {
        // Lying down, the depth runs along y and the height along z, so the face moves to the +y
        // slot and the tile's bottom edge points to -z.
        const uint32_t faces[6] = {Bottom, Top, Side, Side, Face, Back};
        mesh.addBoxFaces({-w / 2, -d / 2, -h / 2}, {w / 2, d / 2, h / 2}, faces);
        break;
    }
    case TileLie::FaceDown: {
        // Turned over, face and back trade places, and so do the top and bottom edges.
        const uint32_t faces[6] = {Top, Bottom, Side, Side, Back, Face};
        mesh.addBoxFaces({-w / 2, -d / 2, -h / 2}, {w / 2, d / 2, h / 2}, faces);
        break;
    }
    }
    return mesh.toText();
}

void addMahjongArt(platform::storage::CompoundWriter& package)
{
    package.addStream("/cards/MJ_01.X", bytesOf(mahjongTileMesh(3.286f, 4.508f, 2.34f, TileLie::Upright)));
    package.addStream("/cards/MJ_02.X", bytesOf(mahjongTileMesh(2.292f, 3.143f, 1.63f, TileLie::Upright)));
    package.addStream("/cards/MJFaceDown.X", bytesOf(mahjongTileMesh(2.047f, 2.809f, 1.456f, TileLie::FaceDown)));
    package.addStream("/cards/MJ_04.X", bytesOf(mahjongTileMesh(2.128f, 2.92f, 1.52f, TileLie::FaceUp)));
    for (uint8_t code = 0; code < 37; ++code) {
        if (code % 10 == 9 && code < 30)
            continue;
        char path[32];
        std::snprintf(path, sizeof path, "/cards/LN_MJ_%d.jpg", code);
        package.addStream(path, mahjongFace(code).toJpeg());
    }
    // Side, top and bottom share one picture per style but need separate streams, since the mesh
    // names a texture for each.
    for (int style = 0; style < 3; ++style) {
        package.addStream(suffixed("LN_MJ_BEIMIAN", style), backPicture(style).toJpeg());
        package.addStream(suffixed("LN_MJ_CEMIAN", style), edgePicture(style).toJpeg());
        package.addStream(suffixed("LN_MJ_SHANG", style), edgePicture(style).toJpeg());
        package.addStream(suffixed("LN_MJ_XIA", style), edgePicture(style).toJpeg());
    }
    addMahjongDialogArt(package);
}

}

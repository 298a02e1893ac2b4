// The mahjong tiles as the client loads them from the generated package: the
// four meshes with the sizes and lie the table's layout places them by, with
// the face and back textures named as the tile model swaps them, and a face
// for every tile that shows what the tile is.
#include "GeneratedPackage.h"
#include "GlyphShape.h"

#include "platform/gfx/XMeshLoader.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using platform::gfx::DecodedImage;
using platform::gfx::Vec3;

class MahjongAssets : public testsupport::GeneratedPackage {};

TEST_F(MahjongAssets, TileMeshesHaveTheirSizesAndLie)
{
    struct Row {
        const char* path;
        float width, height, depth;
        bool upright;
    } rows[] = {
        {"/cards/MJ_01.X", 3.286f, 4.508f, 2.34f, true},
        {"/cards/MJ_02.X", 2.292f, 3.143f, 1.63f, true},
        {"/cards/MJFaceDown.X", 2.047f, 2.809f, 1.456f, false},
        {"/cards/MJ_04.X", 2.128f, 2.92f, 1.52f, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(read(r.path, bytes));
        platform::gfx::MeshPtr mesh;
        std::vector<platform::gfx::XMaterial> materials;
        std::string error;
        ASSERT_TRUE(platform::gfx::loadXMeshFromMemory(bytes.data(), bytes.size(), mesh, materials, &error)) << error;
        Vec3 lo, hi;
        ASSERT_TRUE(mesh->boundingBox(lo, hi));
        EXPECT_NEAR(hi.x - lo.x, r.width, 1e-3);
        if (r.upright) {
            // Standing on the table with the face towards the player (-z).
            EXPECT_NEAR(lo.y, 0, 1e-3);
            EXPECT_NEAR(hi.y, r.height, 1e-3);
            EXPECT_NEAR(hi.z - lo.z, r.depth, 1e-3);
        } else {
            // Lying, centred, so a second tile stacks one depth higher.
            EXPECT_NEAR(hi.y, r.depth / 2, 1e-3);
            EXPECT_NEAR(hi.z - lo.z, r.height, 1e-3);
        }
        std::vector<std::string> textures;
        for (const auto& m : materials)
            textures.push_back(m.textureFile);
        // Named beside the mesh: the tile model knows them as "/cards/" and the name.
        for (const char* name : {"LN_MJ_0.jpg", "LN_MJ_BEIMIAN.jpg", "LN_MJ_CEMIAN.jpg", "LN_MJ_SHANG.jpg",
                                 "LN_MJ_XIA.jpg"})
            EXPECT_NE(std::find(textures.begin(), textures.end(), name), textures.end()) << name;
    }
}

TEST_F(MahjongAssets, EveryTileAndBackStyleHasItsTextures)
{
    for (int code = 0; code < 37; ++code) {
        if (code < 30 && code % 10 == 9)
            continue;
        char path[32];
        std::snprintf(path, sizeof path, "/cards/LN_MJ_%d.jpg", code);
        DecodedImage face = image(path);
        EXPECT_GT(face.width, 0u) << path;
    }
    for (const char* stem : {"BEIMIAN", "CEMIAN", "SHANG", "XIA"})
        for (const char* style : {"", "_1", "_2"})
            EXPECT_GT(image(std::string("/cards/LN_MJ_") + stem + style + ".jpg").width, 0u) << stem << style;
}

TEST_F(MahjongAssets, WindAndDragonFacesShowTheirCharacters)
{
    testsupport::GlyphRenderer glyphs;
    const uint32_t em = glyphs.emOfCellHeight("Arial", 48, 700);
    const struct {
        int code;
        char32_t glyph;
    } rows[] = {{30, U'東'}, {31, U'南'}, {32, U'西'}, {33, U'北'}, {34, U'中'}, {35, U'發'}};
    auto inked = [](uint32_t p) {
        const int luminance = (299 * int((p >> 16) & 0xFF) + 587 * int((p >> 8) & 0xFF) + 114 * int(p & 0xFF)) / 1000;
        return luminance < 150;
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.code);
        DecodedImage img = image("/cards/LN_MJ_" + std::to_string(r.code) + ".jpg");
        testsupport::Screenshot face{img.argb, img.width, img.height};
        testsupport::GlyphMask own, other;
        ASSERT_TRUE(glyphs.render("Arial", em, r.glyph, own, 700));
        ASSERT_TRUE(glyphs.render("Arial", em, r.glyph == U'中' ? U'北' : U'中', other, 700));
        const auto match = [&](const testsupport::GlyphMask& m) {
            return testsupport::bestGlyphMatch(face, 0, 0, int32_t(img.width) - m.width + 1,
                                               int32_t(img.height) - m.height + 1, m, inked);
        };
        const double mine = match(own);
        EXPECT_GT(mine, 0.6);
        EXPECT_GT(mine, match(other) + 0.15);
    }
}

}

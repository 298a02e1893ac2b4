/*
 * Builds the room's meshes and pictures from sizes and colours fixed in the code and adds them to
 * the caller's package. Each helper returns one finished mesh or picture and keeps no state, and
 * addRoomAssets alone decides the stream paths. Meshes go through XMeshWriter as text and name
 * their textures by bare file name, so those names must match the .dds streams added here. All
 * pieces stand on y = 0, and figureMesh relies on the seat height in chairMesh, so the two must
 * change together.
 */
#include "RoomAssets.h"

#include "XMeshWriter.h"
#include "platform/gfx/ImageDecoder.h"

#include <cmath>
#include <string>

namespace assetgen {

namespace {

std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// The square at (0, 0) is light and its neighbours are dark. The picture repeats without a break
// when size is an even number of cells: 64 texels in cells of 16 give four squares a side, in
// cells of 32 two.
std::vector<uint8_t> checkTexture(uint32_t size, uint32_t cell, uint32_t light, uint32_t dark)
{
    std::vector<uint32_t> px(size * size);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x)
            px[y * size + x] = ((x / cell) + (y / cell)) % 2 ? dark : light;
    return platform::gfx::encodeDds(size, size, px.data());
}

std::vector<uint8_t> plainTexture(uint32_t size, uint32_t colour, uint32_t line)
{
    std::vector<uint32_t> px(size * size, colour);
    // One row and one column are enough, because a repeat of the texture puts the next tile's line
    // against this one's plain edge.
    for (uint32_t i = 0; i < size; ++i)
        px[i] = px[i * size] = line; // a seam at the edges
    return platform::gfx::encodeDds(size, size, px.data());
}

// The whole room from above on a dark ground: six blocks of 4 x 4 tables.
std::vector<uint8_t> miniMapBackground()
{
    const uint32_t w = 256, h = 256; // the map shows (0,0)-(204,139) of it
    std::vector<uint32_t> px(w * h, 0xFF2A2A36);
    for (int block = 0; block < 6; ++block) {
        // A step of 66 is a block of 58 and a gap of 8. The columns start at x = 8, 74 and 140 and
        // the rows at y = 8 and 74, so the last block ends at (198, 132), inside the shown area.
        const uint32_t x0 = 8 + 66 * (block % 3), y0 = 8 + 66 * (block / 3);
        for (uint32_t y = y0; y < y0 + 58 && y < 139; ++y)
            for (uint32_t x = x0; x < x0 + 58 && x < 204; ++x)
                px[y * w + x] = 0xFF553333;
    }
    return platform::gfx::encodeDds(w, h, px.data());
}

std::string tableMesh()
{
    XMeshWriter mesh({{"Felt", 1, 1, 1, 1, 4, "felt.dds"}, {"Wood", 1, 1, 1, 1, 8, "wood.dds"}});
    const float h = kRoomTableHalf, top = kRoomTableTop;
    // Only the upward face gets material 0, the felt; the edges and underside are wood. The top is
    // 1 unit wide and the tile 0.5, so the felt repeats twice each way.
    mesh.addBox({-h, top - 0.05f, -h}, {h, top, h}, 0, 1, 0.5f);
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f}) {
            // A leg's centre lies 0.42 from the middle and the leg is 0.08 thick, so it ends at
            // 0.46, just inside the edge at 0.5.
            const float cx = sx * (h - 0.08f), cz = sz * (h - 0.08f);
            mesh.addBox({cx - 0.04f, 0, cz - 0.04f}, {cx + 0.04f, top - 0.05f, cz + 0.04f}, 1, 1, 0.3f);
        }
    return mesh.toText();
}

std::string chairMesh()
{
    // The back is on the +z side: the room turns each chair's +z away from its table.
    XMeshWriter mesh({{"Wood", 1, 1, 1, 1, 8, "wood.dds"}});
    // The seat's upper face at 0.47 is the height where figureMesh starts the thighs. Moving it
    // alone would make the figures float or sink.
    mesh.addBox({-0.2f, 0.42f, -0.2f}, {0.2f, 0.47f, 0.2f}, 0, 0, 0.3f);
    mesh.addBox({-0.2f, 0.47f, 0.16f}, {0.2f, 0.95f, 0.2f}, 0, 0, 0.3f);
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f})
            mesh.addBox({sx * 0.17f - 0.025f, 0, sz * 0.17f - 0.025f}, {sx * 0.17f + 0.025f, 0.42f, sz * 0.17f + 0.025f},
                        0, 0, 0.3f);
    return mesh.toText();
}

std::string floorMesh()
{
    // One block's floor; the room lays six side by side.
    XMeshWriter mesh({{"Carpet", 1, 1, 1, 1, 0, "carpet.dds"}});
    const float half = 14.843f / 2;
    // The upper face is at y = 0, where the legs of tables and chairs begin; the thickness goes
    // downward. A tile of 3.402 gives about 4.36 repeats, so the carpet's squares are 1.701 units
    // wide.
    mesh.addBox({-half, -0.02f, -half}, {half, 0, half}, 0, 0, 3.402f);
    return mesh.toText();
}

std::string wallMesh()
{
    XMeshWriter mesh({{"Wall", 1, 1, 1, 1, 0, "wall.dds"}});
    const float half = 14.846f / 2;
    // The wall is centred on x and z and rises from the floor. Its texture fits once in the height
    // and about 4.95 times along the length.
    mesh.addBox({-half, 0, -0.05f}, {half, 3.0f, 0.05f}, 0, 0, 3.0f);
    return mesh.toText();
}

// A seated figure facing -z (towards its table): legs, body, arms and head.
std::string figureMesh(uint32_t model, uint32_t clothes)
{
    static const float shirts[][3] = {{0.2f, 0.4f, 0.9f}, {0.9f, 0.6f, 0.1f}, {0.2f, 0.7f, 0.3f}, {0.8f, 0.2f, 0.6f}};
    // Clothes numbers start at 1, and a fifth would wear the first shirt again. The remainder
    // keeps the index inside the table, even for 0, where the unsigned subtraction wraps and picks
    // the last shirt.
    const float* s = shirts[(clothes - 1) % 4];
    const float skin = model == 1 ? 0.95f : 0.85f;
    XMeshWriter mesh({{"Shirt", s[0], s[1], s[2], 1, 4, ""},
                      {"Skin", skin, skin * 0.8f, skin * 0.65f, 1, 4, ""},
                      {"Trousers", 0.15f, 0.15f, 0.25f, 1, 4, ""}});
    mesh.addBox({-0.14f, 0.47f, -0.25f}, {0.14f, 0.6f, 0.12f}, 2, 2, 1); // thighs
    mesh.addBox({-0.14f, 0, -0.3f}, {0.14f, 0.47f, -0.18f}, 2, 2, 1);    // shins
    mesh.addBox({-0.17f, 0.6f, -0.02f}, {0.17f, 1.05f, 0.14f}, 0, 0, 1);  // body
    mesh.addBox({-0.25f, 0.7f, -0.2f}, {-0.17f, 1.0f, 0.08f}, 0, 0, 1);   // arms
    mesh.addBox({0.17f, 0.7f, -0.2f}, {0.25f, 1.0f, 0.08f}, 0, 0, 1);
    // The model number changes only the skin tone and the head. The head starts 0.02 above the
    // body, so model 1 reaches 1.27 and model 2 reaches 1.25.
    const float headSize = model == 1 ? 0.1f : 0.09f;
    mesh.addBox({-headSize, 1.07f, -headSize}, {headSize, 1.07f + 2 * headSize, headSize}, 1, 1, 1);
    return mesh.toText();
}

}

void addRoomAssets(platform::storage::CompoundWriter& package)
{
    // These two pictures are encoded once and stored in both table folders, next to the meshes
    // that name them.
    const auto felt = checkTexture(64, 16, 0xFF2E8B3A, 0xFF1B5E26);
    const auto wood = plainTexture(64, 0xFF8A5A2E, 0xFF6A4222);
    for (const char* kind : {"RoundTable", "RectTable"}) {
        const std::string folder = std::string("/Hall3D/") + kind + "/";
        package.addStream(folder + "table3D.X", bytesOf(tableMesh()));
        package.addStream(folder + "chair3D.x", bytesOf(chairMesh()));
        package.addStream(folder + "floor3D.X", bytesOf(floorMesh()));
        package.addStream(folder + "felt.dds", felt);
        package.addStream(folder + "wood.dds", wood);
        package.addStream(folder + "carpet.dds", checkTexture(64, 32, kCarpetLight, kCarpetDark));
    }
    package.addStream("/Hall3D/Wall/wall3D.X", bytesOf(wallMesh()));
    package.addStream("/Hall3D/Wall/wall.dds", plainTexture(64, 0xFFD8CFB8, 0xFFB8AF98));
    // Both numbers start at 1 and go into the file name, giving eight figures from M_sit_1_1.x to
    // M_sit_2_4.x. Raising kFigureClothes above 4 would add files whose shirts repeat.
    for (uint32_t model = 1; model <= kFigureModels; ++model)
        for (uint32_t clothes = 1; clothes <= kFigureClothes; ++clothes)
            package.addStream("/Hall3D/characters/M_sit_" + std::to_string(model) + "_" + std::to_string(clothes) + ".x",
                              bytesOf(figureMesh(model, clothes)));
    package.addStream("/HallRes/BG_map.dds", miniMapBackground());
}

}

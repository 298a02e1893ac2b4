/*
 * Makes the card table, its chair and their textures, and puts together the two package files from
 * the asset groups of the other sources. Each package function creates one CompoundWriter, passes
 * it to the add functions in turn, and ends with commitPackage, which makes the folder and commits
 * the writer. The add functions return nothing, so the only errors reported to the caller come
 * from that last step. The meshes name felt.dds and wood.dds without a folder, so these names must
 * stay in step with kFeltPath and kWoodPath.
 */
#include "SceneAssets.h"

#include "CrestArt.h"
#include "MahjongArt.h"
#include "MahjongSounds.h"
#include "MovieAssets.h"
#include "PigArt.h"
#include "RoomAssets.h"
#include "SoundAssets.h"
#include "TableArt.h"
#include "LadderArt.h"
#include "DiceArt.h"
#include "LoginArt.h"

#include "XMeshWriter.h"
#include "platform/gfx/ImageDecoder.h"

#include <cmath>
#include <filesystem>

namespace assetgen {

namespace {

std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// With 64 texels and checks of 16 there are four squares a side. The even number makes the pattern
// continue unbroken where the texture repeats.
std::vector<uint8_t> feltTexture()
{
    std::vector<uint32_t> px(kFeltSize * kFeltSize);
    for (uint32_t y = 0; y < kFeltSize; ++y)
        for (uint32_t x = 0; x < kFeltSize; ++x)
            px[y * kFeltSize + x] = ((x / kFeltCheck) + (y / kFeltCheck)) % 2 ? kFeltDark : kFeltLight;
    return platform::gfx::encodeDds(kFeltSize, kFeltSize, px.data());
}

std::vector<uint8_t> woodTexture()
{
    const uint32_t size = 128;
    std::vector<uint32_t> px(size * size);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            // Grain: rings bent by a slow wave.
            float ring = std::sin((x + 6.0f * std::sin(y * 0.09f)) * 0.35f) * 0.5f + 0.5f;
            // The ring value lies between 0 and 1, so red runs from 120 to 170, green from 72 to
            // 102 and blue from 36 to 50. None can pass 255 and spill into the next channel when
            // they are packed.
            uint32_t r = 120 + static_cast<uint32_t>(50 * ring), g = 72 + static_cast<uint32_t>(30 * ring);
            uint32_t b = 36 + static_cast<uint32_t>(14 * ring);
            px[y * size + x] = 0xFF000000 | (r << 16) | (g << 8) | b;
        }
    return platform::gfx::encodeDds(size, size, px.data());
}

std::string tableMesh()
{
    XMeshWriter mesh({{"Felt", 1, 1, 1, 1, 4, "felt.dds"}, {"Wood", 1, 1, 1, 1, 8, "wood.dds"}});
    const float h = kTableHalf, top = kTableTop;
    // The top is 120 units wide and kFeltTile is 60, so the felt repeats twice each way. Its edges
    // and underside take the wood.
    mesh.addBox({-h, top - 6, -h}, {h, top, h}, 0, 1, kFeltTile);
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f}) {
            // A leg's centre is 52 units from the middle and the leg spans 48 to 56, inside the
            // edge at 60. It stops at 70, where the underside of the top begins.
            V3 c{sx * (h - 8), 0, sz * (h - 8)};
            mesh.addBox({c.x - 4, 0, c.z - 4}, {c.x + 4, top - 6, c.z + 4}, 1, 1, 20);
        }
    return mesh.toText();
}

std::string chairMesh()
{
    XMeshWriter mesh({{"Wood", 1, 1, 1, 1, 8, "wood.dds"}});
    mesh.addBox({-18, 40, -18}, {18, 45, 18}, 0, 0, 20);  // seat
    mesh.addBox({-18, 45, 14}, {18, 90, 18}, 0, 0, 20);   // back, on the +z side
    // The legs reach 17.5 units out, half a unit inside the seat's edge, and end at its underside
    // at 40.
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f})
            mesh.addBox({sx * 15 - 2.5f, 0, sz * 15 - 2.5f}, {sx * 15 + 2.5f, 40, sz * 15 + 2.5f}, 0, 0, 20);
    return mesh.toText();
}

}

void addSceneAssets(platform::storage::CompoundWriter& package)
{
    package.addStream(kFeltPath, feltTexture());
    package.addStream(kWoodPath, woodTexture());
    package.addStream(kTablePath, bytesOf(tableMesh()));
    package.addStream(kChairPath, bytesOf(chairMesh()));
}

namespace {

// Writes <folder>/datafiles/<name>, making the folder when it is missing.
bool commitPackage(const std::string& folder, const char* name, const platform::storage::CompoundWriter& package,
                   std::string* error)
{
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::path(folder) / "datafiles";
    std::filesystem::create_directories(dir, ec);
    // A folder that already exists is no error here. The error_code form reports failure through
    // ec instead of throwing, and the message is copied only when the caller gave a string for it.
    if (ec) {
        if (error)
            *error = ec.message();
        return false;
    }
    return package.commit((dir / name).string(), error);
}

}

// The caller's folder is not touched until every group has been added, because commitPackage makes
// the directory. Its result is returned as it is.
bool writeBasePackage(const std::string& folder, std::string* error)
{
    platform::storage::CompoundWriter package;
    addSceneAssets(package);
    addRoomAssets(package);
    addLoginArt(package);
    addMovieAssets(package);
    addCardTableArt(package);
    addCrestTableArt(package);
    addLordSounds(package);
    addPigArt(package);
    addMahjongArt(package);
    addLadderArt(package);
    addDiceArt(package);
    return commitPackage(folder, "base.zrr", package, error);
}

bool writeMahjongSoundPackage(const std::string& folder, std::string* error)
{
    platform::storage::CompoundWriter package;
    addMahjongSounds(package);
    return commitPackage(folder, "mjsound.zrr", package, error);
}

}

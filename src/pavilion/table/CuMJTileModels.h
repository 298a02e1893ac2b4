#pragma once
// The four tile models of the table (standing, the rivals' smaller standing
// tile, lying face down, lying face up), each drawn at any number of places a
// frame with the face of the tile it shows swapped in, and the back style the
// table alternates by hand.

#include "pavilion/game/CuMJTableLayout.h"

#include "platform/gfx/GfxTexture.h"
#include "toolkit/CuModel3D.h"

#include <array>

class CuResStore;

class CuMJTileModels {
public:
    // Loads the meshes and every face and back texture; false when the
    // package lacks a mesh (the table then draws no tiles).
    bool load(CuResStore& store);
    void release();
    bool isLoaded() const { return m_loaded; }

    // Back style 0, 1 or 2 on every model.
    void setBackStyle(uint8_t style);
    void draw(const MjTilePlacement& placement);

private:
    static constexpr int kMeshes = 4;
    static constexpr int kFaces = 37;
    static constexpr int kBackParts = 4; // back, sides, top edge, bottom edge
    static constexpr int kStyles = 3;

    std::array<CuModel3D, kMeshes> m_models;
    std::array<platform::gfx::TexturePtr, kFaces> m_faces{};
    std::array<std::array<platform::gfx::TexturePtr, kBackParts>, kStyles> m_backs{};
    std::array<uint8_t, kMeshes> m_shownCode{};
    uint8_t m_style = 0;
    bool m_loaded = false;
};

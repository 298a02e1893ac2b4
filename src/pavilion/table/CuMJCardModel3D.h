#pragma once
// The four tile models of the table (standing, the rivals' smaller standing
// tile, lying face down, lying face up), each drawn at any number of places a
// frame showing the face of its tile, and the back style the table
// alternates by hand. Every picture of a back style shares one texture
// (CuMJTileAtlas), and each model has a copy per face reading its face from
// it, so the whole table is one draw: every tile's triangles are taken into
// the table's space here and drawn together.

#include "pavilion/game/CuMJTableLayout.h"
#include "pavilion/table/CuMJTileAtlas.h"

#include "platform/gfx/GfxTexture.h"
#include "toolkit/CuModel3D.h"

#include <array>
#include <vector>

class CuResStore;

class CuMJCardModel3D {
public:
    // Loads the meshes and every face and back picture; false when the
    // package lacks a mesh (the table then draws no tiles).
    bool load(CuResStore& store);
    void release();
    bool isLoaded() const { return m_loaded; }

    // Back style 0, 1 or 2 on every model.
    void setBackStyle(uint8_t style);
    // Every placement in one draw.
    void draw(const std::vector<MjTilePlacement>& placements);

private:
    static constexpr int kMeshes = 4;
    static constexpr int kFaces = CuMJTileAtlas::kFaces;
    static constexpr int kBackParts = CuMJTileAtlas::kBackParts;
    static constexpr int kStyles = 3;
    // The slot of the material showing the tile's face.
    static constexpr int kFaceMaterial = -2;

    // The copies of a back style, made at its first use.
    void makeStyle(uint8_t style);
    // The placements' triangles in the table's space, into m_batch.
    void makeBatch(const std::vector<MjTilePlacement>& placements);
    // m_batch in one draw with the style's texture and material (first's).
    void drawBatch(const CuModel3D& first);
    // The model that shows the placement's tile.
    const CuModel3D& modelFor(const MjTilePlacement& placement);

    std::array<CuModel3D, kMeshes> m_models;
    // Per mesh: each material's atlas slot (kFaceMaterial for the face, -1 none).
    std::array<std::vector<int>, kMeshes> m_slotOf;
    std::array<platform::gfx::DecodedImage, kFaces> m_faces;
    std::array<std::array<platform::gfx::DecodedImage, kBackParts>, kStyles> m_backs;
    std::array<std::array<std::array<CuModel3D, kFaces>, kMeshes>, kStyles> m_tiles;
    std::array<bool, kStyles> m_styleMade{};
    std::array<uint8_t, kMeshes> m_shownCode{};
    // The frame's triangles, kept to spare an allocation a frame, and made
    // again only when the placements or the back style changed.
    std::vector<platform::gfx::GfxVertex> m_batch;
    std::vector<MjTilePlacement> m_batchPlacements;
    int m_batchStyle = -1;
    uint8_t m_style = 0;
    bool m_loaded = false;
};

/*
 * Draws the table's tiles as one triangle list with one texture. load reads meshes and pictures
 * and notes in m_slotOf which picture each mesh material shows; makeStyle then packs a back
 * style's pictures into an atlas and builds a copy of each mesh for each face. draw picks a copy
 * for each placement through modelFor, bakes its position into the vertices and keeps that batch
 * for the following frames. load has to succeed first, since draw does nothing until then.
 */
#include "pavilion/table/CuMJCardModel3D.h"

#include "foundation/core/CzByteStream.h"
#include "foundation/core/CzString.h"
#include "platform/gfx/GfxMath.h"
#include "toolkit/CuDeviceManager.h"
#include "toolkit/CuResStore.h"

#include <cstdio>
#include <string>

using namespace platform::gfx;

namespace {

// Indexed by the placement's mesh value in modelFor, so the order here must match that enum.
const char* const kMeshPaths[] = {"/cards/MJ_01.X", "/cards/MJ_02.X", "/cards/MJFaceDown.X", "/cards/MJ_04.X"};
// The names the meshes give their textures: the face, then the back's parts.
const char* const kFaceName = "/cards/LN_MJ_0.jpg";
// A stem's index is its back part: the picture lands in atlas slot kFaces + index.
const char* const kBackStems[] = {"LN_MJ_BEIMIAN", "LN_MJ_CEMIAN", "LN_MJ_SHANG", "LN_MJ_XIA"};

NzFoundation::CzString name(const std::string& text) { return NzFoundation::CzString(text.c_str()); }

std::string backPath(const char* stem, int style)
{
    // Style 0 has no suffix: LN_MJ_SHANG.jpg for style 0, LN_MJ_SHANG_2.jpg for style 2.
    return "/cards/" + std::string(stem) + (style ? "_" + std::to_string(style) : std::string()) + ".jpg";
}

// The picture of the file; left empty when it is missing or does not decode.
void readPicture(CuResStore& store, const std::string& path, DecodedImage& out)
{
    out = DecodedImage();
    NzFoundation::CzByteStream bytes;
    // Cleared again on failure, because a width of 0 is what later marks a picture as absent.
    if (!store.m_resFileStore(name(path), bytes) || bytes.size() == 0 || !decodeImage(bytes.data(), bytes.size(), out))
        out = DecodedImage();
}

}

bool CuMJCardModel3D::load(CuResStore& store)
{
    release();
    // These textures serve only to recognise the meshes' materials by pointer below, which relies
    // on the store giving the same texture for the same name.
    const TexturePtr face = store.loadTexture(name(kFaceName));
    std::array<TexturePtr, kBackParts> backs;
    for (int part = 0; part < kBackParts; ++part)
        backs[part] = store.loadTexture(name(backPath(kBackStems[part], 0)));
    for (int m = 0; m < kMeshes; ++m) {
        m_models[m] = store.loadModel(name(kMeshPaths[m]));
        if (!m_models[m].getMesh())
            return false;
        // No face shown yet; modelFor falls back to face 0 for it.
        m_shownCode[m] = 255;
        // Which picture each material shows, by the texture the mesh names for it.
        std::vector<int>& slots = m_slotOf[m];
        const auto& textures = m_models[m].textures();
        slots.assign(std::max<size_t>(1, m_models[m].materials().size()), -1);
        for (size_t i = 0; i < slots.size() && i < textures.size(); ++i) {
            // The null test keeps a texture that failed to load from matching a face or back that
            // failed too.
            if (textures[i] && textures[i] == face)
                slots[i] = kFaceMaterial;
            for (int part = 0; part < kBackParts; ++part)
                if (textures[i] && textures[i] == backs[part])
                    slots[i] = kFaces + part;
        }
    }
    for (int code = 0; code < kFaces; ++code) {
        // Codes 9, 19 and 29 stand for no tile, so their pictures stay empty; from 30 on each code
        // is read.
        if (code < 30 && code % 10 == 9)
            continue;
        char path[32];
        std::snprintf(path, sizeof path, "/cards/LN_MJ_%d.jpg", code);
        readPicture(store, path, m_faces[code]);
    }
    for (int style = 0; style < kStyles; ++style)
        for (int part = 0; part < kBackParts; ++part)
            readPicture(store, backPath(kBackStems[part], style), m_backs[style][part]);
    // Set before setBackStyle, which makes the style's copies only when the models are loaded.
    m_loaded = true;
    setBackStyle(m_style);
    return true;
}

// m_style is kept, so the next load makes the style last chosen. Resetting m_batchStyle forces a
// new batch even if the placements are the same.
void CuMJCardModel3D::release()
{
    for (CuModel3D& model : m_models)
        model.release();
    for (auto& style : m_tiles)
        for (auto& mesh : style)
            for (CuModel3D& tile : mesh)
                tile.release();
    m_faces.fill(DecodedImage());
    for (auto& style : m_backs)
        style.fill(DecodedImage());
    m_styleMade.fill(false);
    m_loaded = false;
    m_batch.clear();
    m_batchPlacements.clear();
    m_batchStyle = -1;
}

void CuMJCardModel3D::makeStyle(uint8_t style)
{
    std::array<const DecodedImage*, CuMJTileAtlas::kSlots> pictures{};
    for (int code = 0; code < kFaces; ++code)
        pictures[code] = m_faces[code].width ? &m_faces[code] : nullptr;
    for (int part = 0; part < kBackParts; ++part)
        pictures[kFaces + part] = m_backs[style][part].width ? &m_backs[style][part] : nullptr;
    const CuMJTileAtlas atlas(pictures);
    const CuD3dDevice& device = m_models[0].device();
    CuDeviceLock lock(device);
    TexturePtr texture;
    // On failure the style stays unmarked, so a later setBackStyle tries again; until then draw
    // finds no loaded copy and draws nothing.
    if (!device || !succeeded(device.get()->createTexture(atlas.width(), atlas.height(), atlas.pixels().data(), texture)))
        return;
    for (int m = 0; m < kMeshes; ++m)
        for (int code = 0; code < kFaces; ++code) {
            // Face 0 is made even without a picture, because draw takes the texture and material
            // from it and modelFor falls back to it.
            if (!pictures[code] && code != 0)
                continue;
            std::vector<int> slots = m_slotOf[m];
            // Only the face material changes from copy to copy: for code 12, slots {-2, kFaces +
            // 1} become {12, kFaces + 1}.
            for (int& slot : slots)
                slot = slot == kFaceMaterial ? code : slot;
            CuModel3D& tile = m_tiles[style][m][code];
            tile.setMesh(device, atlas.remap(*m_models[m].getMesh(), slots));
            tile.addMaterial(m_models[m].materials().empty() ? Material{} : m_models[m].materials().front());
            tile.addTexture(texture, NzFoundation::CzString());
        }
    m_styleMade[style] = true;
}

void CuMJCardModel3D::setBackStyle(uint8_t style)
{
    m_style = style < kStyles ? style : 0;
    if (m_loaded && !m_styleMade[m_style])
        makeStyle(m_style);
}

// The remembered face belongs to the mesh, not to a single tile. If the last face shown on a mesh
// was 12, a following placement of that mesh whose code is out of range or has no picture uses
// copy 12 as well, so the result depends on the order of the placements.
const CuModel3D& CuMJCardModel3D::modelFor(const MjTilePlacement& p)
{
    const int m = static_cast<int>(p.mesh);
    // A tile seen from behind keeps whatever face it had.
    if (p.code < kFaces && m_faces[p.code].width)
        m_shownCode[m] = p.code;
    return m_tiles[m_style][m][m_shownCode[m] < kFaces ? m_shownCode[m] : 0];
}

void CuMJCardModel3D::draw(const std::vector<MjTilePlacement>& placements)
{
    if (!m_loaded)
        return;
    // One texture and one material serve every tile of the style.
    const CuModel3D& first = m_tiles[m_style][0][0];
    if (!first.isLoaded() || first.textures().empty())
        return;
    // The vertices are in table space and hold nothing of the camera, so moving the view needs no
    // new batch.
    if (m_batchStyle != m_style || placements != m_batchPlacements)
        makeBatch(placements);
    drawBatch(first);
}

void CuMJCardModel3D::makeBatch(const std::vector<MjTilePlacement>& placements)
{
    m_batchStyle = m_style;
    m_batchPlacements = placements;
    m_batch.clear();
    for (const MjTilePlacement& p : placements) {
        const CuModel3D& tile = modelFor(p);
        const MeshPtr mesh = tile.getMesh();
        if (!mesh || !tile.isLoaded())
            continue;
        // The turns come before the move, so a tile rotates about its own origin and not about the
        // table's.
        Matrix world = matrixMultiply(matrixRotationX(p.rotationX), matrixRotationY(p.rotationY));
        world = matrixMultiply(world, matrixTranslation(p.x, p.y, p.z));
        const std::vector<MeshVertex>& vertices = mesh->vertices();
        for (const MeshSubset& subset : mesh->subsets()) {
            if (subset.attributeId != 0)
                continue;
            // The indices are written out as separate vertices, as the draw takes a plain triangle
            // list: a subset of 36 indices adds 36 vertices.
            for (uint32_t i = subset.indexStart; i < subset.indexStart + subset.indexCount; ++i) {
                const MeshVertex& v = vertices[mesh->indices()[i]];
                m_batch.push_back({vec3TransformCoord(v.position, world), 0xFFFFFFFF, v.uv});
            }
        }
    }
}

void CuMJCardModel3D::drawBatch(const CuModel3D& first)
{
    const CuD3dDevice& device = first.device();
    CuDeviceLock lock(device);
    IGfxDevice* d = device.get();
    if (!d || m_batch.empty())
        return;
    const Material saved = d->getMaterial();
    // The placements are already in the vertices; a world matrix left by another draw would move
    // the tiles a second time.
    d->setTransform(TransformKind::World, matrixIdentity());
    d->setRenderState(RenderState::SrcBlend, kBlendSrcAlpha);
    d->setRenderState(RenderState::DestBlend, kBlendInvSrcAlpha);
    if (!first.materials().empty())
        d->setMaterial(first.materials().front());
    d->setTexture(0, first.textures().front());
    d->drawPrimitiveUP(PrimitiveType::TriangleList, m_batch.data(), static_cast<uint32_t>(m_batch.size()), false);
    // The texture is unbound and the material put back, so neither carries over into what is drawn
    // next on this device.
    d->setTexture(0, nullptr);
    d->setMaterial(saved);
}

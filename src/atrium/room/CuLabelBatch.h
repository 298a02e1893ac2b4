#pragma once
// The room's name labels drawn together: the flat stand-ins of every label
// packed into one texture (an atlas) and their layers of quads merged into
// one mesh in world space, so all the labels whose depth a few layers show
// draw in one call per colour; so near that they would not, the text meshes
// merged into one mesh in world space, again one call per colour. Which labels are flat is
// decided at each frame as each label's own draw would; the merged meshes
// are made again only when that choice changes, the quads when labels
// change, and the atlas takes in only names it does not hold yet. UI thread
// only.

#include "platform/gfx/GfxMesh.h"
#include "platform/gfx/GfxTexture.h"
#include "platform/gfx/IGfxDevice.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CuLabelShape;
class CuText3D;

class CuLabelBatch {
public:
    // Width of the atlas in texels; it grows downwards up to kMaxHeight, and
    // labels that fit no more are drawn on their own.
    static constexpr uint32_t kWidth = 2048, kMaxHeight = 8192;

    // Takes the labels (visible and loaded ones) as they stand now.
    void rebuild(platform::gfx::IGfxDevice& device, const std::vector<const CuText3D*>& labels);
    // Draws each label given: those held by the atlas together (the meshes,
    // then the flat ones), the rest with their own draw. The device's states
    // come back as they were.
    void draw(platform::gfx::IGfxDevice& device, const std::vector<CuText3D*>& labels);

    // The labels of the last frame drawn from the atlas and as meshes.
    size_t lastFlatCount() const { return m_lastFlat.size(); }
    size_t lastMeshCount() const { return m_lastMeshes.size(); }
    size_t lastMeshFaces() const { return m_merged && !m_lastMeshes.empty() ? m_merged->faceCount() : 0; }
    // Labels the atlas holds, and its size.
    size_t heldCount() const { return m_entries.size(); }
    uint32_t atlasHeight() const { return m_height; }
    // Where a shape's texels lie in the atlas; false for one it does not hold.
    bool placeOf(const CuLabelShape* shape, uint32_t& x, uint32_t& y) const
    {
        const Place* p = placeOf(shape);
        if (p)
            x = p->x, y = p->y;
        return p != nullptr;
    }

private:
    struct Entry {
        const CuText3D* label = nullptr;
        uint32_t group = 0;        // material
        uint32_t firstVertex = 0;  // the stand-in's layers, four each
    };
    struct Flat {
        const CuText3D* label;
        uint32_t layers;
        bool operator==(const Flat&) const = default;
    };
    const Entry* find(const CuText3D* label) const;
    struct Place {
        std::weak_ptr<const CuLabelShape> shape;
        uint32_t x = 0, y = 0;
    };
    const Place* placeOf(const CuLabelShape* shape) const;
    // Copies the shape's texels to the next free place; false when it fits no more.
    bool place(const std::shared_ptr<const CuLabelShape>& shape);
    // Puts runs[g] as subset g into the mesh's indices.
    static void setRuns(platform::gfx::GfxMesh& mesh, const std::vector<std::vector<uint32_t>>& runs);
    void mergeMeshes(const std::vector<const CuText3D*>& meshes);

    std::vector<Entry> m_entries; // sorted by label
    std::vector<platform::gfx::Material> m_groups;
    platform::gfx::TexturePtr m_atlas;
    uint32_t m_height = 0;
    // The atlas's shapes by address, its texels (kWidth wide) and the free
    // end of its last shelf.
    std::map<const CuLabelShape*, Place> m_places;
    std::vector<uint32_t> m_texels;
    uint32_t m_shelfX = 0, m_shelfY = 0, m_shelfHeight = 0;
    platform::gfx::MeshPtr m_mesh;
    // The flat labels of the last frame drawn: the indices change only when they do.
    std::vector<Flat> m_lastFlat;
    // The labels drawn as meshes in the last frame, merged in world space.
    std::vector<const CuText3D*> m_lastMeshes;
    platform::gfx::MeshPtr m_merged;
};

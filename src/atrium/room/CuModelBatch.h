#pragma once
// Placed models merged into one mesh: each model's faces at its own level of
// detail, taken into world space and gathered by material and texture, so a
// set of models draws in a few calls instead of one or more per model. Models
// go into chunks (a table of the room with its chairs, say) that are drawn or
// left out together; the chunks drawn in a frame that lie next to each other
// in the mesh go in one call per material.
//
// The faces are copied when built: a model moved, dressed or given another
// level afterwards shows only once the batch is built again. Drawn with the
// world transform left as the identity. UI thread only.

#include "platform/gfx/GfxMesh.h"
#include "platform/gfx/GfxTexture.h"
#include "platform/gfx/IGfxDevice.h"

#include <cstdint>
#include <vector>

class CuProgModel3D;
class CuViewVolume;

class CuModelBatch {
public:
    // Empties the batch (chunks 0 to chunkCount - 1 may be filled next).
    void clear(uint32_t chunkCount);
    // Adds the model as it stands now: nothing for an unloaded or hidden one.
    void add(const CuProgModel3D& model, uint32_t chunk);
    // Puts the added faces into the mesh drawn next.
    void build();
    // Draws the chunks listed, less those wholly outside the view volume when
    // one is given, one material and texture at a time; the device's world
    // transform, material and texture are left as they were.
    void draw(platform::gfx::IGfxDevice& device, const std::vector<uint32_t>& chunks,
              const CuViewVolume* volume = nullptr);
    void drawAll(platform::gfx::IGfxDevice& device);

    // Which of the chunks listed a draw takes: in ascending order, once each,
    // without those wholly outside the volume (when given) and the empty ones.
    std::vector<uint32_t> chunksToDraw(const std::vector<uint32_t>& chunks, const CuViewVolume* volume) const;
    // The box of a chunk's faces in world space; false for an empty chunk.
    bool chunkBox(uint32_t chunk, platform::gfx::Vec3& lo, platform::gfx::Vec3& hi) const;

    bool empty() const { return m_groups.empty(); }
    // Material and texture pairs: the most draws a chunk takes.
    size_t groupCount() const { return m_groups.size(); }
    // The draw calls and faces of the last draw.
    size_t lastDraws() const { return m_lastDraws; }
    size_t lastFaces() const { return m_lastFaces; }
    const platform::gfx::MeshPtr& mesh() const { return m_mesh; }

private:
    struct Group {
        bool hasMaterial = false;
        platform::gfx::Material material;
        platform::gfx::TexturePtr texture;
        // Faces per chunk, in world space, before build().
        std::vector<std::vector<platform::gfx::MeshVertex>> vertices;
        std::vector<std::vector<uint32_t>> indices;
    };
    size_t groupOf(bool hasMaterial, const platform::gfx::Material& material,
                   const platform::gfx::TexturePtr& texture);
    uint32_t attributeOf(size_t group, uint32_t chunk) const
    {
        return static_cast<uint32_t>(group) * m_chunkCount + chunk;
    }

    struct Range {
        uint32_t start = 0, count = 0; // indices in the mesh
    };
    struct Box {
        bool empty = true;
        platform::gfx::Vec3 lo, hi;
    };

    uint32_t m_chunkCount = 1;
    std::vector<Group> m_groups;
    platform::gfx::MeshPtr m_mesh;
    // By attribute (group and chunk), once built; and each chunk's box.
    std::vector<Range> m_ranges;
    std::vector<Box> m_boxes;
    size_t m_lastDraws = 0, m_lastFaces = 0;
};

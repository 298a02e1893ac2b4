#pragma once
// Placed models merged into one mesh: each model's faces at its own level of
// detail, taken into world space and gathered by material and texture, so a
// set of models draws in a few calls instead of one or more per model. Models
// go into chunks (a block of the room) that are drawn or left out together.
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

class CuModelBatch {
public:
    // Empties the batch (chunks 0 to chunkCount - 1 may be filled next).
    void clear(uint32_t chunkCount);
    // Adds the model as it stands now: nothing for an unloaded or hidden one.
    void add(const CuProgModel3D& model, uint32_t chunk);
    // Puts the added faces into the mesh drawn next.
    void build();
    // Draws the chunks listed (in that order), one material and texture at a
    // time; the device's world transform, material and texture are left as
    // they were.
    void draw(platform::gfx::IGfxDevice& device, const std::vector<uint32_t>& chunks) const;
    void drawAll(platform::gfx::IGfxDevice& device) const;

    bool empty() const { return m_groups.empty(); }
    // Material and texture pairs: the draws per chunk.
    size_t groupCount() const { return m_groups.size(); }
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

    uint32_t m_chunkCount = 1;
    std::vector<Group> m_groups;
    platform::gfx::MeshPtr m_mesh;
};

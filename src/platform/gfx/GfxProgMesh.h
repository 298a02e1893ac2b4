#pragma once
// A mesh whose detail can be lowered: a chain of simplified copies made once
// when the mesh is loaded (meshoptimizer's simplifier, each subset on its
// own so materials keep their faces), from the fewest faces the simplifier
// reaches to the full mesh. Drawing asks for a face count; the copy with the
// most faces not above it is drawn (the coarsest when none is).
//
// Shared by handle like a mesh; the chain never changes after generate().

#include "platform/gfx/GfxMesh.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::gfx {

class GfxProgMesh {
public:
    // The chain of the mesh: the coarsest copy, copies at a quarter, half and
    // three quarters of the way up in faces, and the mesh itself. Null for a
    // mesh without faces (error then says why).
    static std::shared_ptr<GfxProgMesh> generate(const MeshPtr& mesh, std::string* error = nullptr);

    // A chain of ready copies (ascending face counts, at least one).
    static std::shared_ptr<GfxProgMesh> fromLevels(std::vector<MeshPtr> levels);

    uint32_t minFaces() const { return m_levels.front()->faceCount(); }
    uint32_t maxFaces() const { return m_levels.back()->faceCount(); }
    // Clamped to [minFaces, maxFaces].
    void setNumFaces(uint32_t faces);
    uint32_t numFaces() const { return m_faces; }
    // The copy drawn for the current face count.
    const MeshPtr& current() const { return m_levels[m_current]; }
    // The full mesh (bounds and picking use it).
    const MeshPtr& full() const { return m_levels.back(); }
    const std::vector<MeshPtr>& levels() const { return m_levels; }

private:
    std::vector<MeshPtr> m_levels; // ascending face counts
    uint32_t m_faces = 0;
    size_t m_current = 0;
};

using ProgMeshPtr = std::shared_ptr<GfxProgMesh>;

}

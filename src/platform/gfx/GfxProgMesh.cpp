/*
 * Builds a chain of ever finer versions of a mesh and picks one by face count. Generation
 * simplifies the source mesh anew for every level, so errors do not add up from level to level,
 * and ends the chain with the caller's own mesh, shared and not copied. Selection relies on
 * ascending face counts.
 */
#include "platform/gfx/GfxProgMesh.h"

#include <meshoptimizer.h>

#include <algorithm>

namespace platform::gfx {

namespace {

// A copy of the mesh with each subset cut to about its share of targetFaces.
MeshPtr simplified(const GfxMesh& mesh, uint32_t targetFaces, float maxError)
{
    auto out = std::make_shared<GfxMesh>();
    // All vertices are copied, even those no longer used, so the simplified indices stay valid
    // unchanged. The caller must pass a mesh with vertices, as front() is read below.
    out->vertices() = mesh.vertices();
    out->setHasNormals(mesh.hasNormals());
    out->setHasTexCoords(mesh.hasTexCoords());
    const uint32_t total = mesh.faceCount();
    const float* positions = &mesh.vertices().front().position.x;
    std::vector<uint32_t> cut;
    for (const MeshSubset& s : mesh.subsets()) {
        if (s.indexStart + s.indexCount > mesh.indices().size())
            continue;
        const uint32_t* first = mesh.indices().data() + s.indexStart;
        // For 300 of 1200 faces and a target of 400, the share is 100 faces. Widening to size_t
        // keeps the product from overflowing 32 bits.
        const size_t share = total ? size_t(s.indexCount / 3) * targetFaces / total : 0;
        // The simplifier needs room for the full input index count, however few it keeps.
        cut.resize(s.indexCount);
        const size_t kept = s.indexCount == 0 ? 0
            : meshopt_simplify(cut.data(), first, s.indexCount, positions, mesh.vertices().size(),
                               sizeof(MeshVertex), share * 3, maxError);
        MeshSubset part{s.attributeId, static_cast<uint32_t>(out->indices().size()), static_cast<uint32_t>(kept)};
        out->indices().insert(out->indices().end(), cut.begin(), cut.begin() + static_cast<long>(kept));
        out->subsets().push_back(part);
    }
    return out;
}

}

std::shared_ptr<GfxProgMesh> GfxProgMesh::generate(const MeshPtr& mesh, std::string* error)
{
    if (!mesh || mesh->faceCount() == 0 || mesh->vertices().empty()) {
        if (error)
            *error = "no faces";
        return nullptr;
    }
    auto prog = std::make_shared<GfxProgMesh>();
    // As far down as the simplifier goes while the shape stays recognisable.
    MeshPtr coarsest = simplified(*mesh, 0, 0.05f);
    const uint32_t lo = coarsest->faceCount(), hi = mesh->faceCount();
    prog->m_levels.push_back(coarsest);
    for (uint32_t quarter = 1; quarter <= 3; ++quarter) {
        MeshPtr level = simplified(*mesh, lo + (hi - lo) * quarter / 4, 1.0f);
        // Levels that add no faces are dropped, which keeps the counts strictly rising.
        if (level->faceCount() > prog->m_levels.back()->faceCount() && level->faceCount() < hi)
            prog->m_levels.push_back(level);
    }
    if (hi > prog->m_levels.back()->faceCount())
        prog->m_levels.push_back(mesh);
    else
        prog->m_levels.back() = mesh; // nothing came off: draw the mesh itself
    prog->setNumFaces(hi);
    return prog;
}

std::shared_ptr<GfxProgMesh> GfxProgMesh::fromLevels(std::vector<MeshPtr> levels)
{
    if (levels.empty())
        return nullptr;
    auto prog = std::make_shared<GfxProgMesh>();
    prog->m_levels = std::move(levels);
    prog->setNumFaces(prog->maxFaces());
    return prog;
}

// With levels of 100, 350 and 1100 faces, a request for 500 selects the 350 one, yet numFaces()
// reports 500.
void GfxProgMesh::setNumFaces(uint32_t faces)
{
    m_faces = std::clamp(faces, minFaces(), maxFaces());
    m_current = 0;
    for (size_t i = 0; i < m_levels.size(); ++i)
        if (m_levels[i]->faceCount() <= m_faces)
            m_current = i;
}

}

/*
 * Gathers models into one world-space mesh and draws chosen chunks of it with few calls. The calls
 * go in order: clear sets the number of chunks, add copies faces into lists per group and chunk,
 * build joins those lists into the mesh, and draw works from the result. A range per group and
 * chunk tells draw which indices to take. Every draw rewrites the subsets of the mesh, so they
 * describe just the group drawn last.
 */
#include "atrium/room/CuModelBatch.h"

#include "atrium/room/CuProgModel3D.h"
#include "atrium/room/CuViewVolume.h"
#include "platform/gfx/GfxMath.h"

#include <algorithm>
#include <cstring>

using namespace platform::gfx;

void CuModelBatch::clear(uint32_t chunkCount)
{
    // At least one chunk, so that chunk 0 can be filled even when 0 is asked for.
    m_chunkCount = std::max(1u, chunkCount);
    m_groups.clear();
    m_mesh.reset();
    m_ranges.clear();
    m_boxes.assign(m_chunkCount, Box{});
}

// Finds the group with this material and texture or appends a new one. Materials are compared byte
// by byte, so values that are equal but stored differently (0 and -0) merely make a further group.
// Appending may move the groups, so references into m_groups do not outlive a call.
size_t CuModelBatch::groupOf(bool hasMaterial, const Material& material, const TexturePtr& texture)
{
    for (size_t g = 0; g < m_groups.size(); ++g) {
        const Group& group = m_groups[g];
        if (group.hasMaterial == hasMaterial && group.texture == texture
            && (!hasMaterial || std::memcmp(&group.material, &material, sizeof material) == 0))
            return g;
    }
    Group group;
    group.hasMaterial = hasMaterial;
    group.material = material;
    group.texture = texture;
    group.vertices.resize(m_chunkCount);
    group.indices.resize(m_chunkCount);
    m_groups.push_back(std::move(group));
    return m_groups.size() - 1;
}

void CuModelBatch::add(const CuProgModel3D& model, uint32_t chunk)
{
    if (!model.isLoaded() || !model.isVisible() || !model.progMesh() || chunk >= m_chunkCount)
        return;
    // A batch that was never cleared has a chunk count of 1 but no boxes yet.
    if (m_boxes.size() != m_chunkCount)
        m_boxes.resize(m_chunkCount);
    // The chain is shared: pick the copy for this model's own face count, as its draw would.
    model.progMesh()->setNumFaces(model.faceCount());
    const GfxMesh& mesh = *model.progMesh()->current();
    const Matrix& world = model.getWorldMatrix();
    const auto& materials = model.materials();
    const auto& textures = model.textures();
    // As the model's own draw: subset i in material i with texture i (the last
    // texture going on for subsets past the list), subset 0 alone without materials.
    const size_t subsets = std::max<size_t>(1, materials.size());
    for (size_t i = 0; i < subsets; ++i) {
        const bool hasMaterial = i < materials.size();
        const TexturePtr texture = textures.empty() ? nullptr : textures[std::min(i, textures.size() - 1)];
        // The group is looked up before the reference is taken, and anew for each subset, because
        // groupOf may move the groups.
        Group& group = m_groups[groupOf(hasMaterial, hasMaterial ? materials[i] : Material(), texture)];
        auto& vertices = group.vertices[chunk];
        auto& indices = group.indices[chunk];
        for (const MeshSubset& s : mesh.subsets()) {
            if (s.attributeId != i)
                continue;
            // Each vertex the subset uses, once, in the order first used.
            std::vector<uint32_t> placed(mesh.vertices().size(), UINT32_MAX);
            for (uint32_t k = s.indexStart; k < s.indexStart + s.indexCount && k < mesh.indices().size(); ++k) {
                const uint32_t v = mesh.indices()[k];
                if (v >= mesh.vertices().size())
                    continue;
                // The new index counts from the start of the chunk's list in this group, which
                // earlier models may already have filled; build shifts it once more to its place
                // in the whole mesh.
                if (placed[v] == UINT32_MAX) {
                    MeshVertex out = mesh.vertices()[v];
                    out.position = vec3TransformCoord(out.position, world);
                    out.normal = vec3TransformNormal(out.normal, world);
                    placed[v] = static_cast<uint32_t>(vertices.size());
                    vertices.push_back(out);
                    Box& box = m_boxes[chunk];
                    // The first vertex sets both corners; growing from a zeroed box would pull the
                    // origin into it.
                    if (box.empty) {
                        box = {false, out.position, out.position};
                    } else {
                        box.lo = {std::min(box.lo.x, out.position.x), std::min(box.lo.y, out.position.y),
                                  std::min(box.lo.z, out.position.z)};
                        box.hi = {std::max(box.hi.x, out.position.x), std::max(box.hi.y, out.position.y),
                                  std::max(box.hi.z, out.position.z)};
                    }
                }
                indices.push_back(placed[v]);
            }
        }
    }
}

// Indices are moved on by the vertices already in the mesh: after 10 vertices, index 3 of the next
// chunk becomes 13. Ranges are stored at group * chunk count + chunk, so with 5 chunks, group 2
// and chunk 3 land at 13.
void CuModelBatch::build()
{
    auto mesh = std::make_shared<GfxMesh>();
    // Group by group, each group's chunks in ascending order: chunks next to
    // each other in a frame lie next to each other in the indices.
    m_ranges.assign(m_groups.size() * m_chunkCount, Range{});
    for (size_t g = 0; g < m_groups.size(); ++g) {
        Group& group = m_groups[g];
        for (uint32_t c = 0; c < m_chunkCount; ++c) {
            const auto base = static_cast<uint32_t>(mesh->vertices().size());
            const auto start = static_cast<uint32_t>(mesh->indices().size());
            mesh->vertices().insert(mesh->vertices().end(), group.vertices[c].begin(), group.vertices[c].end());
            for (uint32_t i : group.indices[c])
                mesh->indices().push_back(base + i);
            m_ranges[attributeOf(g, c)] = {start, static_cast<uint32_t>(group.indices[c].size())};
            // The lists are emptied and their memory given back once copied. A second build
            // therefore holds only what was added since the first, so changing a batch means
            // clearing it and adding every model again.
            group.vertices[c].clear();
            group.vertices[c].shrink_to_fit();
            group.indices[c].clear();
            group.indices[c].shrink_to_fit();
        }
    }
    m_mesh = std::move(mesh);
}

// The boxes are filled by add, so this answers before build too. On false, lo and hi are left
// untouched.
bool CuModelBatch::chunkBox(uint32_t chunk, Vec3& lo, Vec3& hi) const
{
    if (chunk >= m_boxes.size() || m_boxes[chunk].empty)
        return false;
    lo = m_boxes[chunk].lo;
    hi = m_boxes[chunk].hi;
    return true;
}

// Ascending order is what lets draw join neighbours: {4, 1, 4, 2} becomes {1, 2, 4}, and chunks 1
// and 2 can go in one run.
std::vector<uint32_t> CuModelBatch::chunksToDraw(const std::vector<uint32_t>& chunks, const CuViewVolume* volume) const
{
    std::vector<uint32_t> out;
    for (uint32_t c : chunks) {
        Vec3 lo, hi;
        if (chunkBox(c, lo, hi) && !(volume && volume->outside(lo, hi)))
            out.push_back(c);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

void CuModelBatch::draw(IGfxDevice& device, const std::vector<uint32_t>& chunks, const CuViewVolume* volume)
{
    // Reset before the early returns, so a draw that has nothing to do reports 0.
    m_lastDraws = m_lastFaces = 0;
    if (!m_mesh || m_ranges.empty())
        return;
    const std::vector<uint32_t> drawn = chunksToDraw(chunks, volume);
    if (drawn.empty())
        return;
    const Matrix world = device.getTransform(TransformKind::World);
    const Material material = device.getMaterial();
    // The vertices are in world space already; the transform left by an earlier draw would move
    // them a second time.
    device.setTransform(TransformKind::World, matrixIdentity());
    for (size_t g = 0; g < m_groups.size(); ++g) {
        // The group's runs of indices this frame, as its only subsets.
        auto& runs = m_mesh->subsets();
        runs.clear();
        for (uint32_t c : drawn) {
            const Range& r = m_ranges[attributeOf(g, c)];
            if (r.count == 0)
                continue;
            // Joins a range that starts where the last run ends: {start 30, count 60} and {start
            // 90, count 30} become one run of 90 indices from 30. A chunk with no faces in this
            // group takes no indices, so its neighbours on both sides still join.
            if (!runs.empty() && runs.back().indexStart + runs.back().indexCount == r.start)
                runs.back().indexCount += r.count;
            else
                runs.push_back({static_cast<uint32_t>(g), r.start, r.count});
        }
        if (runs.empty())
            continue;
        for (const MeshSubset& s : runs)
            m_lastFaces += s.indexCount / 3;
        // Counts one draw per run, not per group.
        m_lastDraws += runs.size();
        if (m_groups[g].hasMaterial)
            device.setMaterial(m_groups[g].material);
        device.setTexture(0, m_groups[g].texture);
        device.drawSubset(*m_mesh, static_cast<uint32_t>(g));
    }
    device.setTexture(0, nullptr);
    device.setMaterial(material);
    device.setTransform(TransformKind::World, world);
}

// No view volume is passed, so only empty chunks are left out.
void CuModelBatch::drawAll(IGfxDevice& device)
{
    std::vector<uint32_t> chunks(m_chunkCount);
    for (uint32_t c = 0; c < m_chunkCount; ++c)
        chunks[c] = c;
    draw(device, chunks);
}

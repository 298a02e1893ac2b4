/*
 * Draws many labels in few calls by sharing one texture and one mesh per way of drawing. rebuild()
 * packs the label shapes into the atlas, copies their quads in world space into m_mesh and records
 * an entry per label; draw() then sorts the held labels into flat ones and text meshes and
 * rewrites the indices only when that choice differs from the last frame. Entries hold plain label
 * pointers and positions already transformed, so rebuild() must run again before draw() when
 * labels move, change material or are destroyed. Labels without an entry draw themselves.
 */
#include "atrium/room/CuLabelBatch.h"

#include "atrium/room/CuLabelShape.h"
#include "atrium/room/CuText3D.h"
#include "platform/gfx/GfxMath.h"

#include <algorithm>
#include <cstring>
#include <set>

using namespace platform::gfx;

namespace {

// Transparent white: what every label texture holds outside the text, so
// sampling over an entry's edge reads what its own texture would.
constexpr uint32_t kClear = 0x00FFFFFF;

}

const CuLabelBatch::Entry* CuLabelBatch::find(const CuText3D* label) const
{
    // Relies on the sort by address at the end of rebuild().
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), label,
                               [](const Entry& e, const CuText3D* l) { return e.label < l; });
    return it != m_entries.end() && it->label == label ? &*it : nullptr;
}

const CuLabelBatch::Place* CuLabelBatch::placeOf(const CuLabelShape* shape) const
{
    auto it = m_places.find(shape);
    // A shape gone may have left its address to a new one.
    return it != m_places.end() && it->second.shape.lock().get() == shape ? &it->second : nullptr;
}

bool CuLabelBatch::place(const std::shared_ptr<const CuLabelShape>& shape)
{
    const uint32_t w = shape->pixelWidth + 1, h = shape->pixelHeight + 1; // a texel of gutter
    if (w > kWidth)
        return false;
    // Worked out on copies, so a shape that does not fit leaves the shelves unchanged. With
    // m_shelfX at 1900, a shape 300 wide needs 301 texels and would end at 2201, past 2048, so it
    // opens a new shelf below.
    uint32_t x = m_shelfX, y = m_shelfY, shelf = m_shelfHeight;
    if (x + w > kWidth) {
        x = 0;
        y += shelf;
        shelf = 0;
    }
    if (y + h > kMaxHeight)
        return false;
    m_places[shape.get()] = {shape, x, y};
    m_shelfX = x + w;
    m_shelfY = y;
    // The last shelf may still grow downwards for a taller shape, since nothing lies below it yet.
    m_shelfHeight = std::max(shelf, h);
    const uint32_t used = y + m_shelfHeight;
    // The width is fixed, so growing only appends clear rows and the texels already placed keep
    // their position.
    if (m_texels.size() < size_t(kWidth) * used)
        m_texels.resize(size_t(kWidth) * used, kClear);
    for (uint32_t row = 0; row < shape->pixelHeight; ++row)
        std::memcpy(&m_texels[size_t(y + row) * kWidth + x], &shape->pixels[size_t(row) * shape->pixelWidth],
                    shape->pixelWidth * sizeof(uint32_t));
    return true;
}

void CuLabelBatch::rebuild(IGfxDevice& device, const std::vector<const CuText3D*>& labels)
{
    // Dropped first, so that an early return below leaves no mesh and draw() falls back to each
    // label's own draw. The places, texels and texture are kept for reuse.
    m_entries.clear();
    m_groups.clear();
    m_lastFlat.clear();
    m_lastMeshes.clear();
    m_mesh.reset();
    m_merged.reset();
    std::vector<const CuText3D*> shown;
    for (const CuText3D* label : labels) {
        const CuLabelShape* shape = label->shape().get();
        if (label->isVisible() && label->isLoaded() && shape && shape->quad && !shape->pixels.empty()
            && !label->materials().empty())
            shown.push_back(label);
    }
    // Shapes keep their places while labels come and go: only new texts are
    // added, on shelves after the last. When the atlas is full, or would grow
    // while shapes no label shows any more take room, it is packed again with
    // the shapes shown now; those that fit no more are drawn on their own.
    bool added = false;
    auto addNew = [&] {
        // The loop goes on after a failure because a smaller shape may still fit. Labels that
        // share a shape take one place, as the second finds it already there.
        bool all = true;
        for (const CuText3D* label : shown)
            if (!placeOf(label->shape().get())) {
                // Called on its own line so that the || and && below cannot skip the placing.
                const bool placed = place(label->shape());
                added = added || placed;
                all = all && placed;
            }
        return all;
    };
    std::set<const CuLabelShape*> shownShapes;
    for (const CuText3D* label : shown)
        shownShapes.insert(label->shape().get());
    // Counts shapes no label shows now, and places whose shape is gone though its address may be
    // in use again. Without either, packing again would free nothing.
    const bool unused = std::any_of(m_places.begin(), m_places.end(), [&](const auto& p) {
        return !shownShapes.count(p.first) || placeOf(p.first) == nullptr;
    });
    const size_t before = m_texels.size();
    const bool fitted = addNew();
    bool repacked = false;
    // A before of 0 is the first fill, where growth is expected and no reason to pack again.
    if ((!fitted || (before != 0 && m_texels.size() > before)) && unused) {
        m_places.clear();
        m_texels.clear();
        m_shelfX = m_shelfY = m_shelfHeight = 0;
        // What still does not fit gets no place, so it is passed over below and gets no entry.
        addNew();
        repacked = true;
    }
    const auto height = static_cast<uint32_t>(m_texels.size() / kWidth);
    if (height == 0)
        return;
    // A new height needs a new texture. At the same height, texels that were only added are
    // uploaded into the old one, and with nothing added it is left alone.
    if (!m_atlas || repacked || height != m_height) {
        m_atlas.reset();
        m_height = height;
        if (!succeeded(device.createTexture(kWidth, m_height, m_texels.data(), m_atlas)))
            m_atlas.reset();
    } else if (added) {
        device.updateTexture(*m_atlas, m_texels.data());
    }
    if (!m_atlas)
        return;

    auto mesh = std::make_shared<GfxMesh>();
    for (const CuText3D* label : shown) {
        const CuLabelShape& shape = *label->shape();
        const Place* at = placeOf(&shape);
        if (!at)
            continue;
        const Material& material = label->materials().front();
        // Materials are compared byte by byte, so the slightest difference makes a group, and a
        // draw call, of its own.
        auto same = [&](const Material& m) { return std::memcmp(&m, &material, sizeof m) == 0; };
        auto group = std::find_if(m_groups.begin(), m_groups.end(), same);
        if (group == m_groups.end())
            group = m_groups.insert(m_groups.end(), material);
        // The vertex count is taken before this label's vertices are added, which makes it the
        // index of its first one.
        Entry entry{label, static_cast<uint32_t>(group - m_groups.begin()),
                    static_cast<uint32_t>(mesh->vertices().size())};
        const Matrix& world = label->getWorldMatrix();
        for (MeshVertex v : shape.quad->vertices()) {
            v.position = vec3TransformCoord(v.position, world);
            v.normal = vec3TransformNormal(v.normal, world);
            // Maps the shape's own 0 to 1 range onto its rectangle in the atlas: at x = 301 and
            // width 300, u = 0.5 becomes (301 + 150) / 2048, about 0.22. The height must be final
            // by now, as v is divided by it.
            v.uv = {(float(at->x) + v.uv.x * float(shape.pixelWidth)) / float(kWidth),
                    (float(at->y) + v.uv.y * float(shape.pixelHeight)) / float(m_height)};
            mesh->vertices().push_back(v);
        }
        m_entries.push_back(entry);
    }
    std::sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) { return a.label < b.label; });
    // The mesh has vertices but no indices yet. As m_lastFlat was emptied above, the first draw()
    // with flat labels writes them.
    m_mesh = std::move(mesh);
}

void CuLabelBatch::mergeMeshes(const std::vector<const CuText3D*>& meshes)
{
    // The texts of each colour in one run of indices: subset = colour.
    auto merged = std::make_shared<GfxMesh>();
    std::vector<std::vector<uint32_t>> runs(m_groups.size());
    for (const CuText3D* label : meshes) {
        const MeshPtr shared = label->getMesh();
        if (!shared)
            continue;
        const GfxMesh& mesh = *shared;
        const Matrix& world = label->getWorldMatrix();
        // Each text's indices count from its own first vertex, so they are shifted by the vertices
        // merged before it.
        const auto base = static_cast<uint32_t>(merged->vertices().size());
        for (MeshVertex v : mesh.vertices()) {
            v.position = vec3TransformCoord(v.position, world);
            v.normal = vec3TransformNormal(v.normal, world);
            merged->vertices().push_back(v);
        }
        // find() cannot give null here, because draw() passes on only labels it has already found.
        auto& run = runs[find(label)->group];
        for (const MeshSubset& s : mesh.subsets())
            if (s.attributeId == 0)
                for (uint32_t k = s.indexStart; k < s.indexStart + s.indexCount; ++k)
                    run.push_back(base + mesh.indices()[k]);
    }
    setRuns(*merged, runs);
    m_merged = std::move(merged);
}

void CuLabelBatch::setRuns(GfxMesh& mesh, const std::vector<std::vector<uint32_t>>& runs)
{
    mesh.indices().clear();
    mesh.subsets().clear();
    // A group with no indices still gets its subset, so that subset g stays group g. Runs of 6, 0
    // and 12 indices start at 0, 6 and 6.
    for (size_t g = 0; g < runs.size(); ++g) {
        mesh.subsets().push_back({static_cast<uint32_t>(g), static_cast<uint32_t>(mesh.indices().size()),
                                  static_cast<uint32_t>(runs[g].size())});
        mesh.indices().insert(mesh.indices().end(), runs[g].begin(), runs[g].end());
    }
    mesh.touch();
}

void CuLabelBatch::draw(IGfxDevice& device, const std::vector<CuText3D*>& labels)
{
    std::vector<Flat> flat;
    std::vector<const CuText3D*> meshes;
    for (CuText3D* label : labels) {
        if (!label->isVisible() || !label->isLoaded())
            continue;
        // Also catches a label added since the last rebuild(); it draws at once, ahead of the
        // merged ones.
        if (!m_mesh || !find(label)) {
            label->draw();
            continue;
        }
        const uint32_t layers = label->flatLayers(device);
        if (layers != 0)
            flat.push_back({label, layers});
        else
            meshes.push_back(label);
        label->markDrawn(layers);
    }
    if (flat.empty() && meshes.empty()) {
        // Emptied so that the counts read 0 and the next labels drawn write their indices again.
        m_lastFlat.clear();
        m_lastMeshes.clear();
        return;
    }
    // Labels, layer counts and order all take part in the comparison. Only indices are rewritten;
    // the vertices stay as rebuild() left them.
    if (flat != m_lastFlat) {
        std::vector<std::vector<uint32_t>> runs(m_groups.size());
        for (const Flat& f : flat) {
            const Entry& e = *find(f.label);
            // The shape's own layers for that count, at the entry's vertices.
            const GfxMesh& quad = *f.label->shape()->quad;
            for (const MeshSubset& s : quad.subsets())
                if (s.attributeId == CuLabelShape::subsetOf(f.layers))
                    for (uint32_t k = s.indexStart; k < s.indexStart + s.indexCount; ++k)
                        runs[e.group].push_back(e.firstVertex + quad.indices()[k]);
        }
        setRuns(*m_mesh, runs);
        m_lastFlat = std::move(flat);
    }
    if (meshes != m_lastMeshes) {
        mergeMeshes(meshes);
        m_lastMeshes = std::move(meshes);
    }
    // The states of a label's own draw (CuText3D), set once for all.
    std::unique_ptr<IGfxStateBlock> saved;
    // Captured before the first change below, so that applying it at the end undoes them all.
    device.createStateBlock(StateBlockType::All, saved);
    // Both merged meshes are already in world space.
    device.setTransform(TransformKind::World, matrixIdentity());
    // By now the two lists describe this frame, whether they were just replaced or found equal.
    if (!m_lastMeshes.empty()) {
        device.setRenderState(RenderState::CullMode, CuText3D::kMeshCull);
        device.setTexture(0, nullptr);
        for (size_t g = 0; g < m_groups.size(); ++g) {
            device.setMaterial(m_groups[g]);
            device.drawSubset(*m_merged, static_cast<uint32_t>(g));
        }
    }
    if (!m_lastFlat.empty()) {
        device.setRenderState(RenderState::CullMode, kCullNone);
        CuText3D::setFlatStates(device);
        device.setTexture(0, m_atlas);
        for (size_t g = 0; g < m_groups.size(); ++g) {
            device.setMaterial(m_groups[g]);
            device.drawSubset(*m_mesh, static_cast<uint32_t>(g));
        }
    }
    // Unbinds the atlas even when no state block was made to restore the rest.
    device.setTexture(0, nullptr);
    if (saved)
        saved->apply();
}

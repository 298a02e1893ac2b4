/*
 * Turns a label's text into what it is drawn from and shares the result between labels. On a miss,
 * get makes the extruded mesh, drops its back, samples the front triangles into a coverage texture
 * and stacks quads carrying that texture through the depth. The cache holds weak pointers, so a
 * shape lives only as long as some caller keeps the pointer it was given. layersFor and subsetOf
 * then turn a depth in pixels into the subset of the quad mesh to draw.
 */
#include "atrium/room/CuLabelShape.h"

#include "atrium/room/CuText3D.h"
#include "foundation/core/Utf8.h"
#include "platform/ui/GfxTextMesh.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <tuple>

using namespace platform::gfx;

namespace {

// Squared, this must not exceed 16: coverage keeps one bit per sample of a texel in a uint16_t.
constexpr int kSamples = 4; // per texel side

// Neither pointer keeps its object alive. The key holds just the device's address, which a later
// device could be given again, so get also compares the locked device with the caller's before it
// takes a hit.
struct CacheEntry {
    std::weak_ptr<IGfxDevice> device;
    std::weak_ptr<const CuLabelShape> shape;
};
using CacheKey = std::tuple<const IGfxDevice*, std::u16string, uint32_t, bool, std::u16string, float, float>;

std::map<CacheKey, CacheEntry>& cache()
{
    static std::map<CacheKey, CacheEntry> entries;
    return entries;
}

// The layers of the box from its front face to its back, textured with the
// coverage: behind the front they stand for the letters' depth where it
// peeks out, lit as the tops of the letters' sides, which the camera looking
// down on the labels sees.
MeshPtr makeQuad(float x0, float y0, float x1, float y1, float depth)
{
    auto quad = std::make_shared<GfxMesh>();
    // The quad at a share of the depth: made once for the sets that share it
    // (the division rounds equal shares alike).
    std::vector<float> made;
    // Returns the index of the first of a layer's four vertices. Every new share appends exactly
    // four, so its place in made times 4 is that index.
    auto layerAt = [&](float share) {
        const auto found = std::find(made.begin(), made.end(), share);
        if (found != made.end())
            return static_cast<uint32_t>(4 * (found - made.begin()));
        made.push_back(share);
        const float z = depth * share;
        const Vec3 normal = share == 0 ? Vec3{0, 0, -1.0f} : Vec3{0, 1.0f, 0};
        const auto v = static_cast<uint32_t>(quad->vertices().size());
        quad->vertices().push_back({{x0, y0, z}, normal, {0, 1}});
        quad->vertices().push_back({{x1, y0, z}, normal, {1, 1}});
        quad->vertices().push_back({{x1, y1, z}, normal, {1, 0}});
        quad->vertices().push_back({{x0, y1, z}, normal, {0, 0}});
        return v;
    };
    // One subset per layer count, each listing its own quads from front to back. Count 3 takes the
    // shares 0, 0.5 and 1; count 5 takes 0, 0.25, 0.5, 0.75 and 1 and adds vertices only for 0.25
    // and 0.75, since the others are already made.
    for (uint32_t count = 2; count <= CuLabelShape::kLayers; ++count) {
        const auto start = static_cast<uint32_t>(quad->indices().size());
        for (uint32_t layer = 0; layer < count; ++layer) {
            const uint32_t v = layerAt(float(layer) / float(count - 1));
            if (layer == 0)
                quad->indices().insert(quad->indices().end(), {v, v + 1, v + 2, v, v + 2, v + 3});
            else
                quad->indices().insert(quad->indices().end(), {v, v + 2, v + 1, v, v + 3, v + 2});
        }
        quad->subsets().push_back({CuLabelShape::subsetOf(count), start,
                                   static_cast<uint32_t>(quad->indices().size()) - start});
    }
    return quad;
}

// Leaves out the back of the text mesh (see the header).
void dropBack(GfxMesh& mesh)
{
    const auto& v = mesh.vertices();
    std::vector<uint32_t> kept;
    kept.reserve(mesh.indices().size());
    for (size_t t = 0; t + 2 < mesh.indices().size(); t += 3) {
        const uint32_t* tri = &mesh.indices()[t];
        // Only triangles with all three normals towards +z go; the sides, whose normals are not
        // all that way, stay.
        if (v[tri[0]].normal.z > 0 && v[tri[1]].normal.z > 0 && v[tri[2]].normal.z > 0)
            continue;
        kept.insert(kept.end(), tri, tri + 3);
    }
    // Dropping triangles leaves vertices nothing uses, so the rest are renumbered in the order
    // first used: kept indices 5, 7, 5 become 0, 1, 0. UINT32_MAX marks a vertex not placed yet.
    std::vector<uint32_t> placed(v.size(), UINT32_MAX);
    std::vector<MeshVertex> used;
    for (uint32_t& i : kept) {
        if (placed[i] == UINT32_MAX) {
            placed[i] = static_cast<uint32_t>(used.size());
            used.push_back(v[i]);
        }
        i = placed[i];
    }
    mesh.vertices() = std::move(used);
    mesh.indices() = std::move(kept);
    // The old subset ranges counted indices that are gone, so a single subset 0 over all that is
    // left replaces them.
    mesh.subsets().assign(1, {0, 0, static_cast<uint32_t>(mesh.indices().size())});
    mesh.touch();
}

}

uint32_t CuLabelShape::layersFor(float depthPixels)
{
    for (uint32_t count = 2; count <= kLayers; ++count)
        if (depthPixels <= kLayerPixels * float(count - 1))
            return count;
    return 0;
}

// Four layers give subset 2, and anything above kLayers gives the last subset. The 0 that
// layersFor returns for "too deep" also maps to subset 0, so a caller has to test for it first.
uint32_t CuLabelShape::subsetOf(uint32_t layers) { return layers < 2 ? 0 : std::min(layers, kLayers) - 2; }

std::vector<uint32_t> CuLabelShape::coverage(const GfxMesh& mesh, float minX, float maxY, uint32_t width,
                                             uint32_t height)
{
    std::vector<uint16_t> hits(size_t(width) * height, 0); // one bit per sample
    const auto& v = mesh.vertices();
    const auto& idx = mesh.indices();
    // The distance between samples: 1 / 160 of a unit, at 40 texels per unit and 4 samples per
    // texel side.
    const float step = 1.0f / (kTexelsPerUnit * kSamples);
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        if (idx[t] >= v.size() || idx[t + 1] >= v.size() || idx[t + 2] >= v.size())
            continue;
        const MeshVertex& a = v[idx[t]];
        const MeshVertex& b = v[idx[t + 1]];
        const MeshVertex& c = v[idx[t + 2]];
        // The comparison with 0 is exact, so this relies on the front face lying at precisely z =
        // 0. Facing is read from the first corner alone.
        if (a.position.z != 0 || b.position.z != 0 || c.position.z != 0 || a.normal.z >= 0)
            continue;
        const float area = (b.position.x - a.position.x) * (c.position.y - a.position.y)
            - (b.position.y - a.position.y) * (c.position.x - a.position.x);
        // A triangle without area has no inside, yet samples on its line would pass the edge tests
        // below.
        if (area == 0)
            continue;
        // Makes the edge values positive inside the triangle whichever way it winds.
        const float sign = area > 0 ? 1.0f : -1.0f;
        auto edge = [&](const Vec3& p, const Vec3& q, float x, float y) {
            return sign * ((q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x));
        };
        // The samples in the triangle's box: column i at minX + (i + 0.5) * step,
        // row j (downwards) at maxY - (j + 0.5) * step.
        const float lox = std::min({a.position.x, b.position.x, c.position.x});
        const float hix = std::max({a.position.x, b.position.x, c.position.x});
        const float loy = std::min({a.position.y, b.position.y, c.position.y});
        const float hiy = std::max({a.position.y, b.position.y, c.position.y});
        const int cols = static_cast<int>(width) * kSamples, rows = static_cast<int>(height) * kSamples;
        // The box is rounded outwards and cut to the grid, so it may take in a few samples too
        // many; the edge tests decide. The cut also keeps the indices into hits in range when the
        // mesh reaches past the area asked for.
        const int i0 = std::max(0, static_cast<int>(std::floor((lox - minX) / step - 0.5f)));
        const int i1 = std::min(cols - 1, static_cast<int>(std::ceil((hix - minX) / step - 0.5f)));
        const int j0 = std::max(0, static_cast<int>(std::floor((maxY - hiy) / step - 0.5f)));
        const int j1 = std::min(rows - 1, static_cast<int>(std::ceil((maxY - loy) / step - 0.5f)));
        for (int j = j0; j <= j1; ++j) {
            const float y = maxY - (float(j) + 0.5f) * step;
            for (int i = i0; i <= i1; ++i) {
                const float x = minX + (float(i) + 0.5f) * step;
                // A sample exactly on an edge counts as inside. Two triangles sharing that edge
                // both claim it, but they set the same bit, so it is counted once and no seam
                // shows.
                if (edge(a.position, b.position, x, y) < 0 || edge(b.position, c.position, x, y) < 0
                    || edge(c.position, a.position, x, y) < 0)
                    continue;
                // Sample row 5, column 6 falls in texel row 1, column 1, as bit 1 * 4 + 2 = 6.
                hits[size_t(j / kSamples) * width + size_t(i / kSamples)] |=
                    uint16_t(1u << ((j % kSamples) * kSamples + i % kSamples));
            }
        }
    }
    std::vector<uint32_t> argb(hits.size());
    for (size_t k = 0; k < hits.size(); ++k) {
        // The bits set, scaled to 0 to 255 and rounded down: 8 of 16 samples give 127, all 16 give
        // 255.
        const uint32_t alpha = uint32_t(std::popcount(hits[k])) * 255 / (kSamples * kSamples);
        // The colour stays white even where alpha is 0, so blending neighbouring texels changes
        // nothing but the alpha.
        argb[k] = alpha << 24 | 0xFFFFFF;
    }
    return argb;
}

std::shared_ptr<const CuLabelShape> CuLabelShape::get(const DevicePtr& device, const CuLabelFont& font,
                                                      const std::u16string& text, float deviation, float extrusion)
{
    auto& entries = cache();
    const CacheKey key{device.get(), font.faceName, font.weight, font.italic, text, deviation, extrusion};
    auto found = entries.find(key);
    if (found != entries.end()) {
        auto shape = found->second.shape.lock();
        if (shape && found->second.device.lock() == device)
            return shape;
    }
    // Shapes no label shows any more go.
    std::erase_if(entries, [](const auto& e) { return e.second.shape.expired(); });

    const TextMeshFont face{NzFoundation::utf16ToUtf8(font.faceName), font.weight, font.italic};
    auto shape = std::make_shared<CuLabelShape>();
    shape->mesh = createTextMesh(face, text, deviation, extrusion);
    Vec3 lo, hi;
    // Returns before anything is stored, so a text without outlines is tried afresh on each call.
    if (!shape->mesh || !shape->mesh->boundingBox(lo, hi))
        return nullptr;
    // The box was measured before this, so it is still that of the whole text, back included.
    dropBack(*shape->mesh);
    shape->boxLo = lo;
    shape->boxHi = hi;
    // One empty texel around the letters. A text 1.52 units wide takes ceil(60.8) + 2 = 63 texels,
    // the first of them left of the letters.
    const float pad = 1.0f / kTexelsPerUnit;
    const float minX = lo.x - pad, maxY = hi.y + pad;
    const auto width = static_cast<uint32_t>(std::ceil((hi.x - lo.x) * kTexelsPerUnit)) + 2;
    const auto height = static_cast<uint32_t>(std::ceil((hi.y - lo.y) * kTexelsPerUnit)) + 2;
    std::vector<uint32_t> pixels = coverage(*shape->mesh, minX, maxY, width, height);
    // Without a device or a texture the shape is still cached and returned, with its mesh alone:
    // quad and texture null, height 0, pixels empty.
    if (device && succeeded(device->createTexture(width, height, pixels.data(), shape->texture))) {
        shape->height = float(height) / kTexelsPerUnit;
        shape->pixels = std::move(pixels);
        shape->pixelWidth = width;
        shape->pixelHeight = height;
        shape->quad = makeQuad(minX, maxY - shape->height, minX + float(width) / kTexelsPerUnit, maxY, extrusion);
        // The quads reach past the letters by the empty margin, so the box grows to hold both.
        shape->boxLo = {std::min(lo.x, minX), std::min(lo.y, maxY - shape->height), std::min(lo.z, 0.0f)};
        shape->boxHi = {std::max(hi.x, minX + float(width) / kTexelsPerUnit), std::max(hi.y, maxY),
                        std::max(hi.z, extrusion)};
    }
    entries[key] = {device, shape};
    return shape;
}

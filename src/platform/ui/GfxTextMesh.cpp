/*
 * Builds a solid 3D mesh from a string by extruding the glyph outlines of a font. For each
 * character, FreeType's outline is flattened into closed polylines, GLU fills them with triangles,
 * and extrude() adds front, back and side walls to one shared mesh while a pen moves right by each
 * advance. Once the whole text is in, meshoptimizer welds equal vertices and reorders the indices.
 * Coordinates are in font heights, so 1.0 is one em. The FreeType library and the opened faces are
 * shared by all calls, which is why the work runs under one lock.
 */
#include "platform/ui/GfxTextMesh.h"

#include "platform/ui/GfxFont.h"

#include <GL/glu.h>
#include <ft2build.h>
#include <meshoptimizer.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace platform::gfx {

namespace {

// Outline units per font height: glyphs are loaded at this size, in 26.6 units.
constexpr int kUnitsPerEm = 1024;

using Contour = std::vector<Vec2>;

// Flattens a glyph outline into closed polylines (units: one font height).
struct OutlineWalk {
    std::vector<Contour> contours;
    // End point of the last segment. FreeType passes a curve's control and end points but not its
    // start, so the curves begin from here.
    Vec2 pen;
    // Position of the glyph's origin within the text, added to each outline point.
    Vec2 offset;
    // Flattening tolerance in font heights; a smaller value gives more segments per curve.
    float deviation = 0.01f;

    Vec2 at(const FT_Vector* v) const
    {
        // 64 * 1024 outline units make one font height, so a coordinate of 32768 becomes 0.5.
        return {offset.x + float(v->x) / (64.0f * kUnitsPerEm), offset.y + float(v->y) / (64.0f * kUnitsPerEm)};
    }
    // Segments for a curve whose control polygon spans about length.
    int steps(float length) const
    {
        // The count grows with the square root of length over deviation. Length 0.3 at deviation
        // 0.01 gives sqrt(3.75) * 2 = 3.87, rounded up to 4; the limits below keep it from 1 to
        // 32.
        const int n = static_cast<int>(std::ceil(std::sqrt(length / (8.0f * deviation)) * 2.0f));
        return n < 1 ? 1 : n > 32 ? 32 : n;
    }
    static float dist(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }
    void lineTo(Vec2 p)
    {
        // Near-duplicate points are dropped so that they leave no tiny edges, but pen still moves
        // to p, so the next curve starts at the true end point.
        if (!contours.empty() && dist(contours.back().back(), p) > 1e-6f)
            contours.back().push_back(p);
        pen = p;
    }

    static int moveTo(const FT_Vector* to, void* user)
    {
        auto* w = static_cast<OutlineWalk*>(user);
        w->pen = w->at(to);
        w->contours.push_back({w->pen});
        // Zero tells FreeType to go on; another value would stop the decomposition. The other
        // callbacks follow the same rule.
        return 0;
    }
    static int line(const FT_Vector* to, void* user)
    {
        auto* w = static_cast<OutlineWalk*>(user);
        w->lineTo(w->at(to));
        return 0;
    }
    static int conic(const FT_Vector* control, const FT_Vector* to, void* user)
    {
        auto* w = static_cast<OutlineWalk*>(user);
        const Vec2 p0 = w->pen, c = w->at(control), p1 = w->at(to);
        const int n = w->steps(dist(p0, c) + dist(c, p1));
        // Starts at 1 because p0 is already in the contour; at i = n, t is 1 and the point lands
        // on p1.
        for (int i = 1; i <= n; ++i) {
            const float t = float(i) / float(n), u = 1 - t;
            w->lineTo({u * u * p0.x + 2 * u * t * c.x + t * t * p1.x, u * u * p0.y + 2 * u * t * c.y + t * t * p1.y});
        }
        return 0;
    }
    static int cubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
    {
        auto* w = static_cast<OutlineWalk*>(user);
        const Vec2 p0 = w->pen, a = w->at(c1), b = w->at(c2), p1 = w->at(to);
        const int n = w->steps(dist(p0, a) + dist(a, b) + dist(b, p1));
        for (int i = 1; i <= n; ++i) {
            const float t = float(i) / float(n), u = 1 - t;
            // Weights of a cubic Bezier curve, which add up to 1 for every t.
            const float k0 = u * u * u, k1 = 3 * u * u * t, k2 = 3 * u * t * t, k3 = t * t * t;
            w->lineTo({k0 * p0.x + k1 * a.x + k2 * b.x + k3 * p1.x, k0 * p0.y + k1 * a.y + k2 * b.y + k3 * p1.y});
        }
        return 0;
    }
};

// Collects the tessellator's triangles (edge flags force plain triangles).
struct TessOutput {
    std::vector<Vec2> triangles;
    // Owns the points until tessellation ends, since GLU holds on to their addresses. Each is a
    // separate allocation, so growth of this vector does not move them.
    std::vector<std::unique_ptr<GLdouble[]>> made; // combine's new points
    bool failed = false;

    static void GLAPIENTRY begin(GLenum, void*) {}
    static void GLAPIENTRY edgeFlag(GLboolean, void*) {}
    static void GLAPIENTRY vertex(void* data, void* user)
    {
        auto* p = static_cast<GLdouble*>(data);
        static_cast<TessOutput*>(user)->triangles.push_back({float(p[0]), float(p[1])});
    }
    static void GLAPIENTRY end(void*) {}
    static void GLAPIENTRY error(GLenum, void* user) { static_cast<TessOutput*>(user)->failed = true; }
    static void GLAPIENTRY combine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* user)
    {
        auto* self = static_cast<TessOutput*>(user);
        // GLU asks for a new vertex where contours cross or points coincide. Its address comes
        // back later as the data of vertex(), so it needs the same three-double layout as the
        // input points. The blend weights are ignored because a vertex carries nothing but its
        // position.
        self->made.push_back(std::unique_ptr<GLdouble[]>(new GLdouble[3]{coords[0], coords[1], coords[2]}));
        *out = self->made.back().get();
    }
};

using TessCallback = void(GLAPIENTRY*)();

bool tessellate(const std::vector<Contour>& contours, bool evenOdd, std::vector<Vec2>& triangles)
{
    GLUtesselator* tess = gluNewTess();
    if (!tess)
        return false;
    TessOutput out;
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<TessCallback>(&TessOutput::begin));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<TessCallback>(&TessOutput::edgeFlag));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<TessCallback>(&TessOutput::vertex));
    gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<TessCallback>(&TessOutput::end));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<TessCallback>(&TessOutput::error));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<TessCallback>(&TessOutput::combine));
    // The fill rule decides which regions are holes, so it has to match the one the outline was
    // drawn for.
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, evenOdd ? GLU_TESS_WINDING_ODD : GLU_TESS_WINDING_NONZERO);
    // All points lie in the plane z = 0, so the normal is given rather than left for GLU to
    // estimate.
    gluTessNormal(tess, 0, 0, 1);
    // GLU keeps the addresses passed to gluTessVertex until the polygon ends. The outer vector is
    // sized up front and each inner one is filled before its first address is taken, so none of
    // them move.
    std::vector<std::vector<GLdouble>> points(contours.size());
    gluTessBeginPolygon(tess, &out);
    for (size_t c = 0; c < contours.size(); ++c) {
        points[c].reserve(contours[c].size() * 3);
        for (const Vec2& p : contours[c])
            points[c].insert(points[c].end(), {GLdouble(p.x), GLdouble(p.y), 0.0});
        gluTessBeginContour(tess);
        for (size_t i = 0; i < contours[c].size(); ++i)
            gluTessVertex(tess, &points[c][i * 3], &points[c][i * 3]);
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
    // Triangles are handed over even after an error; the return value tells the caller whether to
    // use them.
    triangles.insert(triangles.end(), out.triangles.begin(), out.triangles.end());
    return !out.failed;
}

struct Face {
    FT_Face face = nullptr;
    ~Face()
    {
        if (face)
            FT_Done_Face(face);
    }
};

// Guards the face cache and the faces themselves. openFace() does not lock, so its caller must
// already hold this mutex.
std::mutex& textLock()
{
    static std::mutex m;
    return m;
}

FT_Library textLibrary()
{
    // Initialised once, on first use. A failure is remembered as null, and openFace() then yields
    // null faces.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        return FT_Init_FreeType(&l) == 0 ? l : static_cast<FT_Library>(nullptr);
    }();
    return lib;
}

// Faces stay open for the process: labels are made again and again.
FT_Face openFace(const std::string& family, uint32_t weight, bool italic)
{
    static std::map<std::string, std::unique_ptr<Face>> faces;
    // Weight and slant are part of the key, for example "Arial/700i", because each combination may
    // resolve to another file.
    const std::string key = family + "/" + std::to_string(weight) + (italic ? "i" : "");
    auto& slot = faces[key];
    // The slot is filled even when no face can be opened, so a failed lookup returns null from
    // then on without being repeated.
    if (!slot) {
        slot = std::make_unique<Face>();
        FontFile file;
        // The library is checked before anything is looked up or opened. On success the size is
        // set to 1024 points at 72 dpi, which is 1024 pixels per em and matches the scale used in
        // OutlineWalk::at().
        if (textLibrary() && resolveFontFile(family.empty() ? "Liberation Sans" : family, weight, italic, file)
            && FT_New_Face(textLibrary(), file.path.c_str(), file.index, &slot->face) == 0)
            FT_Set_Char_Size(slot->face, 0, kUnitsPerEm * 64, 72, 72);
    }
    return slot->face;
}

void addVertex(GfxMesh& mesh, Vec3 p, Vec3 n)
{
    // The index is taken before the vertex is appended, so it names the new one. Every corner gets
    // its own vertex here; createTextMesh() relies on index i naming vertex i when it welds.
    mesh.indices().push_back(static_cast<uint32_t>(mesh.vertices().size()));
    mesh.vertices().push_back({p, n, {0, 0}});
}

// Front, back and side triangles of one glyph's outline, all wound and lit
// facing out of the solid so back faces can be culled. solidOnRight: the
// filled side of each contour lies to the right of its direction (outer
// contours clockwise, as TrueType draws them).
void extrude(GfxMesh& mesh, const std::vector<Contour>& contours, const std::vector<Vec2>& fill, float depth,
             bool solidOnRight)
{
    for (size_t i = 0; i + 2 < fill.size(); i += 3) {
        Vec2 a = fill[i], b = fill[i + 1], c = fill[i + 2];
        // Clockwise seen from -z (the front), as the device's culling expects.
        if ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) > 0)
            std::swap(b, c);
        addVertex(mesh, {a.x, a.y, 0}, {0, 0, -1});
        addVertex(mesh, {b.x, b.y, 0}, {0, 0, -1});
        addVertex(mesh, {c.x, c.y, 0}, {0, 0, -1});
        // The back face repeats the triangle at z = depth with b and c exchanged, which reverses
        // its winding to suit the opposite normal.
        addVertex(mesh, {a.x, a.y, depth}, {0, 0, 1});
        addVertex(mesh, {c.x, c.y, depth}, {0, 0, 1});
        addVertex(mesh, {b.x, b.y, depth}, {0, 0, 1});
    }
    for (const Contour& contour : contours) {
        for (size_t i = 0; i < contour.size(); ++i) {
            // The modulo joins the last point to the first, closing the contour.
            Vec2 p = contour[i], q = contour[(i + 1) % contour.size()];
            // Walked so that the solid lies on the left: the normal below then points out.
            if (solidOnRight)
                std::swap(p, q);
            const float len = std::hypot(q.x - p.x, q.y - p.y);
            // FreeType returns to the start point when it closes a contour, so the last point can
            // equal the first. That edge has no length and would divide by zero below.
            if (len < 1e-6f)
                continue;
            // The edge direction turned a quarter to the right: an edge running along (1, 0) gets
            // the normal (0, -1), away from a solid on its left.
            const Vec3 n{(q.y - p.y) / len, -(q.x - p.x) / len, 0};
            // Two triangles form the wall of this edge. Sharing one normal across it gives flat
            // shading, with a crease at each outline corner.
            addVertex(mesh, {p.x, p.y, 0}, n);
            addVertex(mesh, {q.x, q.y, 0}, n);
            addVertex(mesh, {q.x, q.y, depth}, n);
            addVertex(mesh, {p.x, p.y, 0}, n);
            addVertex(mesh, {q.x, q.y, depth}, n);
            addVertex(mesh, {p.x, p.y, depth}, n);
        }
    }
}

}

MeshPtr createTextMesh(const TextMeshFont& font, const std::u16string& text, float deviation, float extrusion)
{
    // Held for the whole build, because a glyph slot belongs to its shared face and the next
    // FT_Load_Char on that face overwrites it.
    std::lock_guard<std::mutex> lock(textLock());
    FT_Face primary = openFace(font.family, font.weight, font.italic);
    FT_Face fallback = openFace("WenQuanYi Zen Hei", font.weight, font.italic);
    // One usable face is enough to go on.
    if (!primary && !fallback)
        return nullptr;
    auto mesh = std::make_shared<GfxMesh>();
    mesh->setHasTexCoords(false);
    float penX = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // A surrogate pair is joined and its second half skipped through ++i; an unpaired
        // surrogate is looked up as it stands.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        // Glyph index 0 means the face lacks the character. The fallback is then used without the
        // same check, so a character missing from both shows the fallback's missing-glyph shape.
        FT_Face face = primary && FT_Get_Char_Index(primary, c) ? primary : fallback ? fallback : primary;
        // A character that cannot be loaded is skipped without moving the pen. Bitmaps are
        // excluded because only outlines can be extruded, and hinting is off so that shapes are
        // not fitted to a pixel grid.
        if (!face || FT_Load_Char(face, c, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0)
            continue;
        FT_GlyphSlot slot = face->glyph;
        // A space has no contours, so it adds no triangles but still moves the pen below.
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->outline.n_contours > 0) {
            OutlineWalk walk;
            walk.offset = {penX, 0};
            walk.deviation = deviation > 0 ? deviation : 0.01f;
            FT_Outline_Funcs funcs{&OutlineWalk::moveTo, &OutlineWalk::line, &OutlineWalk::conic,
                                   &OutlineWalk::cubic, 0, 0};
            FT_Outline_Decompose(&slot->outline, &funcs, &walk);
            // Fewer than three points enclose no area.
            std::erase_if(walk.contours, [](const Contour& k) { return k.size() < 3; });
            std::vector<Vec2> fill;
            // If tessellation fails, the glyph is left out and its advance is kept, so the
            // following characters stay in place.
            if (!walk.contours.empty()
                && tessellate(walk.contours, (slot->outline.flags & FT_OUTLINE_EVEN_ODD_FILL) != 0, fill))
                extrude(*mesh, walk.contours, fill, extrusion,
                        FT_Outline_Get_Orientation(&slot->outline) == FT_ORIENTATION_TRUETYPE);
        }
        // The advance uses the outline's scale: 32768 units move the pen by half a font height.
        penX += float(slot->advance.x) / (64.0f * kUnitsPerEm);
    }
    // Text that leaves no triangles, such as an empty string or spaces, gives null rather than an
    // empty mesh.
    if (mesh->indices().empty())
        return nullptr;
    // Corners shared by neighbouring triangles become one vertex: the same
    // triangles, a fraction of the vertices to transform.
    std::vector<unsigned int> remap(mesh->vertices().size());
    // Vertices are matched on all their bytes, normals included, so the sharp edge between front
    // and side survives. The null index argument means that the vertices are read in order as a
    // plain triangle list.
    const size_t unique = meshopt_generateVertexRemap(remap.data(), nullptr, mesh->vertices().size(),
                                                      mesh->vertices().data(), mesh->vertices().size(), sizeof(MeshVertex));
    std::vector<MeshVertex> welded(unique);
    meshopt_remapVertexBuffer(welded.data(), mesh->vertices().data(), mesh->vertices().size(), sizeof(MeshVertex),
                              remap.data());
    // Null again stands for the sequential indices, so the result is written straight from the
    // remap table.
    meshopt_remapIndexBuffer(mesh->indices().data(), nullptr, mesh->indices().size(), remap.data());
    // Reorders triangles so that the GPU can reuse recently transformed vertices; the shape is
    // unchanged.
    meshopt_optimizeVertexCache(mesh->indices().data(), mesh->indices().data(), mesh->indices().size(), unique);
    // The old vertices are replaced last, since the remapping above still reads them.
    mesh->vertices() = std::move(welded);
    mesh->subsets().push_back({0, 0, static_cast<uint32_t>(mesh->indices().size())});
    return mesh;
}

}

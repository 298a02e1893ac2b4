/*
 * Turns the text of a mesh file into one triangle mesh, plus a material list whose order matches
 * the mesh's subsets. loadXMeshFromMemory parses the text into a tree of XObjects, indexes the
 * named materials, then walks the frames from the top. Each Mesh found on the way goes to one
 * shared MeshReader, which gathers vertices in world position and sorts triangles by material; its
 * finish() must come last, since it joins those lists and moves the results out. The first failure
 * ends the walk, leaves its reason in a shared string, and the caller gets an empty mesh and
 * material list.
 */
#include "platform/gfx/XMeshLoader.h"

#include "platform/gfx/GfxMath.h"
#include "platform/gfx/XTextObjects.h"

#include <cmath>
#include <map>
#include <optional>

namespace platform::gfx {

namespace {

// Reads values in order; every read checks that the value is there and fits.
class ValueCursor {
public:
    // Holds a reference to the object's values, so the XObject must outlive the cursor.
    explicit ValueCursor(const XObject& obj) : m_values(obj.values) {}

    // Cannot wrap below zero: m_next advances only after a check that it is still inside the list.
    size_t left() const { return m_values.size() - m_next; }
    bool count(uint32_t& out) { return m_next < m_values.size() && xUnsigned(m_values[m_next++], out); }
    bool number(float& out) { return m_next < m_values.size() && xFloat(m_values[m_next++], out); }
    bool vec3(Vec3& v) { return number(v.x) && number(v.y) && number(v.z); }
    // A count of items of `width` values each that the rest of the object can hold.
    bool countOf(size_t width, uint32_t& out) { return count(out) && uint64_t(out) * width <= left(); }

private:
    const std::vector<std::string_view>& m_values;
    size_t m_next = 0;
};

// Expects eleven numbers in this order: four of diffuse, one of power, three of specular, three of
// emissive. Further values are ignored. On false, out may be partly filled and must be dropped.
bool readMaterial(const XObject& obj, XMaterial& out)
{
    ValueCursor v(obj);
    Material& m = out.material;
    Vec3 specular, emissive;
    if (!(v.number(m.diffuse.r) && v.number(m.diffuse.g) && v.number(m.diffuse.b) && v.number(m.diffuse.a)
          && v.number(m.power) && v.vec3(specular) && v.vec3(emissive)))
        return false;
    // The file gives these two colours no alpha, so it is set to one.
    m.specular = {specular.x, specular.y, specular.z, 1.0f};
    m.emissive = {emissive.x, emissive.y, emissive.z, 1.0f};
    // Both spellings are accepted, and the first wins if both are present. No texture object, or
    // one without values, leaves textureFile as it was.
    const XObject* texture = obj.child("TextureFilename");
    if (!texture)
        texture = obj.child("TextureFileName");
    if (texture && !texture->values.empty())
        out.textureFile = std::string(texture->values.front());
    return true;
}

// One mesh object's faces, split into triangles per material, with a vertex
// per face corner (so a corner's own normal is kept).
class MeshReader {
public:
    // Keeps references to the map and the string, so both must outlive the reader.
    MeshReader(const std::map<std::string_view, const XObject*>& namedMaterials, std::string& error)
        : m_named(namedMaterials), m_error(error)
    {
    }

    // Adds one mesh to what earlier calls gathered. The value order is fixed: vertex count,
    // positions, face count, faces. Vertices and triangles are appended after the last check that
    // can fail, but materials are appended earlier, so a reader that returned false is not fit for
    // further use.
    bool read(const XObject& obj, const Matrix& transform)
    {
        ValueCursor v(obj);
        uint32_t vertexCount = 0, faceCount = 0;
        // The count is held against the values left before it sizes anything: 4 vertices need 12
        // more values, so a huge count in a short file fails here instead of allocating.
        if (!v.countOf(3, vertexCount))
            return fail("a vertex count the mesh does not hold");
        std::vector<Vec3> positions(vertexCount);
        for (Vec3& p : positions) {
            if (!v.vec3(p))
                return fail("a vertex is not a number");
            p = vec3TransformCoord(p, transform);
            // Finite input can still overflow in the multiplication, so the check comes after the
            // transform.
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
                return fail("a frame's transform sends a vertex to infinity");
        }
        // Each face is a corner count and at least three corners.
        if (!v.countOf(4, faceCount))
            return fail("a face count the mesh does not hold");
        std::vector<std::vector<uint32_t>> faces(faceCount);
        for (auto& face : faces) {
            uint32_t corners = 0;
            if (!v.countOf(1, corners) || corners < 3)
                return fail("a face without three corners");
            face.resize(corners);
            for (uint32_t& c : face)
                if (!v.count(c) || c >= vertexCount)
                    return fail("a face names a vertex the mesh does not hold");
        }
        std::vector<Vec3> normals;
        std::vector<std::vector<uint32_t>> faceNormals;
        // An absent block is fine and leaves normals empty, which is what the later steps test. A
        // block that is present but malformed fails the mesh.
        if (const XObject* n = obj.child("MeshNormals"); n && !readNormals(*n, faces, transform, normals, faceNormals))
            return false;
        std::vector<Vec2> uvs;
        if (const XObject* t = obj.child("MeshTextureCoords"); t && !readUvs(*t, vertexCount, uvs))
            return false;
        std::vector<uint32_t> faceMaterial(faceCount, 0);
        // Taken before the list appends its materials, because a face's index is local to its own
        // mesh. With 2 materials already held, a face with local index 1 lands in slot 3.
        size_t firstMaterial = m_materials.size();
        if (const XObject* list = obj.child("MeshMaterialList")) {
            if (!readMaterialList(*list, faceMaterial))
                return false;
        } else {
            // May be a slot made by an earlier mesh. faceMaterial is all zeros here, so the sum
            // below is exactly this slot.
            firstMaterial = defaultMaterial();
        }
        // One mesh without normals or coordinates clears the flag for the whole result, since the
        // meshes share a single vertex list.
        m_allNormals = m_allNormals && !normals.empty();
        m_allUvs = m_allUvs && !uvs.empty();
        for (uint32_t f = 0; f < faceCount; ++f) {
            const auto& face = faces[f];
            auto& tris = m_triangles[firstMaterial + faceMaterial[f]];
            const uint32_t base = static_cast<uint32_t>(m_vertices.size());
            for (size_t c = 0; c < face.size(); ++c) {
                MeshVertex mv;
                mv.position = positions[face[c]];
                // Normals have their own index per corner, while texture coordinates below share
                // the position's index.
                if (!normals.empty())
                    mv.normal = normals[faceNormals[f][c]];
                if (!uvs.empty())
                    mv.uv = uvs[face[c]];
                m_vertices.push_back(mv);
            }
            // Splits the face as a fan around its first corner. Four corners with base 10 give 10,
            // 11, 12 and 10, 12, 13; a triangle gives just one.
            for (uint32_t c = 1; c + 1 < face.size(); ++c)
                tris.insert(tris.end(), {base, base + c, base + c + 1});
        }
        return true;
    }

    // Everything read so far as one mesh, a subset per material in material order.
    bool finish(MeshPtr& mesh, std::vector<XMaterial>& materials)
    {
        auto result = std::make_shared<GfxMesh>();
        result->vertices() = std::move(m_vertices);
        // A material without triangles still gets a subset, with count 0, so subset and material
        // numbers stay equal. Lists of 6 and 3 indices give subsets starting at 0 and 6.
        for (uint32_t m = 0; m < m_materials.size(); ++m) {
            const std::vector<uint32_t>& tris = m_triangles[m];
            result->subsets().push_back({m, static_cast<uint32_t>(result->indices().size()),
                                         static_cast<uint32_t>(tris.size())});
            result->indices().insert(result->indices().end(), tris.begin(), tris.end());
        }
        if (result->indices().empty())
            return fail("no triangles");
        result->setHasNormals(m_allNormals);
        result->setHasTexCoords(m_allUvs);
        mesh = std::move(result);
        materials = std::move(m_materials);
        return true;
    }

private:
    bool fail(const char* why)
    {
        m_error = why;
        return false;
    }

    bool readNormals(const XObject& obj, const std::vector<std::vector<uint32_t>>& faces, const Matrix& transform,
                     std::vector<Vec3>& normals, std::vector<std::vector<uint32_t>>& faceNormals)
    {
        ValueCursor v(obj);
        uint32_t count = 0, faceCount = 0;
        if (!v.countOf(3, count))
            return fail("a normal count the mesh does not hold");
        normals.resize(count);
        for (Vec3& n : normals) {
            if (!v.vec3(n))
                return fail("a normal is not a number");
            // Normalized after the transform, as a frame that scales would change the length.
            n = vec3Normalize(vec3TransformNormal(n, transform));
        }
        // The normals block repeats the face list with its own indices. Its face count and each
        // corner count must equal the mesh's, because read() looks both lists up with the same
        // face and corner numbers.
        if (!v.count(faceCount) || faceCount != faces.size())
            return fail("the normals do not cover the faces");
        faceNormals.resize(faceCount);
        for (size_t f = 0; f < faceCount; ++f) {
            uint32_t corners = 0;
            if (!v.count(corners) || corners != faces[f].size())
                return fail("a face's normals do not match its corners");
            faceNormals[f].resize(corners);
            for (uint32_t& c : faceNormals[f])
                if (!v.count(c) || c >= count)
                    return fail("a face names a normal the mesh does not hold");
        }
        return true;
    }

    bool readUvs(const XObject& obj, uint32_t vertexCount, std::vector<Vec2>& uvs)
    {
        ValueCursor v(obj);
        uint32_t count = 0;
        // More coordinates than vertices are accepted and the surplus is never looked up. Fewer
        // would let a position index run past the end.
        if (!v.countOf(2, count) || count < vertexCount)
            return fail("texture coordinates do not cover the vertices");
        uvs.resize(count);
        for (Vec2& uv : uvs)
            if (!v.number(uv.x) || !v.number(uv.y))
                return fail("a texture coordinate is not a number");
        return true;
    }

    // The list's materials, inline or named, are appended; faceMaterial gets
    // each face's index into them. A short index list repeats its last entry.
    bool readMaterialList(const XObject& obj, std::vector<uint32_t>& faceMaterial)
    {
        ValueCursor v(obj);
        uint32_t declared = 0, indexCount = 0;
        if (!v.count(declared) || !v.countOf(1, indexCount) || indexCount > faceMaterial.size())
            return fail("a material list the mesh does not hold");
        for (uint32_t f = 0; f < indexCount; ++f)
            if (!v.count(faceMaterial[f]))
                return fail("a material index is not a number");
        // With 5 faces and the indices 0, 1 the result is 0, 1, 1, 1, 1. An empty index list has
        // no last entry to repeat, so the faces keep material 0.
        for (size_t f = indexCount; f < faceMaterial.size() && indexCount > 0; ++f)
            faceMaterial[f] = faceMaterial[indexCount - 1];
        std::vector<XMaterial> held;
        for (const XObject& entry : obj.children) {
            const XObject* material = &entry;
            // A reference is resolved through the map and its material copied, so two meshes
            // naming the same one get an entry each.
            if (entry.isReference()) {
                auto named = m_named.find(entry.name);
                if (named == m_named.end())
                    return fail("a material list names a material the file does not hold");
                material = named->second;
            } else if (entry.type != "Material") {
                continue;
            }
            XMaterial m;
            if (!readMaterial(*material, m))
                return fail("a material is not whole");
            held.push_back(std::move(m));
        }
        // Extra materials are allowed, and the indices are checked against those actually held,
        // not the declared number.
        if (held.size() < declared)
            return fail("a material list holds fewer materials than it declares");
        for (uint32_t index : faceMaterial)
            if (index >= held.size())
                return fail("a face names a material the list does not hold");
        for (XMaterial& m : held)
            m_materials.push_back(std::move(m));
        // Keeps one triangle list per material; read() indexes m_triangles by material slot
        // without a check.
        m_triangles.resize(m_materials.size());
        return true;
    }

    // The plain white material of meshes that name none, added once.
    size_t defaultMaterial()
    {
        if (!m_default) {
            XMaterial m;
            m.material.diffuse = {1, 1, 1, 1};
            m_default = m_materials.size();
            m_materials.push_back(m);
            m_triangles.resize(m_materials.size());
        }
        return *m_default;
    }

    const std::map<std::string_view, const XObject*>& m_named;
    std::string& m_error;
    std::vector<MeshVertex> m_vertices;
    std::vector<XMaterial> m_materials;
    std::vector<std::vector<uint32_t>> m_triangles; // per material
    std::optional<size_t> m_default;
    bool m_allNormals = true, m_allUvs = true;
};

// A frame's meshes and child frames, each under the product of the
// transforms down to it (the file's vertices in world position).
bool readFrame(const XObject& frame, const Matrix& parent, MeshReader& meshes)
{
    // A frame without a matrix object uses Matrix as default-constructed, and so does the top
    // frame made by the loader.
    Matrix local;
    if (const XObject* m = frame.child("FrameTransformMatrix")) {
        // The cells are read row by row. A missing or bad one returns false without setting a
        // message, which the loader recognises by the empty string.
        ValueCursor v(*m);
        for (auto& row : local.m)
            for (float& cell : row)
                if (!v.number(cell))
                    return false;
    }
    // The frame's own matrix is the left factor and the product from above the right one; child
    // frames receive the result as their parent.
    const Matrix world = matrixMultiply(local, parent);
    for (const XObject& child : frame.children) {
        if (child.type == "Mesh" && !meshes.read(child, world))
            return false;
        if (child.type == "Frame" && !readFrame(child, world, meshes))
            return false;
    }
    return true;
}

// Walks the whole tree, so materials defined inside a mesh's list can be referenced too. For a
// repeated name the first one met stays, a parent coming before its children.
void collectNamedMaterials(const std::vector<XObject>& objects, std::map<std::string_view, const XObject*>& out)
{
    for (const XObject& obj : objects) {
        if (obj.type == "Material" && !obj.name.empty())
            out.emplace(obj.name, &obj);
        collectNamedMaterials(obj.children, out);
    }
}

}

// The outputs are cleared first and again on failure. error may be null and is written only when
// the load fails.
bool loadXMeshFromMemory(const void* data, size_t size, MeshPtr& mesh, std::vector<XMaterial>& materials,
                         std::string* error)
{
    mesh.reset();
    materials.clear();
    std::string why;
    std::vector<XObject> objects;
    bool ok = data && size > 0 && parseXText({static_cast<const char*>(data), size}, objects, why);
    if (!data || size == 0)
        why = "no data";
    std::map<std::string_view, const XObject*> named;
    collectNamedMaterials(objects, named);
    MeshReader reader(named, why);
    if (ok) {
        // The top level reads as one frame without a transform.
        XObject top;
        // Moving the vector hands over its storage without relocating the elements, so the
        // pointers in named stay valid. Copying the objects and dropping the originals would leave
        // them dangling.
        top.children = std::move(objects);
        ok = readFrame(top, matrixIdentity(), reader) && reader.finish(mesh, materials);
        if (!ok && why.empty())
            why = "a frame's transform is not sixteen numbers";
    }
    if (!ok) {
        mesh.reset();
        materials.clear();
        if (error)
            *error = why;
    }
    return ok;
}

}

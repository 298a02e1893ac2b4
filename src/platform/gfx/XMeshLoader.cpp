#include "platform/gfx/XMeshLoader.h"

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace platform::gfx {

namespace {

ColorValue toColor(const aiColor4D& c) { return {c.r, c.g, c.b, c.a}; }

// Tokens of a text .X file: names, numbers, strings and braces; separators
// and comments dropped.
std::vector<std::string_view> xTokens(std::string_view text)
{
    std::vector<std::string_view> tokens;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '#' || (c == '/' && i + 1 < text.size() && text[i + 1] == '/')) {
            while (i < text.size() && text[i] != '\n')
                ++i;
        } else if (c == '{' || c == '}') {
            tokens.push_back(text.substr(i++, 1));
        } else if (c == '"') {
            size_t end = text.find('"', i + 1);
            end = end == std::string_view::npos ? text.size() : end + 1;
            tokens.push_back(text.substr(i, end - i));
            i = end;
        } else if (std::isspace(static_cast<unsigned char>(c)) || c == ',' || c == ';') {
            ++i;
        } else {
            const size_t start = i;
            while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])) && text[i] != ','
                   && text[i] != ';' && text[i] != '{' && text[i] != '}' && text[i] != '"')
                ++i;
            tokens.push_back(text.substr(start, i - start));
        }
    }
    return tokens;
}

unsigned long number(std::string_view token) { return std::strtoul(std::string(token).c_str(), nullptr, 10); }

// Index of the token after the opening brace of the block that starts at i
// (its type, an optional name, then "{"); t.size() when there is none.
size_t blockBody(const std::vector<std::string_view>& t, size_t i)
{
    size_t k = i + 1;
    if (k < t.size() && t[k] != "{")
        ++k; // the block's name
    return k < t.size() && t[k] == "{" ? k + 1 : t.size();
}

// Whether a text .X file's meshes are whole: every face has three or more
// vertices that exist, and every material list holds the materials its faces
// name. assimp's reader dereferences a missing material (one given under an
// unknown name, say) and aborts on a face without vertices, so such a file is
// refused before it sees it.
bool meshesWhole(std::string_view text)
{
    const std::vector<std::string_view> t = xTokens(text);
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == "Mesh") {
            size_t k = blockBody(t, i);
            if (k >= t.size())
                return false;
            // A count the rest of the file cannot hold is refused before it is
            // multiplied (it would wrap) or handed on (assimp reserves it).
            const unsigned long vertices = number(t[k]);
            if (vertices > (t.size() - k) / 3)
                return false;
            k += 1 + 3 * vertices;
            if (k >= t.size())
                return false;
            const unsigned long faces = number(t[k++]);
            if (faces > t.size() - k)
                return false;
            for (unsigned long f = 0; f < faces; ++f) {
                if (k >= t.size())
                    return false;
                const unsigned long corners = number(t[k++]);
                if (corners < 3 || corners > t.size() - k)
                    return false;
                for (unsigned long c = 0; c < corners; ++c, ++k)
                    if (k >= t.size() || number(t[k]) >= vertices)
                        return false;
            }
        } else if (t[i] == "MeshMaterialList") {
            size_t k = blockBody(t, i);
            if (k + 1 >= t.size())
                return false;
            const unsigned long declared = number(t[k]);
            const unsigned long indexCount = number(t[k + 1]);
            k += 2;
            unsigned long highest = 0;
            for (unsigned long n = 0; n < indexCount && k < t.size(); ++n, ++k)
                highest = std::max(highest, number(t[k]));
            // The entries up to the list's closing brace: Material blocks and {references}.
            unsigned long held = 0;
            while (k < t.size() && t[k] != "}") {
                const bool material = t[k] == "Material" || t[k] == "{";
                while (k < t.size() && t[k] != "{" && t[k] != "}")
                    ++k; // the entry's type and name
                int depth = 0;
                do {
                    if (k >= t.size())
                        return false;
                    depth += t[k] == "{" ? 1 : t[k] == "}" ? -1 : 0;
                    ++k;
                } while (depth > 0);
                held += material ? 1 : 0;
            }
            if (held < declared || (indexCount > 0 && highest >= held))
                return false;
        }
    }
    return true;
}

}

bool loadXMeshFromMemory(const void* data, size_t size, MeshPtr& mesh, std::vector<XMaterial>& materials,
                         std::string* error)
{
    mesh.reset();
    materials.clear();
    if (!data || size == 0) {
        if (error)
            *error = "no data";
        return false;
    }
    const std::string_view text(static_cast<const char*>(data), size);
    if (text.substr(0, 12) == "xof 0303txt " && !meshesWhole(text)) {
        if (error)
            *error = "a face or a material list names what the mesh does not hold";
        return false;
    }
    Assimp::Importer importer;
    // The .X reader hands the data over in right-handed form; converting back
    // to left-handed restores the file's own coordinates, winding and UVs.
    const aiScene* scene = importer.ReadFileFromMemory(
        data, size, aiProcess_Triangulate | aiProcess_PreTransformVertices | aiProcess_ConvertToLeftHanded, "x");
    if (!scene || !scene->mRootNode) {
        if (error)
            *error = importer.GetErrorString();
        return false;
    }
    auto result = std::make_shared<GfxMesh>();
    bool normals = true, uvs = true;
    for (unsigned m = 0; m < scene->mNumMaterials; ++m) {
        const aiMaterial* src = scene->mMaterials[m];
        XMaterial out;
        aiColor4D c;
        if (src->Get(AI_MATKEY_COLOR_DIFFUSE, c) == AI_SUCCESS)
            out.material.diffuse = toColor(c);
        float opacity = 1.0f;
        if (src->Get(AI_MATKEY_OPACITY, opacity) == AI_SUCCESS)
            out.material.diffuse.a = opacity;
        if (src->Get(AI_MATKEY_COLOR_SPECULAR, c) == AI_SUCCESS)
            out.material.specular = toColor(c);
        if (src->Get(AI_MATKEY_COLOR_EMISSIVE, c) == AI_SUCCESS)
            out.material.emissive = toColor(c);
        if (src->Get(AI_MATKEY_COLOR_AMBIENT, c) == AI_SUCCESS)
            out.material.ambient = toColor(c);
        src->Get(AI_MATKEY_SHININESS, out.material.power);
        aiString tex;
        if (src->GetTexture(aiTextureType_DIFFUSE, 0, &tex) == AI_SUCCESS)
            out.textureFile = tex.C_Str();
        materials.push_back(out);
    }
    // One subset per material, in material order.
    for (unsigned m = 0; m < scene->mNumMaterials; ++m) {
        MeshSubset subset{m, static_cast<uint32_t>(result->indices().size()), 0};
        for (unsigned i = 0; i < scene->mNumMeshes; ++i) {
            const aiMesh* src = scene->mMeshes[i];
            if (src->mMaterialIndex != m)
                continue;
            uint32_t base = static_cast<uint32_t>(result->vertices().size());
            normals = normals && src->HasNormals();
            uvs = uvs && src->HasTextureCoords(0);
            for (unsigned v = 0; v < src->mNumVertices; ++v) {
                MeshVertex mv;
                mv.position = {src->mVertices[v].x, src->mVertices[v].y, src->mVertices[v].z};
                if (src->HasNormals())
                    mv.normal = {src->mNormals[v].x, src->mNormals[v].y, src->mNormals[v].z};
                if (src->HasTextureCoords(0))
                    mv.uv = {src->mTextureCoords[0][v].x, src->mTextureCoords[0][v].y};
                result->vertices().push_back(mv);
            }
            for (unsigned f = 0; f < src->mNumFaces; ++f) {
                const aiFace& face = src->mFaces[f];
                if (face.mNumIndices != 3)
                    continue;
                for (int k = 0; k < 3; ++k)
                    result->indices().push_back(base + face.mIndices[k]);
            }
        }
        subset.indexCount = static_cast<uint32_t>(result->indices().size()) - subset.indexStart;
        result->subsets().push_back(subset);
    }
    if (result->indices().empty()) {
        if (error)
            *error = "no triangles";
        materials.clear();
        return false;
    }
    result->setHasNormals(normals);
    result->setHasTexCoords(uvs);
    mesh = std::move(result);
    return true;
}

}

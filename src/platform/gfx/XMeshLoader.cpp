#include "platform/gfx/XMeshLoader.h"

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

namespace platform::gfx {

namespace {

ColorValue toColor(const aiColor4D& c) { return {c.r, c.g, c.b, c.a}; }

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

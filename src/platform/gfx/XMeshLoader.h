#pragma once
// Reads DirectX .X mesh files in the text form (the form assetgen writes) from
// memory into one mesh with a subset per material, in the file's own
// left-handed coordinates with every frame's transform applied, together with
// the materials and the texture file names they name.

#include "platform/gfx/GfxMesh.h"

#include <string>
#include <vector>

namespace platform::gfx {

struct XMaterial {
    Material material;
    std::string textureFile; // as written in the file; empty when none
};

// False when the bytes do not parse or hold no triangles; error (when given)
// then says why.
bool loadXMeshFromMemory(const void* data, size_t size, MeshPtr& mesh, std::vector<XMaterial>& materials,
                         std::string* error = nullptr);

}

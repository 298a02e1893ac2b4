// The .X mesh loader of the 3D rooms and tables: the text reader, then the
// mesh and its materials.

#include "FuzzSupport.h"

#include "platform/gfx/XMeshLoader.h"

#include <string>

// Hands each input straight from memory to the mesh loader, with seeds that start the fuzzer from
// one small text mesh and a few keywords. No result is checked, so a run fails only by crashing,
// hanging or tripping a sanitizer.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::quietLogs();
    fuzz::Seeds seeds;
    // A single square: four corners split into triangles 0,1,2 and 0,2,3, both on material 0, with
    // one texture coordinate per corner.
    const std::string cube = "xof 0303txt 0032\n"
                             "Mesh {\n 4;\n 0.0;0.0;0.0;,\n 1.0;0.0;0.0;,\n 1.0;1.0;0.0;,\n 0.0;1.0;0.0;;\n"
                             " 2;\n 3;0,1,2;,\n 3;0,2,3;;\n"
                             " MeshMaterialList {\n  1;\n  2;\n  0,\n  0;;\n"
                             "  Material {\n   1.0;1.0;1.0;1.0;;\n   0.0;\n   0.0;0.0;0.0;;\n   0.0;0.0;0.0;;\n"
                             "   TextureFilename {\n    \"felt.dds\";\n   }\n  }\n }\n"
                             " MeshTextureCoords {\n  4;\n  0.0;0.0;,\n  1.0;0.0;,\n  1.0;1.0;,\n  0.0;1.0;;\n }\n}\n";
    seeds.addText(cube);
    seeds.addTextTokens({"xof 0303txt 0032", "Frame", "FrameTransformMatrix", "MeshNormals", "Material"});
    fuzz::addSeeds(argc, argv, "fuzz_xmesh", seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    platform::gfx::MeshPtr mesh;
    std::vector<platform::gfx::XMaterial> materials;
    platform::gfx::loadXMeshFromMemory(data, size, mesh, materials);
    return 0;
}

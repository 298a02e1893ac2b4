/*
 * Checks the mesh type and the text mesh loader. Boxes from createBox test bounds and ray hits
 * directly, while the loader tests feed text through loadXMeshFromMemory and inspect the mesh and
 * materials that come back. Some of that text is produced by XMeshWriter, so writer and loader are
 * tested against each other; the rest is written by hand to reach nested frames, quads and
 * malformed counts or indices.
 */
#include "platform/gfx/GfxMesh.h"
#include "platform/gfx/XMeshLoader.h"

#include "SceneAssets.h"
#include "XMeshWriter.h"

#include <gtest/gtest.h>

using namespace platform::gfx;

namespace {

TEST(GfxMesh, BoxStartsAtItsMinimumCornerAndBoundsItself)
{
    MeshPtr box = GfxMesh::createBox(2, 4, 6);
    // Four vertices for each of the six sides, since corners are not shared between sides; two
    // triangles a side give the 12 faces.
    ASSERT_EQ(box->vertices().size(), 24u);
    EXPECT_EQ(box->faceCount(), 12u);
    // The box is centred on the origin, so sizes 2, 4 and 6 put its corners at (-1, -2, -3) and
    // (1, 2, 3). The order of the vertices matters here, not just their extent.
    const Vec3 first = box->vertices().front().position;
    EXPECT_FLOAT_EQ(first.x, -1);
    EXPECT_FLOAT_EQ(first.y, -2);
    EXPECT_FLOAT_EQ(first.z, -3);
    Vec3 lo, hi;
    ASSERT_TRUE(box->boundingBox(lo, hi));
    EXPECT_FLOAT_EQ(hi.x, 1);
    EXPECT_FLOAT_EQ(hi.y, 2);
    EXPECT_FLOAT_EQ(hi.z, 3);
}

TEST(GfxMesh, IntersectFindsTheNearestFace)
{
    MeshPtr box = GfxMesh::createBox(2, 2, 2);
    struct Row {
        const char* name;
        Vec3 origin, dir;
        bool hit;
        // Distances count in lengths of the direction. From above, the top at y = 1 is 9 units
        // below the origin of the ray, and a direction of length 2 makes that 4.5. The front ray
        // meets z = -1 after 4 and z = 1 after 6, so the nearer one must win. It also strikes the
        // middle of the side, on the diagonal its two triangles share, so an edge has to count as
        // a hit.
        float dist;
    } rows[] = {{"from the front", {0, 0, -5}, {0, 0, 1}, true, 4},
                {"from above with a long direction", {0.5f, 10, 0.5f}, {0, -2, 0}, true, 4.5f},
                {"beside the box", {3, 0, -5}, {0, 0, 1}, false, 0},
                {"pointing away", {0, 0, -5}, {0, 0, -1}, false, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        float dist = -1;
        EXPECT_EQ(box->intersect(r.origin, r.dir, dist), r.hit);
        // The distance is compared only for a hit; a miss promises nothing about it.
        if (r.hit) {
            EXPECT_NEAR(dist, r.dist, 1e-4);
        }
    }
    // A mesh without vertices has nothing to hit and no bounds, and both calls must say so by
    // returning false.
    GfxMesh empty;
    float dist;
    EXPECT_FALSE(empty.intersect({0, 0, 0}, {0, 0, 1}, dist));
    Vec3 lo, hi;
    EXPECT_FALSE(empty.boundingBox(lo, hi));
}

TEST(XMeshLoader, ReadsMaterialsSubsetsAndCoordinatesOfTheGeneratedTable)
{
    assetgen::XMeshWriter writer({{"Felt", 1, 1, 1, 1, 4, "felt.dds"}, {"Wood", 0.5f, 0.25f, 0, 1, 8, ""}});
    // The top takes material 0 and the other sides material 1, with one texture repeat per 60
    // units.
    writer.addBox({-60, 70, -60}, {60, 76, 60}, 0, 1, 60);
    std::string text = writer.toText();
    MeshPtr mesh;
    std::vector<XMaterial> materials;
    std::string error;
    ASSERT_TRUE(loadXMeshFromMemory(text.data(), text.size(), mesh, materials, &error)) << error;
    ASSERT_EQ(materials.size(), 2u);
    EXPECT_EQ(materials[0].textureFile, "felt.dds");
    EXPECT_EQ(materials[1].textureFile, "");
    EXPECT_FLOAT_EQ(materials[1].material.diffuse.g, 0.25f);
    ASSERT_EQ(mesh->subsets().size(), 2u);
    EXPECT_EQ(mesh->subsets()[0].indexCount, 6u); // the top face
    // Five remaining sides of two triangles each: 5 * 2 * 3 = 30 indices.
    EXPECT_EQ(mesh->subsets()[1].indexCount, 30u);
    Vec3 lo, hi;
    ASSERT_TRUE(mesh->boundingBox(lo, hi));
    EXPECT_FLOAT_EQ(lo.z, -60); // left-handed coordinates kept, z not flipped
    EXPECT_FLOAT_EQ(hi.y, 76);
    // The top face's normal points up and its texture repeats twice over 120 units.
    const MeshSubset& top = mesh->subsets()[0];
    const MeshVertex& v = mesh->vertices()[mesh->indices()[top.indexStart]];
    EXPECT_NEAR(v.normal.y, 1.0f, 1e-5);
    // The largest u is searched over the corners of the top face, so the check does not depend on
    // which corner comes first.
    float maxU = 0;
    for (uint32_t i = top.indexStart; i < top.indexStart + top.indexCount; ++i)
        maxU = std::max(maxU, mesh->vertices()[mesh->indices()[i]].uv.x);
    EXPECT_FLOAT_EQ(maxU, 2.0f);
}

// One quad (two triangles once split) under nested frames: each frame's
// transform applies to what it holds, the inner one first.
TEST(XMeshLoader, FramesPlaceTheirMeshesAndQuadsSplitIntoTriangles)
{
    // The single face lists four corners, and its normals all refer to the one entry at index 0.
    const std::string quad = "Mesh {\n 4;\n 0;0;0;,\n 1;0;0;,\n 1;1;0;,\n 0;1;0;;\n 1;\n 4;0,1,2,3;;\n"
                             " MeshNormals {\n  1;\n  0;0;-1;;\n  1;\n  4;0,0,0,0;;\n }\n}\n";
    // The inner frame scales by 2, the outer one moves by (10, 20, 30).
    const std::string text = "xof 0303txt 0032\nFrame Outer {\n FrameTransformMatrix {\n"
                             "  1,0,0,0,0,1,0,0,0,0,1,0,10,20,30,1;;\n }\n Frame Inner {\n"
                             "  FrameTransformMatrix {\n   2,0,0,0,0,2,0,0,0,0,2,0,0,0,0,1;;\n  }\n"
                             + quad + " }\n}\n";
    MeshPtr mesh;
    std::vector<XMaterial> materials;
    std::string error;
    ASSERT_TRUE(loadXMeshFromMemory(text.data(), text.size(), mesh, materials, &error)) << error;
    EXPECT_EQ(mesh->faceCount(), 2u);
    Vec3 lo, hi;
    ASSERT_TRUE(mesh->boundingBox(lo, hi));
    // The corner (1, 1, 0) is doubled to (2, 2, 0) and then moved to (12, 22, 30). In the opposite
    // order x would be (1 + 10) * 2 = 22.
    EXPECT_FLOAT_EQ(lo.x, 10);
    EXPECT_FLOAT_EQ(hi.x, 12);
    EXPECT_FLOAT_EQ(hi.y, 22);
    EXPECT_FLOAT_EQ(lo.z, 30);
    EXPECT_TRUE(mesh->hasNormals());
    // The normal keeps length 1 although the inner frame scales by 2, and the outer frame's move
    // leaves it alone.
    EXPECT_NEAR(mesh->vertices()[0].normal.z, -1.0f, 1e-6);
    // A mesh that names no material is drawn with one plain white material.
    ASSERT_EQ(materials.size(), 1u);
    EXPECT_FLOAT_EQ(materials[0].material.diffuse.r, 1.0f);
}

// Frames inside frames, deeper than any model, around a valid mesh.
std::string nestedFrames(int depth)
{
    // The braces balance and the triangle inside is complete, so depth is the only thing that sets
    // this text apart from a loadable file.
    std::string text = "xof 0303txt 0032\n";
    for (int i = 0; i < depth; ++i)
        text += "Frame {\n";
    text += "Mesh {\n 3;\n 0;0;0;,\n 1;0;0;,\n 1;1;0;;\n 1;\n 3;0,1,2;;\n}\n";
    for (int i = 0; i < depth; ++i)
        text += "}\n";
    return text;
}

TEST(XMeshLoader, RefusesWhatIsNotAMesh)
{
    const std::string rows[] = {"", "xof 0303txt 0032\n", "not a mesh at all",
                                "xof 0303bin 0032\0\0\0", std::string(4000, '{'),
                                nestedFrames(5000)};
    for (const std::string& text : rows) {
        SCOPED_TRACE(text);
        MeshPtr mesh;
        std::vector<XMaterial> materials;
        EXPECT_FALSE(loadXMeshFromMemory(text.data(), text.size(), mesh, materials));
        // A failed load must leave the caller's pointer null, not holding a half-built mesh.
        EXPECT_FALSE(mesh);
    }
}

}

// A mesh whose faces or material list name what it does not hold is refused.
TEST(XMeshLoader, FacesAndMaterialListsMustNameWhatTheMeshHolds)
{
    // This text stops inside the material list, after its counts of one material and two faces.
    // The rows below add the index for each face, the material and the closing braces.
    const std::string head = "xof 0303txt 0032\nMesh {\n 4;\n 0.0;0.0;0.0;,\n 1.0;0.0;0.0;,\n 1.0;1.0;0.0;,\n"
                             " 0.0;1.0;0.0;;\n 2;\n 3;0,1,2;,\n 3;0,2,3;;\n MeshMaterialList {\n  1;\n  2;\n";
    const std::string material = "  Material {\n   1.0;1.0;1.0;1.0;;\n   0.0;\n   0.0;0.0;0.0;;\n   0.0;0.0;0.0;;\n  }\n";
    struct Row {
        const char* name;
        std::string text;
        // The first row is the control: it loads, which shows that the shared text is sound and
        // that the next two rows fail for what they change. With one material only index 0 is
        // valid, and with three vertices only 0 to 2 are, so the indices 1 and 3 are each one too
        // far.
        bool loads;
    } rows[] = {
        {"one material for both faces", head + "  0,\n  0;;\n" + material + " }\n}\n", true},
        {"the material under an unknown name", head + "  0,\n  0;;\n  Maperial {\n   1.0;1.0;1.0;1.0;;\n  }\n }\n}\n",
         false},
        {"a face naming a second material", head + "  0,\n  1;;\n" + material + " }\n}\n", false},
        {"a face without vertices", "xof 0303txt 0032\nMesh {\n 3;\n 0.0;0.0;0.0;,\n 1.0;0.0;0.0;,\n 1.0;1.0;0.0;;\n"
                                    " 2;\n 3;0,1,2;,\n 0;;\n}\n", false},
        {"a face naming a vertex it lacks", "xof 0303txt 0032\nMesh {\n 3;\n 0.0;0.0;0.0;,\n 1.0;0.0;0.0;,\n"
                                            " 1.0;1.0;0.0;;\n 1;\n 3;0,1,3;;\n}\n", false},
        // A vertex count past 2^64 reads as the largest number; three times it wrapped.
        {"a vertex count the file cannot hold", "xof 0303txt 0032\nMesh {\n 33333333333333333333333;\n 0.0;0.0;0.0;,\n"
                                                " 1.0;0.0;0.0;;\n 1;\n 3;0,1,0;;\n}\n", false},
        {"a face count the file cannot hold", "xof 0303txt 0032\nMesh {\n 3;\n 0.0;0.0;0.0;,\n 1.0;0.0;0.0;,\n"
                                              " 1.0;1.0;0.0;;\n 4000000000;\n 3;0,1,2;;\n}\n", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        MeshPtr mesh;
        std::vector<XMaterial> materials;
        std::string error;
        EXPECT_EQ(loadXMeshFromMemory(r.text.data(), r.text.size(), mesh, materials, &error), r.loads) << error;
    }
}

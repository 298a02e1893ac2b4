/*
 * Checks the matrix, vector and intersection helpers against results that can be worked out by
 * hand, so a change of handedness or of matrix layout shows up as a wrong number. Points act as
 * row vectors, with translation in the last row. The tests share no state; expectNear compares two
 * vectors component by component within a tolerance.
 */
#include "platform/gfx/GfxMath.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform::gfx;

namespace {

void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(GfxMath, LookAtPutsTheEyeAtTheOriginLookingDownZ)
{
    struct Row {
        const char* name;
        Vec3 eye, at;
    } rows[] = {{"default camera", {100, 100, -100}, {0, 0, 0}},
                {"demo camera", {0, 200, -190}, {0, 40, 0}},
                {"straight ahead", {0, 0, -10}, {0, 0, 0}}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Matrix view = matrixLookAtLH(r.eye, r.at, {0, 1, 0});
        expectNear(vec3TransformCoord(r.eye, view), {0, 0, 0});
        Vec3 at = vec3TransformCoord(r.at, view);
        EXPECT_NEAR(at.x, 0, 1e-3);
        EXPECT_NEAR(at.y, 0, 1e-3);
        // The target lands on +z at its distance from the eye: for the default camera sqrt(3 * 100
        // * 100), about 173.2. The tolerance is wider here because float rounding grows with the
        // size of the value.
        EXPECT_NEAR(at.z, vec3Length(vec3Sub(r.at, r.eye)), 1e-2);
    }
}

TEST(GfxMath, PerspectiveMapsNearAndFarToDepthZeroAndOne)
{
    Matrix p = matrixPerspectiveFovLH(3.14159265f / 4, 4.0f / 3.0f, 1.0f, 100.0f);
    EXPECT_NEAR(vec3TransformCoord({0, 0, 1}, p).z, 0.0f, 1e-5);
    // Depth holds only after the division by w, which equals z: at z = 100 it is (100 * 100/99 -
    // 100/99) / 100 = 1.
    EXPECT_NEAR(vec3TransformCoord({0, 0, 100}, p).z, 1.0f, 1e-5);
    // Left-handed: +x stays right, the w row takes z.
    EXPECT_GT(vec3TransformCoord({1, 0, 10}, p).x, 0.0f);
    EXPECT_FLOAT_EQ(p.m[2][3], 1.0f);
    EXPECT_NEAR(p.m[1][1], 1.0f / std::tan(3.14159265f / 8), 1e-5);
}

TEST(GfxMath, InverseUndoesTransformsAndRefusesSingular)
{
    Matrix m = matrixMultiply(matrixMultiply(matrixScaling(2, 3, 4), matrixRotationY(0.7f)), matrixTranslation(5, -6, 7));
    Matrix inv;
    ASSERT_TRUE(matrixInverse(m, inv));
    Matrix id = matrixMultiply(m, inv);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(id.m[i][j], i == j ? 1.0f : 0.0f, 1e-5);
    // A zero scale flattens y, so the determinant is 0 and no inverse exists.
    EXPECT_FALSE(matrixInverse(matrixScaling(1, 0, 1), inv));
}

TEST(GfxMath, RotationsFollowTheLeftHandedConvention)
{
    struct Row {
        const char* name;
        Matrix m;
        Vec3 in, out;
    } rows[] = {
        {"Y turns +z to +x", matrixRotationY(3.14159265f / 2), {0, 0, 1}, {1, 0, 0}},
        {"X turns +y to +z", matrixRotationX(3.14159265f / 2), {0, 1, 0}, {0, 0, 1}},
        {"Z turns +x to +y", matrixRotationZ(3.14159265f / 2), {1, 0, 0}, {0, 1, 0}},
        {"translation moves points", matrixTranslation(1, 2, 3), {1, 1, 1}, {2, 3, 4}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        expectNear(vec3TransformCoord(r.in, r.m), r.out);
    }
    // Directions ignore the translation row.
    expectNear(vec3TransformNormal({1, 0, 0}, matrixTranslation(5, 5, 5)), {1, 0, 0});
}

TEST(GfxMath, RayTriangleAndRayBox)
{
    float d, u, v;
    // The plane is 5 units away and the direction is 2 long, so the hit lies at 5 / 2 = 2.5.
    EXPECT_TRUE(intersectTriangle({0, 0, 5}, {1, 0, 5}, {0, 1, 5}, {0.2f, 0.2f, 0}, {0, 0, 2}, d, u, v));
    EXPECT_NEAR(d, 2.5f, 1e-5); // in units of the direction's length
    // 0.8 + 0.8 exceeds 1, so the ray passes beyond the slanted edge.
    EXPECT_FALSE(intersectTriangle({0, 0, 5}, {1, 0, 5}, {0, 1, 5}, {0.8f, 0.8f, 0}, {0, 0, 1}, d, u, v));
    // This triangle lies behind the origin; a hit at a negative distance must not count.
    EXPECT_FALSE(intersectTriangle({0, 0, -5}, {1, 0, -5}, {0, 1, -5}, {0.2f, 0.2f, 0}, {0, 0, 1}, d, u, v));
    EXPECT_TRUE(intersectBox({-1, -1, -1}, {1, 1, 1}, {0, 0, -10}, {0, 0, 1}, d));
    EXPECT_NEAR(d, 9.0f, 1e-5);
    EXPECT_FALSE(intersectBox({-1, -1, -1}, {1, 1, 1}, {3, 0, -10}, {0, 0, 1}, d));
}

}

/*
 * Matrix, vector and picking functions for a left-handed system. Vectors are rows multiplied from
 * the left, so translation sits in row 3 and in a product the left matrix acts first. The view and
 * projection builders follow the same layout, which lets vec3Project() chain world, view and
 * projection in that order. The functions keep no state; the ray tests report a hit by their
 * return value and the details through reference parameters.
 */
#include "platform/gfx/GfxMath.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace platform::gfx {

Matrix matrixIdentity() { return Matrix{}; }

// The left factor acts first: scaling by 2 times translation by 5 takes x = 1 to 7, the reverse
// order to 12. The result is built in a local, so it may be assigned back to a or b.
Matrix matrixMultiply(const Matrix& a, const Matrix& b)
{
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k)
                s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    return r;
}

bool matrixInverse(const Matrix& in, Matrix& out)
{
    // Gauss-Jordan with partial pivoting, in double for stable picking.
    double a[4][8];
    // The left half starts as the input and the right half as the identity. The steps that turn
    // the left half into the identity turn the right half into the inverse.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            a[i][j] = in.m[i][j];
            a[i][j + 4] = i == j ? 1.0 : 0.0;
        }
    for (int c = 0; c < 4; ++c) {
        int pivot = c;
        // Takes the largest entry left in the column, which limits rounding errors and copes with
        // a 0 on the diagonal.
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c]))
                pivot = r;
        // No usable pivot means the matrix is singular or close to it; out is then left as it was.
        // The limit is absolute, so it depends on the scale of the matrix.
        if (std::fabs(a[pivot][c]) < 1e-12)
            return false;
        if (pivot != c)
            for (int j = 0; j < 8; ++j)
                std::swap(a[c][j], a[pivot][j]);
        double inv = 1.0 / a[c][c];
        for (int j = 0; j < 8; ++j)
            a[c][j] *= inv;
        for (int r = 0; r < 4; ++r) {
            if (r == c || a[r][c] == 0.0)
                continue;
            double f = a[r][c];
            for (int j = 0; j < 8; ++j)
                a[r][j] -= f * a[c][j];
        }
    }
    // Written after the work is done, so in and out may be the same matrix.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out.m[i][j] = static_cast<float>(a[i][j + 4]);
    return true;
}

Matrix matrixTranspose(const Matrix& in)
{
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = in.m[j][i];
    return r;
}

Matrix matrixTranslation(float x, float y, float z)
{
    Matrix r;
    r.m[3][0] = x, r.m[3][1] = y, r.m[3][2] = z;
    return r;
}

Matrix matrixScaling(float x, float y, float z)
{
    Matrix r;
    r.m[0][0] = x, r.m[1][1] = y, r.m[2][2] = z;
    return r;
}

Matrix matrixRotationX(float angle)
{
    Matrix r;
    float c = std::cos(angle), s = std::sin(angle);
    // A positive angle turns +y towards +z; at a quarter turn (0,1,0) becomes about (0,0,1).
    r.m[1][1] = c, r.m[1][2] = s, r.m[2][1] = -s, r.m[2][2] = c;
    return r;
}

Matrix matrixRotationY(float angle)
{
    Matrix r;
    float c = std::cos(angle), s = std::sin(angle);
    // The signs are mirrored against the other two axes: a positive angle turns +z towards +x.
    r.m[0][0] = c, r.m[0][2] = -s, r.m[2][0] = s, r.m[2][2] = c;
    return r;
}

Matrix matrixRotationZ(float angle)
{
    Matrix r;
    float c = std::cos(angle), s = std::sin(angle);
    // A positive angle turns +x towards +y.
    r.m[0][0] = c, r.m[0][1] = s, r.m[1][0] = -s, r.m[1][1] = c;
    return r;
}

Matrix matrixLookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up)
{
    Vec3 z = vec3Normalize(vec3Sub(at, eye));
    // When up is parallel to the viewing direction the cross product is zero, and vec3Normalize()
    // gives a zero vector; x and y then vanish and the matrix cannot be inverted.
    Vec3 x = vec3Normalize(vec3Cross(up, z));
    // Needs no normalising, as z and x are already unit vectors at right angles.
    Vec3 y = vec3Cross(z, x);
    Matrix r;
    r.m[0][0] = x.x, r.m[0][1] = y.x, r.m[0][2] = z.x, r.m[0][3] = 0;
    r.m[1][0] = x.y, r.m[1][1] = y.y, r.m[1][2] = z.y, r.m[1][3] = 0;
    r.m[2][0] = x.z, r.m[2][1] = y.z, r.m[2][2] = z.z, r.m[2][3] = 0;
    // Moves the eye to the origin, expressed along the new axes.
    r.m[3][0] = -vec3Dot(x, eye), r.m[3][1] = -vec3Dot(y, eye), r.m[3][2] = -vec3Dot(z, eye), r.m[3][3] = 1;
    return r;
}

Matrix matrixPerspectiveFovLH(float fovY, float aspect, float zNear, float zFar)
{
    float yScale = 1.0f / std::tan(fovY / 2.0f);
    float xScale = yScale / aspect;
    Matrix r;
    r.m[0][0] = xScale;
    r.m[1][1] = yScale;
    // Maps depth to 0 to 1 after the division by w, which is the view-space z. With zNear 1 and
    // zFar 5 the terms are 1.25 and -1.25: z = 1 gives 0, and z = 5 gives 5 / 5 = 1. Equal planes
    // would divide by zero.
    r.m[2][2] = zFar / (zFar - zNear);
    r.m[2][3] = 1.0f;
    r.m[3][2] = -zNear * zFar / (zFar - zNear);
    r.m[3][3] = 0.0f;
    return r;
}

Matrix matrixOrthoOffCenterLH(float l, float rgt, float b, float t, float zn, float zf)
{
    Matrix r;
    r.m[0][0] = 2.0f / (rgt - l);
    r.m[1][1] = 2.0f / (t - b);
    r.m[2][2] = 1.0f / (zf - zn);
    // With l = 0 and rgt = 800 the scale is 0.0025 and this is -1, so x = 0 lands on -1 and x =
    // 800 on 1. Passing b larger than t makes y grow downwards.
    r.m[3][0] = (l + rgt) / (l - rgt);
    r.m[3][1] = (t + b) / (b - t);
    r.m[3][2] = zn / (zn - zf);
    return r;
}

Vec3 vec3Add(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 vec3Sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 vec3Scale(const Vec3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float vec3Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 vec3Cross(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float vec3Length(const Vec3& a) { return std::sqrt(vec3Dot(a, a)); }
Vec3 vec3Normalize(const Vec3& a)
{
    float len = vec3Length(a);
    // A zero vector stays zero and is not divided by its length.
    return len > 0 ? vec3Scale(a, 1.0f / len) : Vec3{};
}

Vec3 vec3TransformCoord(const Vec3& v, const Matrix& m)
{
    float x = v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + m.m[3][0];
    float y = v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + m.m[3][1];
    float z = v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + m.m[3][2];
    float w = v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + m.m[3][3];
    // Skips the division for w = 1, where it changes nothing, and for w = 0, where the undivided
    // coordinates are returned.
    if (w != 0.0f && w != 1.0f)
        x /= w, y /= w, z /= w;
    return {x, y, z};
}

// Leaves out row 3, so directions turn and scale but do not move. The result is not brought back
// to unit length.
Vec3 vec3TransformNormal(const Vec3& v, const Matrix& m)
{
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
            v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
}

Vec3 vec3Project(const Vec3& v, const Viewport& vp, const Matrix& proj, const Matrix& view, const Matrix& world)
{
    Matrix all = matrixMultiply(matrixMultiply(world, view), proj);
    Vec3 c = vec3TransformCoord(v, all);
    // The y axis flips because screen rows grow downwards. In an 800 by 600 viewport at 0,0, a
    // projected point (0.5, 0.5) lands on (600, 150).
    return {vp.x + (1.0f + c.x) * vp.width / 2.0f, vp.y + (1.0f - c.y) * vp.height / 2.0f,
            vp.minZ + c.z * (vp.maxZ - vp.minZ)};
}

// The Möller-Trumbore test, hitting both faces. u and v are the weights of v1 and v2, and dist
// counts in lengths of dir. For the triangle (0,0,0), (1,0,0), (0,1,0) and a ray from (0.25, 0.25,
// -2) along +z, det is -1, u and v are 0.25 and dist is 2. The outputs can be overwritten even
// when the result is false.
bool intersectTriangle(const Vec3& v0, const Vec3& v1, const Vec3& v2, const Vec3& origin, const Vec3& dir,
                       float& dist, float& u, float& v)
{
    Vec3 e1 = vec3Sub(v1, v0), e2 = vec3Sub(v2, v0);
    Vec3 p = vec3Cross(dir, e2);
    float det = vec3Dot(e1, p);
    // The ray runs nearly parallel to the plane, or the triangle has no area.
    if (std::fabs(det) < 1e-12f)
        return false;
    float inv = 1.0f / det;
    Vec3 t = vec3Sub(origin, v0);
    u = vec3Dot(t, p) * inv;
    if (u < 0.0f || u > 1.0f)
        return false;
    Vec3 q = vec3Cross(t, e1);
    v = vec3Dot(dir, q) * inv;
    if (v < 0.0f || u + v > 1.0f)
        return false;
    dist = vec3Dot(e2, q) * inv;
    // A negative distance means the triangle lies behind the origin.
    return dist >= 0.0f;
}

bool intersectBox(const Vec3& boxMin, const Vec3& boxMax, const Vec3& origin, const Vec3& dir, float& dist)
{
    // Cuts the ray down to the stretch inside all three pairs of planes. Starting at 0 rejects
    // boxes behind the origin and gives dist 0 when the origin is inside.
    float tMin = 0.0f, tMax = std::numeric_limits<float>::max();
    const float o[3] = {origin.x, origin.y, origin.z}, d[3] = {dir.x, dir.y, dir.z};
    const float lo[3] = {boxMin.x, boxMin.y, boxMin.z}, hi[3] = {boxMax.x, boxMax.y, boxMax.z};
    for (int i = 0; i < 3; ++i) {
        // Parallel to this pair of planes, the ray must already lie between them; this also avoids
        // dividing by zero.
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < lo[i] || o[i] > hi[i])
                return false;
            continue;
        }
        // For a box from 0 to 1 on x, an origin at -2 and direction 1, the ray enters at 2 and
        // leaves at 3. A negative direction gives them in reverse, hence the swap.
        float t1 = (lo[i] - o[i]) / d[i], t2 = (hi[i] - o[i]) / d[i];
        if (t1 > t2)
            std::swap(t1, t2);
        tMin = std::max(tMin, t1);
        tMax = std::min(tMax, t2);
        if (tMin > tMax)
            return false;
    }
    dist = tMin;
    return true;
}

}

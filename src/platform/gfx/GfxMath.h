#pragma once
// Matrix and vector functions in the left-handed, row-vector convention of
// GfxTypes.h (the same results as the classic fixed-function helper library).

#include "platform/gfx/GfxTypes.h"

namespace platform::gfx {

Matrix matrixIdentity();
Matrix matrixMultiply(const Matrix& a, const Matrix& b); // a then b: p * a * b
// Returns false (and leaves out unchanged) for a singular matrix.
bool matrixInverse(const Matrix& in, Matrix& out);
Matrix matrixTranspose(const Matrix& in);
Matrix matrixTranslation(float x, float y, float z);
Matrix matrixScaling(float x, float y, float z);
Matrix matrixRotationX(float angle);
Matrix matrixRotationY(float angle);
Matrix matrixRotationZ(float angle);
Matrix matrixLookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up);
Matrix matrixPerspectiveFovLH(float fovY, float aspect, float zNear, float zFar);
Matrix matrixOrthoOffCenterLH(float left, float right, float bottom, float top, float zNear, float zFar);

Vec3 vec3Add(const Vec3& a, const Vec3& b);
Vec3 vec3Sub(const Vec3& a, const Vec3& b);
Vec3 vec3Scale(const Vec3& a, float s);
float vec3Dot(const Vec3& a, const Vec3& b);
Vec3 vec3Cross(const Vec3& a, const Vec3& b);
float vec3Length(const Vec3& a);
Vec3 vec3Normalize(const Vec3& a);
// Point transform with the divide by w.
Vec3 vec3TransformCoord(const Vec3& v, const Matrix& m);
// Direction transform: the translation row is ignored.
Vec3 vec3TransformNormal(const Vec3& v, const Matrix& m);
// Object space to viewport pixels (x, y) and depth (z).
Vec3 vec3Project(const Vec3& v, const Viewport& vp, const Matrix& proj, const Matrix& view, const Matrix& world);

// Ray against one triangle (both faces). dist is in units of the direction's
// length (hit = origin + dist * dir); u, v are the barycentric weights of v1 and v2.
bool intersectTriangle(const Vec3& v0, const Vec3& v1, const Vec3& v2, const Vec3& origin, const Vec3& dir,
                       float& dist, float& u, float& v);
// Ray against an axis-aligned box; dist of the entry point (0 when the origin is inside).
bool intersectBox(const Vec3& boxMin, const Vec3& boxMax, const Vec3& origin, const Vec3& dir, float& dist);

}

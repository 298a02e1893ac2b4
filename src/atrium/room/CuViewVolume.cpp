#include "atrium/room/CuViewVolume.h"

#include "platform/gfx/GfxMath.h"

using namespace platform::gfx;

CuViewVolume::CuViewVolume(const Matrix& m)
{
    // Clip coordinate i of p is p . column i; inside: -w <= x, y <= w and
    // -w <= z <= w (the near plane of either depth convention, or further out).
    auto column = [&](int i) { return Plane{m.m[0][i], m.m[1][i], m.m[2][i], m.m[3][i]}; };
    auto sum = [](const Plane& p, const Plane& q, float sign) {
        return Plane{p.a + sign * q.a, p.b + sign * q.b, p.c + sign * q.c, p.d + sign * q.d};
    };
    const Plane w = column(3);
    for (int i = 0; i < 3; ++i) {
        m_planes[size_t(2 * i)] = sum(w, column(i), 1.0f);
        m_planes[size_t(2 * i + 1)] = sum(w, column(i), -1.0f);
    }
}

CuViewVolume CuViewVolume::of(const IGfxDevice& device)
{
    return CuViewVolume(
        matrixMultiply(device.getTransform(TransformKind::View), device.getTransform(TransformKind::Projection)));
}

bool CuViewVolume::outside(const Vec3& lo, const Vec3& hi) const
{
    for (const Plane& p : m_planes) {
        // The corner furthest along the plane's normal.
        const float x = p.a >= 0 ? hi.x : lo.x;
        const float y = p.b >= 0 ? hi.y : lo.y;
        const float z = p.c >= 0 ? hi.z : lo.z;
        if (p.a * x + p.b * y + p.c * z + p.d < 0)
            return true;
    }
    return false;
}

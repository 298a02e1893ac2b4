/*
 * Every change of eye or look-at point goes through setLookAt, which rebuilds the view matrix with
 * it, so the two stay in step. The projection is set on its own.
 */
#include "toolkit/CuCamera.h"

#include "platform/gfx/GfxMath.h"
#include "toolkit/CuD3dDevice.h"
#include "toolkit/CuDeviceManager.h"

using namespace platform::gfx;

CuCamera::CuCamera() { setLookAt(&m_eye, &m_at, &m_up); }

void CuCamera::setLookAt(const Vec3* eye, const Vec3* at, const Vec3* up)
{
    if (!eye || !at || !up)
        return;
    // Copied first, because the pointers may point at this camera's own members, as in the
    // constructor.
    Vec3 e = *eye, a = *at, u = *up;
    m_eye = e, m_at = a, m_up = u;
    m_view = matrixLookAtLH(e, a, u);
    m_eyeInView = vec3TransformCoord(e, m_view);
}

void CuCamera::setLookAt(const Vec3& eye, const Vec3& at)
{
    Vec3 up{0, 1, 0};
    setLookAt(&eye, &at, &up);
}

void CuCamera::setProjection(float fov, float aspect, float zNear, float zFar)
{
    m_fov = fov, m_aspect = aspect, m_near = zNear, m_far = zFar;
    m_projection = matrixPerspectiveFovLH(fov, aspect, zNear, zFar);
}

void CuCamera::setHeightLimits(float minimum, float maximum, float step)
{
    m_minHeight = minimum, m_maxHeight = maximum, m_heightStep = step;
}

bool CuCamera::onMouseWheel(uintptr_t wParam, intptr_t)
{
    // The wheel delta is the signed high word: 0xFF88 there means -120.
    int16_t delta = static_cast<int16_t>((wParam >> 16) & 0xFFFF);
    Vec3 eye = m_eye, at = m_at;
    // The limit is tested before the step, so a step can pass it: with maximum 100 and step 30, an
    // eye at 90 goes to 120.
    if (delta > 0 && eye.y < m_maxHeight) {
        eye.y += m_heightStep;
        at.z -= m_heightStep * 0.5f;
    } else if (delta < 0 && eye.y > m_minHeight) {
        eye.y -= m_heightStep;
        at.z += m_heightStep * 0.5f;
    } else {
        return false;
    }
    Vec3 up{0, 1, 0};
    setLookAt(&eye, &at, &up);
    return true;
}

CuPickRay CuCamera::getPickRay(const CuD3dDevice& device, int32_t x, int32_t y) const
{
    CuPickRay ray;
    if (!device)
        return ray;
    CuDeviceLock lock(device);
    IGfxDevice* d = device.get();
    Viewport vp = d->getViewport();
    Matrix proj = d->getTransform(TransformKind::Projection);
    Matrix view = d->getTransform(TransformKind::View);
    Matrix inv;
    if (vp.width == 0 || vp.height == 0 || !matrixInverse(view, inv))
        return ray;
    // Maps the pixel to -1..1 and undoes the projection's scale: x = 200 of width 800 gives -0.5 /
    // m[0][0]. y is negated because client rows run downward.
    float vx = ((2.0f * x / vp.width) - 1.0f) / proj.m[0][0];
    float vy = -((2.0f * y / vp.height) - 1.0f) / proj.m[1][1];
    // Turns the view-space direction (vx, vy, 1) into world space; the result is not normalised.
    ray.direction = {vx * inv.m[0][0] + vy * inv.m[1][0] + inv.m[2][0],
                     vx * inv.m[0][1] + vy * inv.m[1][1] + inv.m[2][1],
                     vx * inv.m[0][2] + vy * inv.m[1][2] + inv.m[2][2]};
    ray.origin = {inv.m[3][0], inv.m[3][1], inv.m[3][2]};
    return ray;
}

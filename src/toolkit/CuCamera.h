#pragma once
// The camera of a 3D scene: left-handed look-at view and perspective
// projection, the eye-height range and step of the wheel zoom, and the pick
// ray through a client point.

#include "platform/gfx/GfxTypes.h"
#include "toolkit/CuModel3D.h"

#include <cstdint>

class CuD3dDevice;

class CuCamera {
public:
    CuCamera();

    void setLookAt(const platform::gfx::Vec3* eye, const platform::gfx::Vec3* at, const platform::gfx::Vec3* up);
    void setLookAt(const platform::gfx::Vec3& eye, const platform::gfx::Vec3& at);
    void setProjection(float fov, float aspect, float zNear, float zFar);
    void setHeightLimits(float minimum, float maximum, float step);
    // Wheel up raises the eye one step (while below the maximum) and slides the
    // look-at point back by half a step; wheel down the reverse. True when moved.
    bool onMouseWheel(uintptr_t wParam, intptr_t lParam);
    // The ray through client point (x, y), from the device's viewport and
    // transforms (what was last drawn), not from this record.
    CuPickRay getPickRay(const CuD3dDevice& device, int32_t x, int32_t y) const;

    const platform::gfx::Matrix& viewMatrix() const { return m_view; }
    const platform::gfx::Matrix& projectionMatrix() const { return m_projection; }
    const platform::gfx::Vec3& eye() const { return m_eye; }
    const platform::gfx::Vec3& lookAt() const { return m_at; }
    const platform::gfx::Vec3& up() const { return m_up; }
    const platform::gfx::Vec3& eyeInView() const { return m_eyeInView; }
    float fov() const { return m_fov; }
    float aspect() const { return m_aspect; }
    float nearPlane() const { return m_near; }
    float farPlane() const { return m_far; }

    float userValue[5] = {0, 0, 0, 0, 0}; // for the owner's use

private:
    platform::gfx::Matrix m_view;
    platform::gfx::Matrix m_projection;
    platform::gfx::Vec3 m_eye{100, 100, -100}, m_at{0, 0, 0}, m_up{0, 1, 0};
    platform::gfx::Vec3 m_eyeInView;
    float m_fov = 0, m_aspect = 0, m_near = 0, m_far = 0;
    float m_maxHeight = 0, m_minHeight = 0, m_heightStep = 0;
};

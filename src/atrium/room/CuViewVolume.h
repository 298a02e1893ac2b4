#pragma once
// What the camera can see: the six planes of a view and projection, and
// whether a box in world space lies wholly outside them, so its faces can
// be left out of a frame without changing a pixel. Conservative: a box
// that merely lies beside a corner of the volume counts as seen.

#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/IGfxDevice.h"

#include <array>

class CuViewVolume {
public:
    // Points p (row vectors) with p * viewProjection inside the clip volume.
    explicit CuViewVolume(const platform::gfx::Matrix& viewProjection);
    // The device's view and projection as they stand.
    static CuViewVolume of(const platform::gfx::IGfxDevice& device);

    // True when the box from lo to hi lies wholly behind one of the planes.
    bool outside(const platform::gfx::Vec3& lo, const platform::gfx::Vec3& hi) const;

private:
    struct Plane {
        float a, b, c, d; // a x + b y + c z + d >= 0 inside
    };
    std::array<Plane, 6> m_planes{};
};

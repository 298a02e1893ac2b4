/*
 * Zooms and aims a camera and checks the eye, look-at point and pick rays that result. The zoom
 * and default tests need no device. The pick test borrows the fixture's 320x200 view and hands the
 * camera's transforms to its device before asking for rays.
 */
#include "ViewFixture.h"

#include "platform/gfx/GfxMath.h"
#include "toolkit/CuCamera.h"
#include "toolkit/CuDeviceManager.h"

using namespace platform::gfx;

namespace {

// The delta sits in the high word. Going through uint16_t stops sign extension: -120 becomes
// 0xFF88, then 0xFF880000.
uintptr_t wheel(int16_t delta) { return static_cast<uintptr_t>(static_cast<uint16_t>(delta)) << 16; }

TEST(CuCamera, WheelZoomStepsBetweenTheHeights)
{
    CuCamera cam;
    cam.setLookAt(Vec3{0, 20, -50}, Vec3{0, 0, 0});
    cam.setHeightLimits(10, 30, 5);
    // Rows run on one camera, so each starts where the last ended. The delta's sign alone counts:
    // 240 and -1 both move one 5-unit step. The look-at z shifts by half the height change, the
    // other way: eye y 20 to 25 gives z -2.5.
    struct Row {
        const char* name;
        int16_t delta;
        bool moved;
        float eyeY, atZ;
    } rows[] = {{"up", 120, true, 25, -2.5f},         {"up to the maximum", 240, true, 30, -5},
                {"no further up", 120, false, 30, -5}, {"delta 0", 0, false, 30, -5},
                {"down", -120, true, 25, -2.5f},      {"down", -1, true, 20, 0},
                {"down", -120, true, 15, 2.5f},       {"down to the minimum", -120, true, 10, 5},
                {"no further down", -120, false, 10, 5}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(cam.onMouseWheel(wheel(r.delta), 0), r.moved);
        EXPECT_FLOAT_EQ(cam.eye().y, r.eyeY);
        EXPECT_FLOAT_EQ(cam.lookAt().z, r.atZ);
    }
    // The view follows the eye.
    EXPECT_NEAR(vec3TransformCoord(cam.eye(), cam.viewMatrix()).z, 0.0f, 1e-4);
}

TEST(CuCamera, ConstructionLooksFromTheDefaultEye)
{
    CuCamera cam;
    EXPECT_FLOAT_EQ(cam.eye().x, 100);
    EXPECT_FLOAT_EQ(cam.eye().z, -100);
    EXPECT_NEAR(cam.eyeInView().z, 0.0f, 1e-4);
    EXPECT_FLOAT_EQ(cam.projectionMatrix().m[2][3], 0.0f); // identity until setProjection
    cam.setLookAt(nullptr, &cam.lookAt(), &cam.up()); // a missing vector changes nothing
    EXPECT_FLOAT_EQ(cam.eye().y, 100);
}

using CuCameraPickTest = ViewFixture;

TEST_F(CuCameraPickTest, RaysStartAtTheEyeAndPassThroughTheirPixel)
{
    CuCamera cam;
    cam.setLookAt(Vec3{10, 80, -120}, Vec3{0, 0, 0});
    cam.setProjection(0.8f, 320.0f / 200.0f, 1, 1000);
    setCameraTransforms(view.device(), cam);
    CuPickRay centre = cam.getPickRay(view.device(), 160, 100);
    EXPECT_NEAR(centre.origin.x, 10, 1e-3);
    EXPECT_NEAR(centre.origin.y, 80, 1e-3);
    EXPECT_NEAR(centre.origin.z, -120, 1e-3);
    Vec3 forward = vec3Normalize(vec3Sub(cam.lookAt(), cam.eye()));
    Vec3 dir = vec3Normalize(centre.direction);
    EXPECT_NEAR(vec3Dot(forward, dir), 1.0f, 1e-5);

    // A world point projected to a pixel lies on that pixel's ray.
    Vec3 point{25, 10, 30};
    Vec3 pixel = vec3Project(point, view.device().get()->getViewport(), cam.projectionMatrix(), cam.viewMatrix(), Matrix{});
    // Truncation can move the ray almost a pixel each way, about 0.006 radians here; the cosine
    // then drops by some 0.00002, within the tolerance.
    CuPickRay ray = cam.getPickRay(view.device(), static_cast<int32_t>(pixel.x), static_cast<int32_t>(pixel.y));
    Vec3 toPoint = vec3Normalize(vec3Sub(point, ray.origin));
    EXPECT_NEAR(vec3Dot(toPoint, vec3Normalize(ray.direction)), 1.0f, 1e-4);
}

}

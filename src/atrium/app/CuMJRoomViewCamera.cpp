/*
 * Moves the room's camera and works out what depends on the view. Moves across the floor shift the
 * eye and the look-at point together, so the viewing angle stays, and they end in setCamera, which
 * asks for a frame and wakes the clock. worldToScreen turns a point into pixels for cullTables,
 * whose two index lists decide which tables pickChair tests and which queue askChairs fills.
 */
#include "atrium/app/CuMJRoomView.h"

#include "atrium/app/CMainFrame.h"
#include "atrium/app/CuMJRoomViewShared.h"
#include "atrium/core/CuLobbyCore.h"
#include "platform/gfx/GfxMath.h"

#include <cmath>

using namespace platform::gfx;
using namespace platform::window;
using namespace roomview;

// The room's camera: moves, the clamp, turning onto a table, projection,
// which tables are on screen and the outline on the mini map.

void CuMJRoomView::setCamera(const Vec3& eye, const Vec3& at)
{
    m_eye = eye;
    m_at = at;
    m_camera.setLookAt(eye, at);
    requestFrame();
    wakeClock();
}

void CuMJRoomView::clampCamera()
{
    Vec3 eye = m_eye, at = m_at;
    bool clamped = false;
    if (eye.x < -18.8f || at.x < -18.8f) {
        eye.x = at.x = -18.8f;
        clamped = true;
    } else if (eye.x > 18.6f || at.x > 18.6f) {
        eye.x = at.x = 18.6f;
        clamped = true;
    }
    // The z limits are pairs 8 apart, so a clamped camera gets a fixed distance from eye to
    // target: an eye at z 6 looking at 14 comes back to 5.06 and 13.06.
    if (eye.z < -18.94f || at.z < -10.94f) {
        eye.z = -18.94f;
        at.z = -10.94f;
        clamped = true;
    } else if (eye.z > 5.06f || at.z > 13.06f) {
        eye.z = 5.06f;
        at.z = 13.06f;
        clamped = true;
    }
    if (clamped)
        setCamera(eye, at);
}

void CuMJRoomView::moveCamera(const Vec3& by, bool clamp)
{
    setCamera(add(m_eye, by), add(m_at, by));
    if (clamp)
        clampCamera();
}

bool CuMJRoomView::keyMove(uint32_t key)
{
    Vec3 eye = m_eye, at = m_at;
    switch (key) {
    case KeyUp:
        // The limit is tested before the step, so a step begun just inside may end past it. False
        // means the camera did not move.
        if (eye.z >= 18.0f)
            return false;
        eye.z += kKeyStep, at.z += kKeyStep;
        break;
    case KeyDown:
        if (eye.z <= -18.0f)
            return false;
        eye.z -= kKeyStep, at.z -= kKeyStep;
        break;
    case KeyRight:
        if (eye.x >= 20.0f)
            return false;
        eye.x += kKeyStep, at.x += kKeyStep;
        break;
    case KeyLeft:
        if (eye.x <= -20.0f)
            return false;
        eye.x -= kKeyStep, at.x -= kKeyStep;
        break;
    case KeyPrior:
        if (eye.y >= kMaxEyeY)
            return false;
        // The look-at point stays while the eye rises or sinks, so the height keys also change the
        // tilt.
        eye.y += kHeightStep;
        break;
    case KeyNext:
        if (eye.y <= kMinEyeY)
            return false;
        eye.y -= kHeightStep;
        break;
    default:
        return false;
    }
    setCamera(eye, at);
    return true;
}

void CuMJRoomView::focusTable(uint32_t chairId)
{
    uint32_t table = 0;
    if (!m_frame.core().hall().locations.getParentId(chairId, table))
        return;
    const int k = tableIndexOf(table);
    if (k < 0)
        return;
    m_flyIn = false;
    const Vec3 target = roomlayout::tablePosition(static_cast<size_t>(k));
    // The shift is the table's offset from the look-at point: from x 2, z 3 to a table at x 5, z
    // -1 it is 3 and -4. Without the clamp the table ends exactly at the look-at point's x and z.
    moveCamera({target.x - m_at.x, 0, target.z - m_at.z}, false);
}

void CuMJRoomView::worldToScreen(const Vec3& p, int32_t& x, int32_t& y) const
{
    const WindowRect r = clientRect();
    const Vec3 v = vec3TransformCoord(p, m_camera.viewMatrix());
    const Matrix& proj = m_camera.projectionMatrix();
    const float d = v.z - m_camera.eyeInView().z;
    // Dividing by a and b below is the perspective divide; a zero depth or factor yields 0, the
    // middle of the window. In a window 1000 wide, xx 0.5 becomes 1.5 * 500 = 750.
    const float a = proj.m[1][1] != 0 ? d / proj.m[1][1] : 0, b = proj.m[0][0] != 0 ? d / proj.m[0][0] : 0;
    const float yy = a != 0 ? v.y / a : 0, xx = b != 0 ? v.x / b : 0;
    x = static_cast<int32_t>((xx + 1) * float(r.width() / 2));
    y = static_cast<int32_t>(float(r.height() / 2) * (1 - yy));
}

void CuMJRoomView::cullTables()
{
    const WindowRect r = clientRect();
    m_visible.clear();
    m_hidden.clear();
    for (int k = static_cast<int>(m_tableIds.size()) - 1; k >= 0; --k) {
        int32_t x = 0, y = 0;
        worldToScreen(roomlayout::tablePosition(static_cast<size_t>(k)), x, y);
        // One point stands for the whole table, so the margins keep a table whose point is just
        // outside: x -100 still passes, y -30 does not.
        const bool onScreen = x >= -130 && x <= r.width() + 130 && y >= -20 && y <= r.height() + 160;
        (onScreen ? m_visible : m_hidden).push_back(k);
    }
}

void CuMJRoomView::updateMiniMapFrame()
{
    const WindowRect r = clientRect();
    const int32_t corners[4][2] = {{0, 0}, {r.width(), 0}, {0, r.height()}, {r.width(), r.height()}};
    float points[8] = {};
    for (int i = 0; i < 4; ++i) {
        const CuPickRay ray = m_camera.getPickRay(device(), corners[i][0], corners[i][1]);
        // A ray almost level with the floor is skipped and its corner keeps 0, 0. Otherwise t
        // reaches the plane y = 0: from height 10 with direction y -0.5 it is 20.
        if (std::fabs(ray.direction.y) < 1e-6f)
            continue;
        // The top corners may look above the horizon: their ray is mirrored onto the floor.
        const float t = i < 2 ? std::fabs(ray.origin.y / ray.direction.y) : -ray.origin.y / ray.direction.y;
        points[2 * i] = ray.origin.x + t * ray.direction.x;
        points[2 * i + 1] = ray.origin.z + t * ray.direction.z;
    }
    m_miniMap.setFrame(points);
}

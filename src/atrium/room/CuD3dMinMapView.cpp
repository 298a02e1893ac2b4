/*
 * Draws the outline over a view from above and converts between ground points and window pixels.
 * The two directions work separately: frameToPixel() scales linearly by the view bounds, while
 * floorPointAt() sends a ray through the camera. setFrame() stores the corners and asks for a
 * frame, and drawScene() then has drawFrame() map and draw them. The projection follows the client
 * area and is set along with the render states.
 */
#include "atrium/room/CuD3dMinMapView.h"

#include "platform/gfx/GfxMath.h"
#include "toolkit/CuDeviceManager.h"

#include <algorithm>
#include <cmath>

using namespace platform::gfx;
using namespace platform::window;

// During construction the virtual call reaches this class's setupCamera(), not an override, so a
// derived view has to set up and apply its own camera. The setup comes first because applyCamera()
// reads the eye and look-at.
CuD3dMinMapView::CuD3dMinMapView()
{
    setupCamera();
    applyCamera();
}

void CuD3dMinMapView::setupCamera()
{
    m_eye = {0, 5, -0.2f};
    m_at = {0, 0, 0};
    m_fovDegrees = 45.0f;
}

bool CuD3dMinMapView::setPerspective()
{
    const WindowRect r = clientRect();
    // A client area of height 0 takes the aspect 1 instead of dividing by zero.
    m_camera.setProjection(m_fovDegrees * 3.14159265f / 180.0f,
                           r.height() ? float(r.width()) / float(r.height()) : 1.0f, 1.0f, 1000.0f);
    return true;
}

void CuD3dMinMapView::setViewBounds(float left, float top, float right, float bottom)
{
    m_left = left, m_top = top, m_right = right, m_bottom = bottom;
}

void CuD3dMinMapView::setFrame(const float (&points)[8])
{
    bool moved = false;
    // Compared with the last outline stored, not the last one offered, so small drifts add up
    // until they pass the tolerance.
    for (int i = 0; i < 8; ++i)
        moved = moved || std::fabs(points[i] - m_frame[i]) > 1e-4f;
    if (!moved)
        return;
    std::copy(points, points + 8, m_frame);
    requestFrame();
}

void CuD3dMinMapView::frameToPixel(float x, float z, float& px, float& py) const
{
    const WindowRect r = clientRect();
    // The bounds must differ on both axes. The scales carry a sign: with top 1, bottom -1 and
    // height 200, sy is -100, so z = 1 gives 0 and z = -1 gives 200.
    const float sx = float(r.width()) / (m_right - m_left), sy = float(r.height()) / (m_bottom - m_top);
    px = (x - m_left) * sx;
    py = (z - m_top) * sy;
}

void CuD3dMinMapView::setRenderStates()
{
    IGfxDevice* d = device().get();
    if (!d)
        return;
    d->setRenderState(RenderState::Lighting, 1);
    d->setRenderState(RenderState::Ambient, 0xFFFFFFFF);
    d->setRenderState(RenderState::ZEnable, 1);
    d->setRenderState(RenderState::CullMode, kCullCcw);
    setPerspective();
}

void CuD3dMinMapView::drawFrame()
{
    IGfxDevice* d = device().get();
    if (!d)
        return;
    float px[4], py[4];
    for (int i = 0; i < 4; ++i)
        frameToPixel(m_frame[2 * i], m_frame[2 * i + 1], px[i], py[i]);
    // Top-left, top-right, bottom-right, bottom-left, back to the start; a
    // wide line as parallel one-pixel lines about its middle.
    const int order[5] = {0, 1, 3, 2, 0};
    const int lines = std::max(1, int(frameWidth() + 0.5f));
    const Color colour = frameColour();
    // Kept to be put back after the outline. Depth testing goes off so that the scene cannot hide
    // the lines.
    const uint32_t lighting = d->getRenderState(RenderState::Lighting), depth = d->getRenderState(RenderState::ZEnable);
    d->setRenderState(RenderState::Lighting, 0);
    d->setRenderState(RenderState::ZEnable, 0);
    for (int line = 0; line < lines; ++line) {
        // Centres the copies: three lines get -1, 0 and 1, two get -0.5 and 0.5.
        const float offset = float(line) - float(lines - 1) / 2.0f;
        GfxVertex strip[5];
        for (int i = 0; i < 5; ++i)
            strip[i] = {{px[order[i]] + offset, py[order[i]] + offset, 0}, colour, {0, 0}};
        d->drawPrimitiveUP(PrimitiveType::LineStrip, strip, 5, true);
    }
    d->setRenderState(RenderState::Lighting, lighting);
    d->setRenderState(RenderState::ZEnable, depth);
}

bool CuD3dMinMapView::drawScene()
{
    if (!device().get())
        return false;
    if (m_frameOn)
        drawFrame();
    return true;
}

bool CuD3dMinMapView::floorPointAt(int32_t x, int32_t y, float& worldX, float& worldZ)
{
    if (!device())
        return false;
    setCameraTransforms(device(), m_camera);
    const CuPickRay ray = m_camera.getPickRay(device(), x, y);
    // A ray level with the ground never meets y = 0, and the division below would blow up.
    if (std::fabs(ray.direction.y) < 1e-6f)
        return false;
    const float t = -ray.origin.y / ray.direction.y;
    worldX = ray.origin.x + t * ray.direction.x;
    worldZ = ray.origin.z + t * ray.direction.z;
    return true;
}

intptr_t CuD3dMinMapView::handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled)
{
    if (msg == MsgWindowPosChanged) {
        // A new size: a new projection.
        const intptr_t r = CuD3dView::handleMessage(msg, wParam, lParam, handled);
        // A virtual call, so a derived view's own states are set again as well.
        setRenderStates();
        return r;
    }
    return CuD3dView::handleMessage(msg, wParam, lParam, handled);
}

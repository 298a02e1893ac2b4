/*
 * Draws a small map of the room from above: a background picture, block numbers, a flat coloured
 * box for each table and the outline passed to setFrame(). The setters for tables and outline
 * store what changed and request a frame, and drawScene() paints the layers in a fixed order. The
 * device callbacks load the picture and keep the number controls' resources in step with the
 * device. A click runs the other way, from pixel through a camera ray to a floor point that is
 * sent to the parent window.
 */
#include "atrium/app/CuRoomMiniMapView.h"

#include "atrium/room/CuProgModelCache.h"
#include "platform/gfx/GfxMath.h"
#include "toolkit/CuDeviceManager.h"
#include "toolkit/CuResStore.h"
#include "ui/controls/CuStatic.h"

#include <string>

#include <cmath>

using namespace platform::gfx;
using namespace platform::window;

namespace {

Material flat(ColorValue c)
{
    Material m;
    // The emissive part gives a box its colour whatever light falls on it.
    m.diffuse = m.specular = m.emissive = c;
    m.power = 1.0f;
    return m;
}

}

CuRoomMiniMapView::CuRoomMiniMapView()
{
    // No table state is -1, so the first state set for a table counts as a change and builds its
    // box.
    m_states.fill(-1);
    setupCamera();
}

void CuRoomMiniMapView::setupCamera()
{
    m_materials[SomeSeated] = flat({0, 1, 0, 1});
    m_materials[Full] = flat({1, 0, 0, 2.0f / 3.0f});
    m_materials[Full].ambient = {1, 0, 0, 1};
    m_materials[Empty] = flat({1, 1, 0, 1});
    m_materials[Own] = flat({0, 0, 0.9333f, 1});
    // The small z offset keeps the view from being exactly vertical, where a look-at with a
    // vertical up direction has no defined result.
    m_camera.setLookAt(Vec3{0, 40, -0.2f}, Vec3{0, 0, 0});
}

// Requests no frame: new bounds show the next time the map is drawn.
void CuRoomMiniMapView::setViewBounds(float left, float top, float right, float bottom)
{
    m_left = left, m_top = top, m_right = right, m_bottom = bottom;
}

// The points are four x, z pairs: top-left, top-right, bottom-left, bottom-right. Changes of up to
// 0.0001 count as none, so repeating the same outline costs no redraw.
void CuRoomMiniMapView::setFrame(const float (&points)[8])
{
    bool moved = false;
    for (int i = 0; i < 8; ++i)
        moved = moved || std::fabs(points[i] - m_frame[i]) > 1e-4f;
    if (!moved)
        return;
    std::copy(points, points + 8, m_frame);
    requestFrame();
}

void CuRoomMiniMapView::colourBox(size_t k, const Material& material)
{
    CuModel3D& box = m_boxes[k];
    // Size and place are set just once, when the box is first built; later calls change the colour
    // alone.
    if (!box.isLoaded()) {
        CuProgModelCache(device()).createBox(box, 0, nullptr);
        box.setScale(1.4f, 0.1f, 1.4f);
        const Vec3 at = roomlayout::tablePosition(k);
        box.setPosition(at.x, at.y, at.z);
    }
    // One material: rebuild the box's list (the mesh and placement stay).
    const Matrix world = box.getWorldMatrix();
    CuProgModelCache(device()).createBox(box, 0, &material);
    box.setWorldMatrix(world);
}

void CuRoomMiniMapView::setTableState(size_t k, int state)
{
    if (k >= m_boxes.size() || state < Empty || state > Full)
        return;
    // Stands before the check for an unchanged state, so a table that stays full is counted on
    // each call.
    if (state == Full)
        ++m_fullTables;
    if (m_states[k] == state)
        return;
    m_states[k] = state;
    colourBox(k, m_materials[state]);
    requestFrame();
}

// A later setTableState() replaces this mark, so the own table has to be set after the table
// states.
void CuRoomMiniMapView::setOwnTable(size_t k)
{
    if (k >= m_boxes.size() || m_states[k] == Own)
        return;
    m_states[k] = Own;
    colourBox(k, m_materials[Own]);
    requestFrame();
}

PresentParameters& CuRoomMiniMapView::getPresentParameters(PresentParameters& out)
{
    // Made at its final size: no later resize would size the back buffer.
    CuD3dView::getPresentParameters(out);
    out.backBufferWidth = kWidth;
    out.backBufferHeight = kHeight;
    return out;
}

void CuRoomMiniMapView::setRenderStates()
{
    IGfxDevice* d = device().get();
    if (!d)
        return;
    d->setRenderState(RenderState::Lighting, 1);
    d->setRenderState(RenderState::Ambient, 0xFFFFFFFF);
    d->setRenderState(RenderState::ZEnable, 1);
    d->setRenderState(RenderState::CullMode, kCullCcw);
    const WindowRect r = clientRect();
    // The field of view is 45 degrees in radians; a client area without height gets an aspect of 1
    // instead of a division by zero.
    m_camera.setProjection(45.0f * 3.14159265f / 180.0f, r.height() ? float(r.width()) / float(r.height()) : 1.0f,
                           1.0f, 1000.0f);
}

void CuRoomMiniMapView::OnDeviceCreated()
{
    if (CuResStore* store = getResStoreOfDevice(device().get()))
        m_background = store->loadTexture(NzFoundation::CzString("HallRes/BG_map.dds"));
    m_resources.OnD3D9CreateDevice(device().get());
    m_resources.OnD3D9ResetDevice();
    // The controls outlive the device, so a second creation does not add them again.
    if (m_numbers.GetControlCount() == 0) {
        // One number over each block, in the order of the blocks (0 to 2 in the upper row).
        m_numbers.Init(&m_resources, true);
        m_numbers.SetFont(0, u"黑体", 60, 900);
        for (int i = 0; i < 6; ++i) {
            CuStatic* number = nullptr;
            // For i = 4 the text is "5" at x = 17 + 65 * 1 = 82 and y = 16 + 66 * 1 = 82, the
            // middle of the lower row.
            m_numbers.AddStatic(i, std::u16string(1, char16_t(u'1' + i)), 17 + 65 * (i % 3), 16 + 66 * (i / 3), 50, 50,
                                false, &number);
            if (number)
                number->SetTextStyle(0, kNumberColour, DT_CENTER | DT_VCENTER);
        }
    }
    m_numbers.SetSize(clientRect().width(), clientRect().height());
    requestFrame();
}

void CuRoomMiniMapView::OnDeviceLost() { m_resources.OnD3D9LostDevice(); }

void CuRoomMiniMapView::OnDeviceReset()
{
    m_resources.OnD3D9ResetDevice();
    m_numbers.SetSize(clientRect().width(), clientRect().height());
    requestFrame();
}

void CuRoomMiniMapView::frameToPixel(float x, float z, float& px, float& py) const
{
    const WindowRect r = clientRect();
    // The bounds need a width and a height, as both are divisors. With bounds from -10 to 10 on
    // 200 pixels, sx is 10 and x = 5 lands on pixel 150.
    const float sx = float(r.width()) / (m_right - m_left), sy = float(r.height()) / (m_bottom - m_top);
    px = (x - m_left) * sx;
    py = (z - m_top) * sy;
}

void CuRoomMiniMapView::drawBackground()
{
    IGfxDevice* d = device().get();
    if (!m_background)
        return;
    const WindowRect r = clientRect();
    const float w = float(r.width()), h = float(r.height());
    // Just the upper-left 204 x 139 texels are stretched over the window; in a 256 x 256 texture u
    // would be about 0.797 and v about 0.543.
    const float u = 204.0f / float(m_background->width()), v = 139.0f / float(m_background->height());
    const GfxVertex quad[4] = {{{0, 0, 0.999f}, 0xFFFFFFFF, {0, 0}},
                               {{w, 0, 0.999f}, 0xFFFFFFFF, {u, 0}},
                               {{0, h, 0.999f}, 0xFFFFFFFF, {0, v}},
                               {{w, h, 0.999f}, 0xFFFFFFFF, {u, v}}};
    d->setTexture(0, m_background);
    d->drawPrimitiveUP(PrimitiveType::TriangleStrip, quad, 4, true);
    d->setTexture(0, nullptr);
}

void CuRoomMiniMapView::drawFrame()
{
    IGfxDevice* d = device().get();
    float px[4], py[4];
    for (int i = 0; i < 4; ++i)
        frameToPixel(m_frame[2 * i], m_frame[2 * i + 1], px[i], py[i]);
    // Top-left, top-right, bottom-right, bottom-left, back to the start; three pixels wide.
    const int order[5] = {0, 1, 3, 2, 0};
    for (float offset : {-1.0f, 0.0f, 1.0f}) {
        GfxVertex strip[5];
        for (int i = 0; i < 5; ++i)
            strip[i] = {{px[order[i]] + offset, py[order[i]] + offset, 0}, kFrameColour, {0, 0}};
        d->drawPrimitiveUP(PrimitiveType::LineStrip, strip, 5, true);
    }
}

bool CuRoomMiniMapView::drawScene()
{
    IGfxDevice* d = device().get();
    if (!d)
        return false;
    // Flat boxes seen from above never hide one another: no depth test, and
    // the picture beneath them writes no depth either.
    d->setRenderState(RenderState::ZEnable, 0);
    d->setRenderState(RenderState::ZWriteEnable, 0);
    d->setRenderState(RenderState::Lighting, 0);
    drawBackground();
    m_numbers.OnRender(1.0f);
    // Set again after the numbers, so that the boxes do not depend on states left by the controls'
    // drawing.
    d->setRenderState(RenderState::ZEnable, 0);
    d->setRenderState(RenderState::ZWriteEnable, 0);
    d->setRenderState(RenderState::Lighting, 1);
    setCameraTransforms(device(), m_camera);
    for (CuModel3D& box : m_boxes)
        box.draw();
    d->setRenderState(RenderState::Lighting, 0);
    // With the depth test off, drawing order decides what is on top, so the outline comes after
    // the boxes.
    drawFrame();
    d->setRenderState(RenderState::Lighting, 1);
    d->setRenderState(RenderState::ZWriteEnable, 1);
    d->setRenderState(RenderState::ZEnable, 1);
    return true;
}

bool CuRoomMiniMapView::floorPointAt(int32_t x, int32_t y, float& worldX, float& worldZ)
{
    if (!device())
        return false;
    setCameraTransforms(device(), m_camera);
    const CuPickRay ray = m_camera.getPickRay(device(), x, y);
    // A ray almost parallel to the floor has no usable crossing, and the division below would blow
    // up.
    if (std::fabs(ray.direction.y) < 1e-6f)
        return false;
    // Solves for height 0: from a height of 40 with a downward direction of -0.8, t is 50.
    const float t = -ray.origin.y / ray.direction.y;
    worldX = ray.origin.x + t * ray.direction.x;
    worldZ = ray.origin.z + t * ray.direction.z;
    return true;
}

intptr_t CuRoomMiniMapView::handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled)
{
    if (msg == MsgLButtonDown) {
        handled = true;
        float x = 0, z = 0;
        // Coordinates travel as whole hundredths, cut toward zero: 3.257 becomes 325. The step
        // through intptr_t keeps negative x values intact, so the receiver must cast wParam back
        // to signed.
        if (parent() && floorPointAt(pointX(lParam), pointY(lParam), x, z))
            parent()->sendMessage(MsgMiniMapClick, static_cast<uintptr_t>(static_cast<intptr_t>(x * 100)),
                                  static_cast<intptr_t>(z * 100));
        return 0;
    }
    if (msg == MsgDestroy)
        m_resources.OnD3D9DestroyDevice();
    if (msg == MsgWindowPosChanged) {
        // The base class goes first; the projection is then worked out from the client area as it
        // is after the change.
        const intptr_t r = CuD3dView::handleMessage(msg, wParam, lParam, handled);
        setRenderStates();
        return r;
    }
    return CuD3dView::handleMessage(msg, wParam, lParam, handled);
}

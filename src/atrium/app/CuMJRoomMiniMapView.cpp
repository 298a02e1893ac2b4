/*
 * Draws a small plan of the room's tables, with a coloured box for a table's state, and turns
 * clicks into floor positions for the parent window. setTableState and setOwnTable record a state,
 * recolour the box through colourBox and request a frame, which drawScene then paints in layers.
 * The device callbacks keep the background and the number labels in step with the graphics device,
 * and the base class adds the outline and the mapping from pixel to floor.
 */
#include "atrium/app/CuMJRoomMiniMapView.h"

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
    // The emissive part shows the colour whatever light falls on the box. Ambient is left at its
    // default, so a caller that wants it sets it afterwards.
    m.diffuse = m.specular = m.emissive = c;
    m.power = 1.0f;
    return m;
}

}

CuMJRoomMiniMapView::CuMJRoomMiniMapView()
{
    // -1 is no table state, so the first state reported for a table always gets past the
    // comparison and has its box made.
    m_states.fill(-1);
    setupCamera();
    applyCamera();
    setViewBounds(-23.6f, 15.6f, 23.6f, -15.6f);
}

void CuMJRoomMiniMapView::setupCamera()
{
    m_materials[SomeSeated] = flat({0, 1, 0, 1});
    m_materials[Full] = flat({1, 0, 0, 2.0f / 3.0f});
    m_materials[Full].ambient = {1, 0, 0, 1};
    m_materials[Empty] = flat({1, 1, 0, 1});
    m_materials[Own] = flat({0, 0, 0.9333f, 1});
    // The whole room: higher above it than the plain map.
    CuD3dMinMapView::setupCamera();
    // Set after the base call, so that the base's own camera values cannot replace it.
    m_eye = {0, 40, -0.2f};
}

void CuMJRoomMiniMapView::colourBox(size_t k, const Material& material)
{
    CuModel3D& box = m_boxes[k];
    // The box is made, scaled and placed on its first colouring only; later calls go straight to
    // the rebuild.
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

void CuMJRoomMiniMapView::setTableState(size_t k, int state)
{
    if (k >= m_boxes.size() || state < Empty || state > Full)
        return;
    // Counted before the early return below, so a table that is still full counts again on every
    // report: m_fullTables tallies reports, not changes.
    if (state == Full)
        ++m_fullTables;
    if (m_states[k] == state)
        return;
    m_states[k] = state;
    colourBox(k, m_materials[state]);
    requestFrame();
}

void CuMJRoomMiniMapView::setOwnTable(size_t k)
{
    if (k >= m_boxes.size() || m_states[k] == Own)
        return;
    m_states[k] = Own;
    colourBox(k, m_materials[Own]);
    requestFrame();
}

PresentParameters& CuMJRoomMiniMapView::getPresentParameters(PresentParameters& out)
{
    // Made at its final size: no later resize would size the back buffer.
    CuD3dView::getPresentParameters(out);
    out.backBufferWidth = kWidth;
    out.backBufferHeight = kHeight;
    return out;
}

void CuMJRoomMiniMapView::OnDeviceCreated()
{
    if (CuResStore* store = getResStoreOfDevice(device().get()))
        m_background = store->loadTexture(NzFoundation::CzString("HallRes/BG_map.dds"));
    m_resources.OnD3D9CreateDevice(device().get());
    m_resources.OnD3D9ResetDevice();
    // The labels are added only once, so a device created again does not double them. Label 4
    // shows "5" at x = 17 + 65 * 1 = 82 and y = 16 + 66 * 1 = 82, the middle of the lower row.
    if (m_numbers.GetControlCount() == 0) {
        // One number over each block, in the order of the blocks (0 to 2 in the upper row).
        m_numbers.Init(&m_resources, true);
        m_numbers.SetFont(0, u"黑体", 60, 900);
        for (int i = 0; i < 6; ++i) {
            CuStatic* number = nullptr;
            m_numbers.AddStatic(i, std::u16string(1, char16_t(u'1' + i)), 17 + 65 * (i % 3), 16 + 66 * (i / 3), 50, 50,
                                false, &number);
            if (number)
                number->SetTextStyle(0, kNumberColour, DT_CENTER | DT_VCENTER);
        }
    }
    m_numbers.SetSize(clientRect().width(), clientRect().height());
    requestFrame();
}

void CuMJRoomMiniMapView::OnDeviceLost() { m_resources.OnD3D9LostDevice(); }

void CuMJRoomMiniMapView::OnDeviceReset()
{
    m_resources.OnD3D9ResetDevice();
    m_numbers.SetSize(clientRect().width(), clientRect().height());
    requestFrame();
}

void CuMJRoomMiniMapView::drawBackground()
{
    IGfxDevice* d = device().get();
    if (!m_background)
        return;
    const WindowRect r = clientRect();
    const float w = float(r.width()), h = float(r.height());
    // Only the top left 204 by 139 texels are shown, stretched over the client area; in a texture
    // 256 wide, u is 204 / 256, about 0.8.
    const float u = 204.0f / float(m_background->width()), v = 139.0f / float(m_background->height());
    const GfxVertex quad[4] = {{{0, 0, 0.999f}, 0xFFFFFFFF, {0, 0}},
                               {{w, 0, 0.999f}, 0xFFFFFFFF, {u, 0}},
                               {{0, h, 0.999f}, 0xFFFFFFFF, {0, v}},
                               {{w, h, 0.999f}, 0xFFFFFFFF, {u, v}}};
    d->setTexture(0, m_background);
    d->drawPrimitiveUP(PrimitiveType::TriangleStrip, quad, 4, true);
    // Unbound again so that what is drawn next does not pick up the background picture.
    d->setTexture(0, nullptr);
}

bool CuMJRoomMiniMapView::drawScene()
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
    // With the depth test off, later drawing covers earlier: background, numbers, boxes, outline.
    // The states are set again after the numbers because OnRender may change them, and the boxes
    // need lighting for their materials.
    m_numbers.OnRender(1.0f);
    d->setRenderState(RenderState::ZEnable, 0);
    d->setRenderState(RenderState::ZWriteEnable, 0);
    d->setRenderState(RenderState::Lighting, 1);
    setCameraTransforms(device(), m_camera);
    for (CuModel3D& box : m_boxes)
        box.draw();
    CuD3dMinMapView::drawScene(); // the outline on top
    d->setRenderState(RenderState::ZWriteEnable, 1);
    d->setRenderState(RenderState::ZEnable, 1);
    return true;
}

intptr_t CuMJRoomMiniMapView::handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled)
{
    if (msg == MsgLButtonDown) {
        handled = true;
        float x = 0, z = 0;
        // Floor coordinates travel as whole hundredths, cut towards zero: x = -3.257 is sent as
        // -325. The cast through intptr_t keeps the sign, so the receiver must read wParam as
        // signed. A click that hits no floor point sends nothing but still counts as handled.
        if (parent() && floorPointAt(pointX(lParam), pointY(lParam), x, z))
            parent()->sendMessage(MsgMiniMapClick, static_cast<uintptr_t>(static_cast<intptr_t>(x * 100)),
                                  static_cast<intptr_t>(z * 100));
        return 0;
    }
    // The label resources are released before the base class handles the destroy message.
    if (msg == MsgDestroy)
        m_resources.OnD3D9DestroyDevice();
    return CuD3dMinMapView::handleMessage(msg, wParam, lParam, handled);
}

#include "pavilion/table/CuMJGameTableView.h"

#include "platform/gfx/GfxMath.h"
#include "platform/window/WindowMessages.h"
#include "toolkit/CuDeviceManager.h"
#include "toolkit/CuResStore.h"

#include <limits>

using namespace platform::gfx;
using namespace platform::window;

namespace {
// The eye above the own seat, looking at the table's centre; the wheel moves
// it between 0.55 and 1.1 of the reference height of 77.
constexpr float kEyeHeight = 77.0f;
// Each wheel step also tips the view a little toward the table or away from it.
constexpr float kLookAtTilt = 1.2f;
constexpr float kFieldOfView = 0.4363323f; // 25 degrees
// The own discards' first row's near edge, and the top and the foot of the own hand's standing tiles.
constexpr Vec3 kOwnDiscardsNearEdge{0, 0, -16.6f};
constexpr Vec3 kOwnHandTop{0, 4.508f, -29.816f};
constexpr Vec3 kOwnHandBottom{0, 0, -32.156f};
}

CuMJGameTableView::CuMJGameTableView(CuMJTablePicture& picture) : m_picture(picture)
{
    m_camera.setLookAt(kDefaultEye, kDefaultLookAt);
    m_camera.setHeightLimits(0.55f * kEyeHeight, 1.1f * kEyeHeight, 2.0f);
}

void CuMJGameTableView::placeCamera(const Vec3& eye, const Vec3& at)
{
    m_camera.setLookAt(eye, at);
    requestFrame();
}

PresentParameters& CuMJGameTableView::getPresentParameters(PresentParameters& out)
{
    CuD3dView::getPresentParameters(out);
    out.backBufferWidth = out.backBufferHeight = 0; // the table is drawn at the window's size
    return out;
}

void CuMJGameTableView::setRenderStates()
{
    IGfxDevice* d = device().get();
    if (!d)
        return;
    // The tiles show their pictures as painted (no lighting), nearer faces over farther ones.
    d->setRenderState(RenderState::Lighting, 0);
    d->setRenderState(RenderState::ZEnable, 1);
    d->setRenderState(RenderState::ZWriteEnable, 1);
    d->setRenderState(RenderState::Ambient, 0xFFFFFFFF);
    const WindowRect r = clientRect();
    m_camera.setProjection(kFieldOfView, r.height() > 0 ? float(r.width()) / float(r.height()) : 1.0f, 1.0f, 1000.0f);
}

void CuMJGameTableView::OnDeviceCreated()
{
    if (CuResStore* store = getResStoreOfDevice(device().get()))
        m_tiles.load(*store);
    m_backStyle = 255;
    setRenderStates();
    if (m_overlay) {
        m_overlay->onDeviceCreated(*this);
        const WindowRect r = clientRect();
        m_overlay->onDeviceReset(r.width(), r.height());
    }
    requestFrame();
}

void CuMJGameTableView::OnDeviceLost()
{
    if (m_overlay)
        m_overlay->onDeviceLost();
}

void CuMJGameTableView::OnDeviceReset()
{
    setRenderStates();
    if (m_overlay) {
        const WindowRect r = clientRect();
        m_overlay->onDeviceReset(r.width(), r.height());
    }
    requestFrame();
}

bool CuMJGameTableView::drawScene()
{
    setCameraTransforms(device(), m_camera);
    if (m_picture.backStyle() != m_backStyle) {
        m_backStyle = m_picture.backStyle();
        m_tiles.setBackStyle(m_backStyle);
    }
    CuMJTableLayout::layOut(m_picture, m_hover, 0, m_placements);
    m_tiles.draw(m_placements);
    m_tilesDrawn = static_cast<uint32_t>(m_placements.size());
    if (m_overlay) {
        placeOwnRows();
        m_overlay->render();
    }
    return true;
}

void CuMJGameTableView::placeOwnRows()
{
    IGfxDevice* d = device().get();
    if (!d || !m_overlay)
        return;
    const Viewport vp = d->getViewport();
    const Matrix world = matrixIdentity();
    auto seen = [&](const Vec3& at) {
        return static_cast<int32_t>(vec3Project(at, vp, m_camera.projectionMatrix(), m_camera.viewMatrix(), world).y);
    };
    m_overlay->setOwnRows(seen(kOwnDiscardsNearEdge), seen(kOwnHandTop), seen(kOwnHandBottom));
}

uint8_t CuMJGameTableView::pickSlot(int32_t x, int32_t y)
{
    std::vector<uint8_t> slots;
    const std::vector<MjTilePlacement> boxes = CuMJTableLayout::handPickBoxes(m_picture.hand(), slots);
    if (boxes.empty())
        return CuMJTableLayout::kNoSlot;
    const CuPickRay ray = m_camera.getPickRay(device(), x, y);
    // The ray in each tile's own space, against the standing tile's box.
    const Vec3 lo{-3.286f / 2, 0, -2.34f}, hi{3.286f / 2, 4.508f, 0};
    float best = std::numeric_limits<float>::max();
    uint8_t hit = CuMJTableLayout::kNoSlot;
    for (size_t i = 0; i < boxes.size(); ++i) {
        const MjTilePlacement& p = boxes[i];
        Matrix world = matrixMultiply(matrixRotationX(p.rotationX), matrixTranslation(p.x, p.y, p.z));
        Matrix toTile;
        if (!matrixInverse(world, toTile))
            continue;
        const Vec3 origin = vec3TransformCoord(ray.origin, toTile);
        const Vec3 direction = vec3TransformNormal(ray.direction, toTile);
        float dist = 0;
        // Strictly nearer wins, so an equal distance keeps the earlier slot.
        if (intersectBox(lo, hi, origin, direction, dist) && dist < best) {
            best = dist;
            hit = slots[i];
        }
    }
    return hit;
}

void CuMJGameTableView::updateHover(int32_t x, int32_t y)
{
    const uint8_t slot = pickSlot(x, y);
    if (slot != m_hover) {
        m_hover = slot;
        requestFrame();
    }
}

intptr_t CuMJGameTableView::handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled)
{
    // The dialogs over the table see the input first; a click they take plays no tile.
    if (m_overlay && isInputMessage(msg) && m_overlay->msgProc(msg, wParam, lParam) && msg != MsgMouseMove) {
        handled = true;
        return 0;
    }
    switch (msg) {
    case MsgTimer:
        if (m_overlay && m_overlay->onViewTimer(static_cast<uint32_t>(wParam))) {
            handled = true;
            return 0;
        }
        return CuD3dView::handleMessage(msg, wParam, lParam, handled);
    case MsgMouseWheel:
        handled = true;
        if (m_camera.onMouseWheel(wParam, lParam)) {
            Vec3 at = m_camera.lookAt();
            at.z += wheelDelta(wParam) > 0 ? kLookAtTilt : -kLookAtTilt;
            m_camera.setLookAt(m_camera.eye(), at);
            if (m_onCameraMoved)
                m_onCameraMoved(m_camera);
            requestFrame();
        }
        return 0;
    case MsgMouseMove:
        handled = true;
        updateHover(pointX(lParam), pointY(lParam));
        return 0;
    case MsgLButtonDown: {
        handled = true;
        if (m_picture.inputBlocked() || (m_overlay && m_overlay->inputBlocked()))
            return 0;
        if (m_overlay && m_overlay->takesClick(pointX(lParam), pointY(lParam)))
            return 0;
        const uint8_t slot = pickSlot(pointX(lParam), pointY(lParam));
        if (slot != CuMJTableLayout::kNoSlot && m_onTileClick)
            m_onTileClick(slot);
        return 0;
    }
    case MsgDestroy:
        m_tiles.release(); // before the view lets its device go
        return CuD3dView::handleMessage(msg, wParam, lParam, handled);
    default: {
        const intptr_t r = CuD3dView::handleMessage(msg, wParam, lParam, handled);
        if (msg == MsgWindowPosChanged)
            requestFrame();
        return r;
    }
    }
}

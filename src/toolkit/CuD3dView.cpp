/*
 * Paint messages and loop ticks both end in render(), which works out the changed area, draws
 * through drawFrame() and presents. A lost device or a size change leads to onDeviceLost(), which
 * resets the device and requests a fresh frame. The device lock must allow re-entry, because
 * tick() holds it while render() takes it again.
 */
#include "toolkit/CuD3dView.h"

#include "platform/window/WindowSystem.h"
#include "toolkit/CuDeviceManager.h"
#include "toolkit/ToolkitLog.h"

#include <algorithm>

using namespace platform::gfx;
using namespace platform::window;

CuD3dView::CuD3dView() : m_lastRender(WindowSystem::tickCount()) {}

CuD3dView::~CuD3dView()
{
    NZ_TRACE(toolkitlog::kDevice, " De constructing CuD3dView...\n");
    // The registry's lock and store of this device go with the view.
    setDevice(false);
    // If MsgDestroy came earlier, the record is already empty and this returns at once.
    releaseDevice(m_device);
    destroy();
}

// A redraw sees 0, so fades stand still. The unsigned difference survives a wrap of the clock: 5 -
// 0xFFFFFFFB is 10.
uint32_t CuD3dView::msSinceLastDraw() const { return m_hasDrawn && !m_redrawing ? now() - m_lastDraw : 0; }

uint32_t CuD3dView::now() const { return m_clock ? m_clock() : WindowSystem::tickCount(); }

WindowId CuD3dView::create(Window& parent, const WindowRect& rect, const std::string&, uint32_t style, uint32_t,
                           uint32_t, void*)
{
    if (style == 0)
        style = StyleChild | StyleVisible;
    if (!createChild(parent, rect, style))
        return 0;
    PresentParameters params;
    getPresentParameters(params);
    if (createDevice(params, m_device, *this) && m_device) {
        OnDeviceCreated();
        setDevice(true);
    }
    return id();
}

PresentParameters& CuD3dView::getPresentParameters(PresentParameters& out)
{
    out = PresentParameters{};
    // A starting size only: resetDevice() replaces both values with 0 before it resets.
    out.backBufferWidth = 96;
    out.backBufferHeight = 96;
    out.backBufferFormat = PixelFormat::Unknown;
    out.backBufferCount = 0;
    out.swapEffect = 1;
    out.windowed = true;
    out.enableAutoDepthStencil = true;
    out.autoDepthStencilFormat = PixelFormat::D24S8;
    return out;
}

void CuD3dView::setRenderStates()
{
    if (m_device)
        m_device.get()->setRenderState(RenderState::Ambient, 0xFFFFFFFF);
}

void CuD3dView::drawFrame(IGfxDevice& device)
{
    if (const uint32_t flags = frameClearFlags())
        device.clear(flags, getClearColor(), 1.0f, 0);
    // endScene() may only follow a beginScene() that succeeded; otherwise the frame is just the
    // clear.
    if (device.beginScene() == kOk) {
        drawScene();
        device.endScene();
    }
}

void CuD3dView::redrawLastFrame()
{
    CuDeviceLock lock(m_device);
    IGfxDevice* device = m_device.get();
    if (!device || m_redrawing)
        return;
    // The same picture again: no time passes for fades, no step is asked for.
    m_redrawing = true;
    // drawScene() may call requestFrame(), so the flag is put back to what it was before the
    // repeat.
    bool requested = m_frameRequested;
    drawFrame(*device);
    m_frameRequested = requested;
    m_redrawing = false;
}

void CuD3dView::setDevice(bool ok)
{
    m_deviceOk = ok;
    // The hook's lambda holds a bare this, so it has to go before the view or its device does.
    if (!ok)
        if (IGfxDevice* device = m_device.get())
            device->setRedrawHook({});
}

bool CuD3dView::render()
{
    CuDeviceLock lock(m_device);
    IGfxDevice* device = m_device.get();
    if (!device)
        return false;
    // Only the update rectangle changed, unless a step or an animation
    // moves more: the device may draw and show just that.
    const WindowRect client = clientRect();
    // Joins the paint rectangle with the area still invalid: {0,0,50,50} and {40,40,90,60} give
    // {0,0,90,60}. If both are empty, the whole view is drawn.
    WindowRect update = m_painting ? paintRect() : WindowRect{};
    if (isInvalid())
        update = update.width() <= 0 ? updateRect()
                                     : WindowRect{std::min(update.left, updateRect().left),
                                                  std::min(update.top, updateRect().top),
                                                  std::max(update.right, updateRect().right),
                                                  std::max(update.bottom, updateRect().bottom)};
    const bool part = update.width() > 0 && update.height() > 0 && !m_frameRequested && !isAnimating()
                      && (update.width() < client.width() || update.height() < client.height());
    const Rect area{update.left, update.top, update.right, update.bottom};
    // Cleared first: drawScene may ask for the next animation step.
    m_frameRequested = false;
    validate();
    uint32_t started = now();
    if (m_drawStraight)
        device->setRedrawHook([this] { redrawLastFrame(); });
    device->setFrameArea(part ? &area : nullptr);
    drawFrame(*device);
    // Comes after the request flag was cleared, so the frame that onDeviceLost() asks for stays
    // pending for the next tick.
    if (device->present() == kDeviceLost)
        onDeviceLost();
    // Stored only after drawing, so msSinceLastDraw() measures from the previous frame while
    // drawScene() runs.
    m_lastDraw = started;
    m_hasDrawn = true;
    return true;
}

bool CuD3dView::tick()
{
    CuDeviceLock lock(m_device);
    uint32_t elapsed = now() - m_lastRender;
    if (elapsed < getFrameInterval() || !needsDrawing())
        return false;
    render();
    // Read after the draw, so the interval runs from the end of one timed render to the start of
    // the next; paint messages do not move it.
    m_lastRender = now();
    return true;
}

bool CuD3dView::onDeviceLost()
{
    if (!m_device)
        return false;
    OnDeviceLost();
    bool r = resetDevice(m_device);
    // Runs whatever the reset returned, so an override cannot take this call as proof of success.
    OnDeviceReset();
    setRenderStates();
    // What the reset lost is drawn again.
    requestFrame();
    return r;
}

intptr_t CuD3dView::handleMessage(uint32_t msg, uintptr_t, intptr_t lParam, bool& handled)
{
    switch (msg) {
    case MsgEraseBkgnd:
        handled = true;
        return 1;
    case MsgPaint:
        handled = true;
        m_painting = true;
        render();
        m_painting = false;
        // Without a device render() returns before its own validate(); an area left invalid would
        // keep bringing paint messages.
        validate();
        return 0;

    case MsgWindowPosChanged: {
        handled = true;
        if (!m_firstLayoutDone) {
            m_firstLayoutDone = true;
            OnFirstLayout();
        }
        const auto* pos = reinterpret_cast<const WindowPos*>(lParam);
        // A pure move carries PosNoSize and needs no reset.
        if (pos && !(pos->flags & PosNoSize) && m_deviceOk)
            onDeviceLost();
        return 0;
    }
    case MsgDestroy:
        setDevice(false);
        releaseDevice(m_device);
        return 0;
    default:
        return 0;
    }
}

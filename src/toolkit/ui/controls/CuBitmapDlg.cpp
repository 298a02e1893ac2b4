#include "ui/controls/CuBitmapDlg.h"

#include "UiLog.h"
#include "platform/gfx/ImageDecoder.h"
#include "platform/ui/GfxSprite.h"
#include "platform/ui/WindowShape.h"
#include "platform/window/ModalHold.h"
#include "platform/window/ModalRun.h"
#include "platform/window/WindowAttention.h"
#include "platform/window/WindowSystem.h"
#include "toolkit/CuDeviceManager.h"
#include "toolkit/CuResStore.h"
#include "toolkit/IuPackageMgr.h"

#include <algorithm>

using namespace platform::window;

bool CuBitmap::load(const std::u16string& path, CuBitmap& out)
{
    out = {};
    NzFoundation::CzByteStream bytes;
    NzFoundation::CzByteStream plain;
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (getPackageMgr()->getData(NzFoundation::CzString(path), bytes) && bytes.size() > 0) {
        data = bytes.data(), size = bytes.size();
    } else if (readPlainFile(NzFoundation::CzString(path), plain) && plain.size() > 0) {
        data = plain.data(), size = plain.size();
    } else {
        return false;
    }
    platform::gfx::DecodedImage image;
    if (!platform::gfx::decodeImage(data, size, image))
        return false;
    out.width = image.width, out.height = image.height;
    out.argb = std::move(image.argb);
    return true;
}

bool cuIsKeyPixel(uint32_t argb, uint32_t keyColor, uint32_t tolerance)
{
    for (int shift : {0, 8, 16}) {
        int v = int((argb >> shift) & 0xFF), key = int((keyColor >> shift) & 0xFF), tol = int((tolerance >> shift) & 0xFF);
        int low, high;
        if ((keyColor & 0xFFFFFF) == 0) {
            low = 0, high = tol;
        } else if ((keyColor & 0xFFFFFF) == 0xFFFFFF) {
            low = 255 - tol, high = 255;
        } else {
            low = std::max(0, key - 17), high = std::min(255, key + 17);
        }
        if (v < low || v > high)
            return false;
    }
    return true;
}

bool cuRegionFromBitmap(const CuBitmap& shape, uint32_t keyColor, uint32_t tolerance, std::vector<CuRect>& out)
{
    out.clear();
    if (shape.empty())
        return false;
    // The kept pixels are the full rectangle without the key-coloured runs,
    // which are exactly the runs of pixels that are not key-coloured.
    for (uint32_t y = 0; y < shape.height; ++y) {
        const uint32_t* row = &shape.argb[size_t(y) * shape.width];
        uint32_t x = 0;
        while (x < shape.width) {
            while (x < shape.width && cuIsKeyPixel(row[x], keyColor, tolerance))
                ++x;
            uint32_t start = x;
            while (x < shape.width && !cuIsKeyPixel(row[x], keyColor, tolerance))
                ++x;
            if (x > start)
                out.push_back({int32_t(start), int32_t(y), int32_t(x), int32_t(y + 1)});
        }
    }
    return true;
}

CuBitmapDlg::CuBitmapDlg() = default;

CuBitmapDlg::~CuBitmapDlg()
{
    m_sprite.reset();
    m_backgroundTexture.reset();
    if (m_device)
        releaseDevice(m_device);
}

bool CuBitmapDlg::loadBitmaps()
{
    m_shape = {};
    m_background = {};
    m_keyColor = 0xFFFFFF;
    m_tolerance = 0x050505;
    return true;
}

bool CuBitmapDlg::OnInitDialog() { return true; }

bool CuBitmapDlg::Create(Window* parent, uint32_t style)
{
    if (isAlive())
        return true;
    m_dialogId = GetDialogId();
    m_ended = false;
    loadBitmaps();
    m_hasRegion = cuRegionFromBitmap(m_shape, m_keyColor, m_tolerance, m_region);
    int32_t w = 320, h = 200;
    if (!m_shape.empty())
        w = int32_t(m_shape.width), h = int32_t(m_shape.height);
    else if (!m_background.empty())
        w = int32_t(m_background.width), h = int32_t(m_background.height);
    if (m_hasRegion) {
        // The window takes the size of the region's bounding box.
        int32_t right = 0, bottom = 0;
        for (const CuRect& r : m_region)
            right = std::max(right, r.right), bottom = std::max(bottom, r.bottom);
        w = std::max(1, right), h = std::max(1, bottom);
    }
    // A top-level window of its own, kept above the parent's.
    if (!createTopLevel("", {0, 0, w, h}, style, parent))
        return false;
    // A shaped dialog has no system frame; a plain one keeps its caption and
    // close box. Dragging is done here from mouse messages, so only points
    // of the dialog itself drag it and its child windows keep their clicks.
    if (m_hasRegion && !(style & StyleHeadless))
        setWindowBorderless(*this, true);
    if (m_hasRegion) {
        std::vector<WindowRect> rects;
        rects.reserve(m_region.size());
        for (const CuRect& r : m_region)
            rects.push_back({r.left, r.top, r.right, r.bottom});
        m_shapeApplied = setWindowShape(*this, rects);
    }
    platform::gfx::PresentParameters params;
    params.backBufferWidth = params.backBufferHeight = 0;
    if (createDevice(params, m_device, *this)) {
        m_sprite = std::make_unique<platform::gfx::GfxSprite>(m_device.get());
        if (!m_background.empty())
            m_device.get()->createTexture(m_background.width, m_background.height, m_background.argb.data(),
                                          m_backgroundTexture);
    }
    OnInitDialog();
    invalidate();
    return true;
}

int32_t CuBitmapDlg::DoModal(Window* parent, uint32_t style)
{
    if (isAlive())
        m_ended = false; // an open modeless dialog now runs modally
    m_modal = true;
    // Shown over a box still up, it is brought in front once it holds the
    // program: until then the program's bring-in-front went to that box.
    const bool overABox = ModalHold::front() != nullptr;
    if (!Create(parent, style)) {
        m_modal = false;
        return -1;
    }
    // The program's other windows take no input while the dialog runs, and
    // a press on one brings the dialog back in front.
    Window* const focused = WindowSystem::focus();
    const WindowId cameFrom = focused ? focused->topLevel()->id() : 0;
    const WindowId ownerId = parent && parent->isAlive() ? parent->topLevel()->id() : 0;
    ModalHold hold(*this);
    Window::releaseCapture();
    if (overABox && isVisible())
        bringToForeground(*this);
    if (Window* f = WindowSystem::focus(); !f || f->topLevel() != this)
        setFocus();
    ModalRun run;
    while (!m_ended && isAlive()) {
        // The program's own work goes on behind the dialog; the program may
        // end it (it answers as closed, -1).
        run.frame();
        if (run.ended() || m_ended || !isAlive())
            break;
        Message m;
        if (!WindowSystem::peekMessage(m, true)) {
            run.waitMessage();
            continue;
        }
        if (m.id == MsgQuit) {
            // The program is ending: leave the quit for the outer loop.
            WindowSystem::postQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        if (PreTranslateMessage(m))
            continue;
        WindowSystem::translateMessage(m);
        WindowSystem::dispatchMessage(m);
    }
    m_modal = false;
    // A player who turned to another program meanwhile keeps it.
    const bool hadKeyboard = isAlive() && isForegroundWindow(*this);
    // Enabled before the dialog goes, so the owner is ready for input again.
    hold.release();
    if (isAlive())
        destroy();
    if (hadKeyboard)
        handKeyboardBack({ownerId, cameFrom});
    return m_ended ? m_result : -1;
}

void CuBitmapDlg::EndDialog(int32_t code)
{
    m_result = code;
    m_ended = true;
}

void CuBitmapDlg::OnEraseBkgnd()
{
    platform::gfx::IGfxDevice* d = m_device.get();
    if (!d)
        return;
    CuDeviceLock lock(m_device);
    d->clear(platform::gfx::kClearTarget | platform::gfx::kClearZBuffer, 0xFFF0F0F0, 1.0f, 0);
    if (platform::gfx::succeeded(d->beginScene())) {
        if (m_backgroundTexture && m_sprite) {
            m_sprite->begin(platform::gfx::kSpriteAlphaBlend);
            m_sprite->setTransform(platform::gfx::Matrix{});
            m_sprite->draw(m_backgroundTexture, nullptr, nullptr, nullptr, 0xFFFFFFFF);
            m_sprite->end();
        }
        d->endScene();
    }
    d->present();
}

// Any point OnNcHitTest calls the caption drags the dialog (WindowDrag).
intptr_t CuBitmapDlg::handleMessage(uint32_t msg, uintptr_t, intptr_t lParam, bool& handled)
{
    if (msg == MsgLButtonDown) {
        if (OnNcHitTest({pointX(lParam), pointY(lParam)}) != kHitCaption)
            return 0;
        m_drag.begin(*this, lParam);
        handled = true;
        return 0;
    }
    if (m_drag.handle(*this, *this, msg, lParam)) {
        handled = true;
        return 0;
    }
    switch (msg) {
    case MsgEraseBkgnd:
        handled = true;
        return 1;
    case MsgPaint:
        OnEraseBkgnd();
        validate();
        handled = true;
        return 0;
    case MsgClose:
        if (!m_modal)
            return 0; // the default destroys a modeless dialog
        EndDialog(0);
        handled = true;
        return 0;
    default:
        return 0;
    }
}

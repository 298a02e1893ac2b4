#pragma once
// A small top-level dialog that takes the outline of a bitmap: every pixel of
// the shape bitmap near the key colour is cut away, a background bitmap is
// painted unscaled at the top-left corner, and dragging any point moves the
// dialog. Subclasses load their bitmaps in loadBitmaps() and build their
// contents in code in OnInitDialog(). The close message ends a modal run
// with 0 and destroys a modeless dialog.
//
// Key ranges per channel: key 0 (black) takes 0 .. the tolerance's byte; key
// 0xFFFFFF (white) takes 255 - the tolerance's byte .. 255; any other key its
// byte +-17 (the tolerance unused). The lowest byte is blue, then green, red.
//
// UI thread.

#include "platform/gfx/IGfxDevice.h"
#include "platform/window/Window.h"
#include "platform/window/WindowDrag.h"
#include "toolkit/CuD3dDevice.h"
#include "ui/controls/CuTypes.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::gfx {
class GfxSprite;
}

// Pixels as 0xAARRGGBB, rows top to bottom.
struct CuBitmap {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> argb;
    bool empty() const { return width == 0 || height == 0 || argb.size() < size_t(width) * height; }
    // From an image file or package path (PNG, BMP, TGA, JPEG, DDS).
    static bool load(const std::u16string& path, CuBitmap& out);
};

// Whether the pixel lies within the key range on all three channels.
bool cuIsKeyPixel(uint32_t argb, uint32_t keyColor, uint32_t tolerance);
// The kept part of the bitmap as one-pixel-high runs [left, right) x [y, y + 1),
// row by row from the top, left to right. False (no region) for an empty bitmap.
bool cuRegionFromBitmap(const CuBitmap& shape, uint32_t keyColor, uint32_t tolerance, std::vector<CuRect>& out);

class CuBitmapDlg : public platform::window::Window {
public:
    static constexpr uint32_t kHitCaption = 2;

    CuBitmapDlg();
    ~CuBitmapDlg() override;

    virtual uint32_t GetDialogId() const { return 0; }
    // Base: no bitmaps, key white, tolerance 0x050505.
    virtual bool loadBitmaps();
    // After the shape is set; build the contents here. True: default focus.
    virtual bool OnInitDialog();
    // Every point of the dialog drags it (points of its child windows go to them).
    virtual uint32_t OnNcHitTest(CuPoint) { return kHitCaption; }

    // The modal run offers every message to the dialog first: true when the
    // dialog used it (it is then not dispatched).
    virtual bool PreTranslateMessage(platform::window::Message&) { return false; }

    // Modeless: makes the window (hidden style bits as for createTopLevel), takes the shape.
    // A dialog whose window is open stays as it is (true).
    bool Create(platform::window::Window* parent, uint32_t style = 0);
    // Runs the dialog until EndDialog and returns its code (-1 when it could
    // not be made, or the program ended it: platform::window::ModalRun). The
    // program's other windows take no input meanwhile
    // (platform::window::ModalHold); the main loop's frame work, when it
    // lends it, goes on.
    int32_t DoModal(platform::window::Window* parent, uint32_t style = 0);
    void EndDialog(int32_t code);
    bool IsEnded() const { return m_ended; }
    bool IsModal() const { return m_modal; }

    bool HasRegion() const { return m_hasRegion; }
    const std::vector<CuRect>& Region() const { return m_region; }
    // Whether the window system took the shape (false on headless windows).
    bool ShapeApplied() const { return m_shapeApplied; }
    uint32_t GetKeyColor() const { return m_keyColor; }
    uint32_t GetTolerance() const { return m_tolerance; }

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;
    // Paints the background bitmap; the base does it with the window's device.
    virtual void OnEraseBkgnd();

    CuBitmap m_shape;
    CuBitmap m_background;
    uint32_t m_keyColor = 0xFFFFFF;
    uint32_t m_tolerance = 0x101010;
    uint32_t m_dialogId = 0;

private:
    std::vector<CuRect> m_region;
    bool m_hasRegion = false;
    bool m_shapeApplied = false;
    bool m_ended = false;
    bool m_modal = false;
    platform::window::WindowDrag m_drag;
    int32_t m_result = 0;
    CuD3dDevice m_device;
    std::unique_ptr<platform::gfx::GfxSprite> m_sprite;
    platform::gfx::TexturePtr m_backgroundTexture;
};

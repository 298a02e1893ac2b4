#pragma once
// Presenting a top-level window as a whole: the frames of its devices are
// composed into it in the window tree's z-order (a window above its parent,
// a later child above an earlier one; devices of one window in the order they
// were made), opaque ones copied and those made with composeWithAlpha blended
// over what lies beneath, then the overlay painter (the native
// controls layer) draws over them, then the window is swapped. A device's
// present() does exactly this for its own top-level window; presentWindow()
// does it for any top-level window, one without devices too (its area is
// cleared to the background colour first). A device with a redraw hook that
// is the opaque bottom layer of the window, of its size, draws its frames
// straight into the window; the layers above are composed over it, and its
// own frame is drawn again through the hook only when a present without it
// or a read-back needs it (IGfxDevice::setRedrawHook); what lies of it under
// the layers above is copied into its own buffer, so a layer that presents
// alone over the same layers as the window shows has only its rectangle
// composed again and shown, without that redraw. Where the window can
// show part of its back buffer without a swap, every present does so and
// the back buffer keeps the frame: a device that drew only an area
// (IGfxDevice::setFrameArea) has only that rectangle composed again and
// shown.
//
// UI thread only.

#include "platform/gfx/GfxTypes.h"
#include "platform/window/WindowMessages.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace platform::window {
class Window;
}

namespace platform::gfx {

// Called with the top-level window's GL context current and its own
// framebuffer bound for drawing, after composition and before the swap.
// width and height are the drawable size; only area (client coordinates) is
// shown, and the painter draws nothing outside it. The painter restores the
// GL states it changes.
using OverlayPainter =
    std::function<void(window::Window& topLevel, int width, int height, const window::WindowRect& area)>;

// One process-wide painter; an empty function removes it.
void setOverlayPainter(OverlayPainter painter);

// Composes, paints the overlay and swaps. kNotAvailable for a window without
// a native GL window (headless); kInvalidArg for a child window.
GfxResult presentWindow(window::Window& topLevel);
// As presentWindow, but only area (client coordinates) changed: where the
// window keeps its last frame and shows the same layers, only that rectangle
// is composed again and shown; otherwise the whole window.
GfxResult presentWindowArea(window::Window& topLevel, const window::WindowRect& area);

// The colour composition starts from where no view covers the window.
constexpr Color kWindowBackground = 0xFFF0F0F0;

// Test hook: while on, every present keeps a copy of the composed frame
// (overlay included, before the swap) for composedFrame().
void keepComposedFrames(bool on);
// The copy of the last present of topLevel as 0xAARRGGBB, rows top to
// bottom; false when none was kept.
bool composedFrame(window::Window& topLevel, std::vector<uint32_t>& argb, uint32_t& width, uint32_t& height);
// The rectangle (client coordinates) the last present of
// topLevel composed and showed; empty before any.
window::WindowRect lastPresentedArea(window::Window& topLevel);

}

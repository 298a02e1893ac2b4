#pragma once
// The native layer of the controls: draws every visible control of a
// top-level window with Dear ImGui over the composed views, just before the
// swap (the overlay painter of platform/gfx's window present). Each
// top-level window gets its own ImGui context, font atlas and GL objects in
// its own GL context. The atlas holds, for each face and height the
// controls ask for (ControlFonts.h), Latin text and the glyphs of the
// Chinese characters the controls show, rebuilt when a control shows a new
// character or asks for a new font; each control draws in its own font.
//
// Headless (no native window) nothing is drawn; the controls' state logic
// does not depend on this layer.
//
// UI thread only.

#include "platform/window/WindowMessages.h"

#include <string>

namespace platform::window {
class Window;
}

namespace platform::controls {

class ControlLayer {
public:
    // Hooks the layer into the window present (idempotent; controls call it
    // when they are made).
    static void install();
    // Presents the top-level window of window: views, then the controls.
    // Nothing headless.
    static void present(window::Window& window);
    // Only area of window (its client coordinates) changed: where the
    // window keeps its last frame, only that part is composed and shown.
    static void present(window::Window& window, const window::WindowRect& area);
    // Tells the input method where text goes (the rectangle of window).
    static void setTextInputArea(window::Window& window);
    // The clipboard's text; empty headless or when it holds none.
    static std::u16string clipboardText();
    // Puts the text on the clipboard (nothing headless).
    static void setClipboardText(const std::u16string& text);
    // Frees the layer's state of windows that are gone (also done at every
    // present); the state of live windows stays.
    static void collect();
};

}

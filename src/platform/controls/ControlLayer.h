#pragma once
// The native layer of the controls: draws every visible control of a
// top-level window with Dear ImGui over the composed views, just before the
// swap (the overlay painter of platform/gfx's window present). Each
// top-level window gets its own ImGui context, font atlas and GL objects in
// its own GL context. The atlas holds Latin text (Liberation Sans, for
// "Arial") and the glyphs of the Chinese characters the controls show
// (WenQuanYi Zen Hei), rebuilt when a control shows a new one.
//
// Headless (no native window) nothing is drawn; the controls' state logic
// does not depend on this layer.
//
// UI thread only.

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

#pragma once
// What a control paints with: a few primitives in the control's own client
// coordinates, clipped to the control. The native layer implements it with
// Dear ImGui's draw lists; tests use RecordingCanvas. Colours are 0xAARRGGBB;
// text is UTF-16.

#include "platform/controls/ControlImage.h"
#include "platform/window/WindowMessages.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::controls {

using window::WindowRect;

class ControlCanvas {
public:
    virtual ~ControlCanvas() = default;
    virtual void fillRect(const WindowRect& rect, uint32_t color) = 0;
    // A one-pixel frame just inside rect.
    virtual void frameRect(const WindowRect& rect, uint32_t color) = 0;
    // Text with its top-left corner at (x, y), on one line.
    virtual void drawText(int32_t x, int32_t y, std::u16string_view text, uint32_t color) = 0;
    // The image scaled into rect.
    virtual void drawImage(const WindowRect& rect, const ControlImage& image) = 0;
    // Further drawing is clipped to rect as well, until popClip().
    virtual void pushClip(const WindowRect& rect) = 0;
    virtual void popClip() = 0;
    virtual int32_t textWidth(std::u16string_view text) = 0;
    virtual int32_t lineHeight() = 0;
};

// The system colours of the controls.
namespace colors {
constexpr uint32_t kFace = 0xFFF0F0F0;
constexpr uint32_t kFaceHot = 0xFFE5F1FB;
constexpr uint32_t kFacePressed = 0xFFCCE4F7;
constexpr uint32_t kBorder = 0xFFADADAD;
constexpr uint32_t kBorderDefault = 0xFF0078D7;
constexpr uint32_t kText = 0xFF000000;
constexpr uint32_t kTextDisabled = 0xFF6D6D6D;
constexpr uint32_t kWindow = 0xFFFFFFFF;
constexpr uint32_t kWindowDisabled = 0xFFF0F0F0;
constexpr uint32_t kEdge = 0xFF7A7A7A;
constexpr uint32_t kFocusEdge = 0xFF0078D7;
}

}

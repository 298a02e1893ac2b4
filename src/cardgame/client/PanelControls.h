#pragma once
// The pieces every card table's seat panels are made of: hidden image panels
// that show the top-left corner of their texture, white text labels, placing
// a control that may be missing, and the texts of the player's honour and
// avatar file.

#include "ui/controls/CuTypes.h"

#include <cstdint>
#include <string>

class CuControl;
class CuDialog;
class CuPanel;
class CuStatic;

namespace cardgame::panel {

// A hidden w x h panel on the dialog showing that much of the texture.
CuPanel* addImage(CuDialog* dialog, int32_t id, int32_t w, int32_t h, uint32_t texture);
// The same, with the texture first loaded from its file (when one is named)
// and the panel shown or hidden as asked.
CuPanel* addImage(CuDialog& dialog, int32_t id, int32_t w, int32_t h, uint32_t texture, const char16_t* file,
                  bool visible);

struct LabelStyle {
    CuRect box;      // where the label starts and its size
    uint32_t format; // DT_* flags of its text
    bool hidden;     // created hidden
};
// A label in white in font 0.
CuStatic* addLabel(CuDialog* dialog, int32_t id, const char16_t* text, const LabelStyle& style);

// Moves the control there; nothing for a control that was not created.
void place(CuControl* control, int32_t x, int32_t y);

// "荣誉：" followed by the number.
std::u16string honourText(int32_t honour);

// "<folder>/player_<n>_s.dds"; a number outside 0..1000 is 1.
std::u16string avatarPath(const char* folder, int64_t number);

}

/*
 * Creates the image panels and labels of the seat panels and formats two of their texts. Both
 * kinds of creator return null when the dialog yields no control, and place accepts null, so a
 * caller can position the result without testing it.
 */
#include "cardgame/client/PanelControls.h"

#include "foundation/core/CzString.h"
#include "ui/controls/CuDialog.h"
#include "ui/controls/CuPanel.h"
#include "ui/controls/CuStatic.h"

#include <cstdio>

namespace cardgame::panel {

CuPanel* addImage(CuDialog* dialog, int32_t id, int32_t w, int32_t h, uint32_t texture)
{
    CuPanel* p = nullptr;
    dialog->AddPanel(id, 0, 0, w, h, static_cast<int32_t>(texture), 255, &p);
    if (p) {
        p->SetTextureRect({0, 0, w, h});
        p->SetVisible(false);
    }
    return p;
}

CuPanel* addImage(CuDialog& dialog, int32_t id, int32_t w, int32_t h, uint32_t texture, const char16_t* file,
                  bool visible)
{
    if (file)
        dialog.SetTexture(texture, file);
    // Passing a pointer selects the other overload, which leaves the panel hidden; the visible
    // flag is therefore applied afterwards.
    CuPanel* p = addImage(&dialog, id, w, h, texture);
    if (p)
        p->SetVisible(visible);
    return p;
}

CuStatic* addLabel(CuDialog* dialog, int32_t id, const char16_t* text, const LabelStyle& style)
{
    CuStatic* s = nullptr;
    dialog->AddStatic(id, text, style.box.left, style.box.top, style.box.Width(), style.box.Height(), false, &s);
    if (s) {
        s->SetTextStyle(0, 0xFFFFFFFF, style.format);
        if (style.hidden)
            s->SetVisible(false);
    }
    return s;
}

void place(CuControl* control, int32_t x, int32_t y)
{
    if (control)
        control->SetLocation(x, y);
}

std::u16string honourText(int32_t honour)
{
    return u"荣誉：" + NzFoundation::CzString(std::to_string(honour).c_str()).text();
}

std::u16string avatarPath(const char* folder, int64_t number)
{
    char file[96];
    // Numbers 0 and 1000 are kept, while -1 and 1001 become 1; folder "f" with 7 gives
    // "f/player_7_s.dds". A path longer than 95 characters is cut to fit the buffer.
    std::snprintf(file, sizeof file, "%s/player_%lld_s.dds", folder,
                  static_cast<long long>(number < 0 || number > 1000 ? 1 : number));
    return NzFoundation::CzString(file).text();
}

}

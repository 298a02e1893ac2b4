#include "pavilion/ui/MjDialogLook.h"

#include "cardgame/client/ButtonSkin.h"
#include "ui/controls/CuButton.h"
#include "ui/controls/CuDialog.h"
#include "ui/controls/CuPanel.h"
#include "ui/controls/CuStatic.h"

namespace mjlook {

CuButton* imageButton(CuDialog& dialog, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h, int32_t textureIndex)
{
    CuButton* button = nullptr;
    dialog.AddButton(id, u"", x, y, w, h, 0, false, &button);
    cardgame::skinButton(button, textureIndex, w, h);
    return button;
}

CuPanel* imagePanel(CuDialog& dialog, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h, int32_t textureIndex,
                    const CuRect& rect)
{
    CuPanel* panel = nullptr;
    dialog.AddPanel(id, x, y, w, h, textureIndex, 255, &panel);
    if (panel)
        panel->SetTextureRect(rect);
    return panel;
}

CuPanel* imagePanel(CuDialog& dialog, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h, int32_t textureIndex)
{
    return imagePanel(dialog, id, x, y, w, h, textureIndex, CuRect{0, 0, w, h});
}

CuStatic* label(CuDialog& dialog, int32_t id, const std::u16string& text, int32_t x, int32_t y, int32_t w, int32_t h,
                uint32_t font, uint32_t colour, uint32_t format)
{
    CuStatic* s = nullptr;
    dialog.AddStatic(id, text, x, y, w, h, false, &s);
    if (s)
        s->SetTextStyle(font, colour, format);
    return s;
}

void show(CuButton* button, bool shown)
{
    if (!button)
        return;
    button->SetVisible(shown);
    button->SetEnabled(shown);
}

}

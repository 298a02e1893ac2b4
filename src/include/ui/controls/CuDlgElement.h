#pragma once
// One drawing layer of a control: a piece of a dialog texture, the font and
// format of its text, and the two blend colours (texture and font).

#include "ui/controls/CuBlendColor.h"

class CuDlgElement {
public:
    // rect null: an empty rectangle.
    void SetTexture(int32_t textureIndex, const CuRect* rect, uint32_t color = 0xFFFFFFFF);
    void SetFont(uint32_t fontIndex, uint32_t color = 0xFFFFFFFF, uint32_t format = DT_CENTER | DT_VCENTER);
    // Both current colours jump to their hidden-state colour, to fade in from there.
    void Refresh();

    int32_t TextureIndex = -1;
    uint32_t FontIndex = 0;
    uint32_t TextFormat = 0;
    CuRect TextureRect;
    CuBlendColor TextureColor;
    CuBlendColor FontColor;
};

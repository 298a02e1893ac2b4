/*
 * Fills in one element's texture and font look; Refresh then sets both current colours straight to
 * their hidden state, so a later blend starts from there.
 */
#include "ui/controls/CuDlgElement.h"

void CuDlgElement::SetTexture(int32_t textureIndex, const CuRect* rect, uint32_t color)
{
    TextureIndex = textureIndex;
    TextureRect = rect ? *rect : CuRect{};
    TextureColor.Init(color);
}

void CuDlgElement::SetFont(uint32_t fontIndex, uint32_t color, uint32_t format)
{
    FontIndex = fontIndex;
    TextFormat = format;
    FontColor.Init(color);
}

void CuDlgElement::Refresh()
{
    TextureColor.Current = CuBlendColor::FromArgb(TextureColor.States[CU_STATE_HIDDEN]);
    FontColor.Current = CuBlendColor::FromArgb(FontColor.States[CU_STATE_HIDDEN]);
}

/*
 * Dresses a button in two layers cut from one texture, element 0 as the face and element 1 as the
 * highlight, both finding the texture by the index it was registered under.
 */
#include "cardgame/client/ButtonSkin.h"

#include "ui/controls/CuButton.h"
#include "ui/controls/CuDialog.h"

namespace cardgame {

void skinButton(CuButton* button, int32_t textureIndex, int32_t w, int32_t h)
{
    if (!button)
        return;
    // With w = 80 and h = 30 the frames are (0, 0, 80, 30) and (80, 0, 160, 30).
    CuRect left{0, 0, w, h}, right{w, 0, 2 * w, h};
    CuDlgElement face;
    face.SetTexture(textureIndex, &left);
    face.TextureColor.States[CU_STATE_NORMAL] = 0xFFFFFFFF;
    face.TextureColor.States[CU_STATE_DISABLED] = 0xFF7D7D7D;
    face.FontColor.Init(0);
    button->SetElement(0, &face);
    CuDlgElement over;
    over.SetTexture(textureIndex, &right);
    // Alpha 0 hides the highlight in these two states, leaving the face alone.
    over.TextureColor.States[CU_STATE_NORMAL] = 0;
    over.TextureColor.States[CU_STATE_DISABLED] = 0;
    over.TextureColor.States[CU_STATE_PRESSED] = 0xFFAFAFAF;
    over.TextureColor.States[CU_STATE_FOCUS] = 0xFFFFFFFF;
    over.TextureColor.States[CU_STATE_MOUSEOVER] = 0xFFFFFFFF;
    over.FontColor.Init(0);
    button->SetElement(1, &over);
}

CuButton* addSkinnedButton(CuDialog& dialog, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h,
                           int32_t textureIndex, const char16_t* file)
{
    dialog.SetTexture(static_cast<uint32_t>(textureIndex), file);
    // Stays null unless AddButton fills it in, hence the null checks here and in skinButton.
    CuButton* button = nullptr;
    dialog.AddButton(id, u"", x, y, w, h, 0, false, &button);
    skinButton(button, textureIndex, w, h);
    if (button)
        button->SetVisible(false);
    return button;
}

}

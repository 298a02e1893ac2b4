/*
 * Creates the bar's two images and five buttons in a dialog, in two separate steps, and then
 * anchors them to the window's size. The creation calls leave the buttons at the origin, so layout
 * has to follow them, and has to run again whenever the size changes.
 */
#include "ladder/client/CControlBar.h"

#include "cardgame/client/PanelControls.h"
#include "cardgame/client/ButtonSkin.h"
#include "ui/controls/CuButton.h"
#include "ui/controls/CuDialog.h"
#include "ui/controls/CuPanel.h"

namespace ladder {

using cardgame::panel::place;

namespace {

CuPanel* addImage(CuDialog& d, int32_t id, int32_t w, int32_t h, uint32_t texture, const char16_t* file)
{
    return cardgame::panel::addImage(d, id, w, h, texture, file, true);
}

}

void CControlBar::createImages(CuDialog& dialog)
{
    m_bar = addImage(dialog, IdBar, 2048, 35, 1006, u"UI/BG_CtrlBar.dds");
    m_plate = addImage(dialog, IdPlate, 213, 64, 1007, u"UI/BG_ctzt.dds");
}

void CControlBar::createButtons(CuDialog& dialog)
{
    using cardgame::addSkinnedButton;
    m_takeOver = addSkinnedButton(dialog, IdTakeOver, 0, 0, 45, 58, 1009, u"Btn/TakeOver.dds");
    m_history = addSkinnedButton(dialog, IdHistory, 0, 0, 45, 58, 1010, u"Btn/History.dds");
    m_quit = addSkinnedButton(dialog, IdQuit, 0, 0, 45, 58, 1011, u"Btn/Quit.dds");
    m_recharge = addSkinnedButton(dialog, IdRecharge, 0, 0, 60, 58, 1008, u"Btn/Recharge.dds");
    // The button starts with the shown face; the hidden one is registered here so that its index
    // already has a picture when the face is switched.
    dialog.SetTexture(kChatHiddenTexture, u"Btn/Btn_ChatHide.dds");
    m_chat = addSkinnedButton(dialog, IdChat, 0, 0, 75, 29, kChatShownTexture, u"Btn/Btn_ChatShow.dds");
    for (CuButton* b : {m_takeOver, m_history, m_quit, m_recharge, m_chat})
        if (b)
            b->SetVisible(true);
}

// Only the bar is fixed at the top left. The others keep their distance from the right and bottom
// edges: at 1024 x 768 the quit button stands at 924, 707.
void CControlBar::layout(int32_t w, int32_t h)
{
    place(m_bar, 0, 0);
    place(m_plate, w - 265, h - 64);
    place(m_recharge, w - 262, h - 61);
    place(m_takeOver, w - 198, h - 61);
    place(m_history, w - 149, h - 61);
    place(m_quit, w - 100, h - 61);
    place(m_chat, w - 342, h - 29);
}

}

/*
 * Adds the bar's images and buttons to a dialog and later moves them to fit the window size.
 * create has to run first, since layout works on the pointers it stores.
 */
#include "pig/client/CControlBar.h"

#include "cardgame/client/ButtonSkin.h"
#include "cardgame/client/PanelControls.h"
#include "ui/controls/CuButton.h"
#include "ui/controls/CuDialog.h"
#include "ui/controls/CuPanel.h"

namespace pig {

void CControlBar::create(CuDialog& dialog)
{
    using cardgame::addSkinnedButton;
    using cardgame::panel::addImage;
    m_bar = addImage(dialog, 1006, 2048, 35, 1006, u"commonres/bg/BG_CtrlBar.dds", true);
    m_backdrop = addImage(dialog, 1007, 213, 64, 1007, u"btn/BG_ctzt.dds", true);
    m_buttons[0] = addSkinnedButton(dialog, IdRecharge, 684, 370, 60, 58, 1008, u"commonres/btn/Recharge.dds");
    m_buttons[1] = addSkinnedButton(dialog, IdEntrust, 684, 370, 45, 58, 1009, u"commonres/btn/TakeOver.dds");
    m_buttons[2] = addSkinnedButton(dialog, IdHistory, 684, 370, 45, 58, 1010, u"commonres/btn/History.dds");
    m_buttons[3] = addSkinnedButton(dialog, IdQuit, 684, 370, 45, 58, 1011, u"commonres/btn/Quit.dds");
    // The chat button starts with the shown face, so the hidden face needs its own registration.
    dialog.SetTexture(kChatHiddenTexture, u"commonres/btn/Btn_ChatHide.dds");
    m_chat = addSkinnedButton(dialog, IdChat, 0, 0, 75, 29, kChatShownTexture, u"commonres/btn/Btn_ChatShow.dds");
    for (CuButton* b : m_buttons)
        if (b)
            b->SetVisible(true);
    if (m_chat)
        m_chat->SetVisible(true);
}

void CControlBar::layout(int32_t w, int32_t h)
{
    using cardgame::panel::place;
    place(m_bar, 0, h - 35);
    place(m_backdrop, w - 264, h - 64);
    // Offsets count from the right and bottom edges: at 1024 x 768 this button lands at 763, 707.
    place(m_buttons[0], w - 261, h - 61);
    place(m_buttons[1], w - 197, h - 61);
    place(m_buttons[2], w - 148, h - 61);
    place(m_buttons[3], w - 99, h - 61);
    place(m_chat, w - 341, h - 29);
}

}

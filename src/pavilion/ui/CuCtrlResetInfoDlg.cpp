/*
 * Lays out the notice in OnInit: a background panel and one text, both as large as the dialog.
 */
#include "pavilion/ui/CuCtrlResetInfoDlg.h"

#include "pavilion/ui/MjDialogLook.h"

bool CuCtrlResetInfoDlg::OnInit()
{
    SetFont(13, u"黑体", 44, 600);
    SetBackgroundColors(mjlook::kBackground);
    SetTexture(51, u"/btn/BG_wait.dds");
    SetSize(kWidth, kHeight);
    mjlook::imagePanel(*this, 10, 0, 0, kWidth, kHeight, 51);
    AddStatic(103, u"断线重连，数据传输中...", 0, 0, kWidth, kHeight);
    return true;
}

#pragma once
// The notice shown while the table is restored after a reconnect. No input.

#include "ui/controls/CuDialog.h"

class CuCtrlResetInfoDlg : public CuDialog {
public:
    static constexpr int32_t kWidth = 225, kHeight = 102;

    bool OnInit() override;
};

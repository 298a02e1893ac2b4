#pragma once
// The start dialog: the start button with which the player says he is ready,
// and the OK mark once the server has accepted it.

#include "foundation/messaging/CzRequestTable.h"
#include "ui/controls/CuDialog.h"
#include "ui/controls/IuGUIControlsEvent.h"

class CuButton;
class CuPanel;
class IuMJDialogOwner;

class CuCtrlGameStartDlg : public CuDialog, public IuGUIControlsEvent, public NzMessaging::IzCmdCallBack {
public:
    static constexpr int32_t kWidth = 76, kHeight = 38;
    static constexpr int32_t kStart = 11, kOk = 178;

    explicit CuCtrlGameStartDlg(IuMJDialogOwner& owner) : m_owner(owner) {}

    bool OnInit() override;
    void OnGUIEvent(uint32_t event, int32_t controlId, CuControl* control, void* userContext) override;
    bool cmdCallBack(uint32_t sourceId, NzMessaging::CzCommand* command, uint32_t userId,
                     NzMessaging::CzMsgChannel* channel, bool timedOut) override;
    // show false hides the dialog; otherwise the button or the OK mark.
    bool setBtnVisible(bool show, bool buttonShown);

    CuButton* startButton() const { return m_start; }
    CuPanel* okMark() const { return m_ok; }

private:
    IuMJDialogOwner& m_owner;
    CuPanel* m_ok = nullptr;
    CuButton* m_start = nullptr;
};

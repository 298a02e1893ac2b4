#pragma once
// The take-over notice shown while the server plays for the player, with a
// release button; a forced take-over cannot be released.

#include "ui/controls/CuDialog.h"
#include "ui/controls/IuGUIControlsEvent.h"

class CuButton;
class CuStatic;
class IuMJDialogOwner;

class CuCtrlTakeOverDlg : public CuDialog, public IuGUIControlsEvent {
public:
    static constexpr int32_t kWidth = 331, kHeight = 128;
    static constexpr int32_t kRelease = 101, kText = 201, kForcedText = 202;

    explicit CuCtrlTakeOverDlg(IuMJDialogOwner& owner) : m_owner(owner) {}

    bool OnInit() override;
    void OnGUIEvent(uint32_t event, int32_t controlId, CuControl* control, void* userContext) override;
    void setState(uint8_t on, uint8_t forced);

    CuButton* releaseButton() const { return m_release; }
    CuStatic* text(int32_t id) const { return GetStatic(id); }

private:
    IuMJDialogOwner& m_owner;
    CuButton* m_release = nullptr;
};

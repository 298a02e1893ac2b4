#pragma once
// The dealer-doubling dialog at the start of a hand: pull the dealer (拉庄),
// sit as dealer (坐庄) or pull once more (再拉一下), each beside pass (过).
// Never shown in a match room.

#include "ui/controls/CuDialog.h"
#include "ui/controls/IuGUIControlsEvent.h"

class CuButton;
class IuMJDialogOwner;

class CuCtrlLaZuoZhuangDlg : public CuDialog, public IuGUIControlsEvent {
public:
    static constexpr int32_t kWidth = 242, kHeight = 64;
    static constexpr int32_t kPass = 200, kLaZhuang = 201, kZuoZhuang = 202, kZaiLa = 203;

    explicit CuCtrlLaZuoZhuangDlg(IuMJDialogOwner& owner) : m_owner(owner) {}

    bool OnInit() override;
    void OnGUIEvent(uint32_t event, int32_t controlId, CuControl* control, void* userContext) override;

    void offerLaZhuang() { offer(kLaZhuang); }
    void offerZuoZhuang() { offer(kZuoZhuang); }
    void offerZaiLa() { offer(kZaiLa); }

    CuButton* button(int32_t id) const { return GetButton(id); }

private:
    void offer(int32_t id);

    IuMJDialogOwner& m_owner;
};

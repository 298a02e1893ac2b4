#pragma once
// The claim dialog: peng (碰), kong (杠), win (胡) and pass (过) on another
// player's discard, or win, own kong and pass on the own drawn tile. Each
// offer shows the buttons of what the server offers; each button sends one
// request and closes the offer.

#include "ui/controls/CuDialog.h"
#include "ui/controls/IuGUIControlsEvent.h"

class CuButton;
class IuMJDialogOwner;

class CuCtrlPengGangHuDlg : public CuDialog, public IuGUIControlsEvent {
public:
    static constexpr int32_t kWidth = 242, kHeight = 64;
    static constexpr int32_t kPass = 200, kPeng = 201, kKong = 202, kWin = 203, kPassOwn = 204, kOwnKong = 205;

    explicit CuCtrlPengGangHuDlg(IuMJDialogOwner& owner) : m_owner(owner) {}

    bool OnInit() override;
    void OnGUIEvent(uint32_t event, int32_t controlId, CuControl* control, void* userContext) override;

    void offerPeng();
    void offerPengGang();
    void offerHu();
    void offerOwnKong();
    void hideButtons();

    // The rectangle test of a click, edges included.
    bool covers(int32_t x, int32_t y) const;
    CuButton* button(int32_t id) const;

private:
    IuMJDialogOwner& m_owner;
};

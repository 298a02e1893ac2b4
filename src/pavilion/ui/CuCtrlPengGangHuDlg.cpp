/*
 * Runs the claim buttons: the offer methods set what is visible and enabled, and a click sends the
 * matching request through the owner. kKong and kOwnKong share one place, as do kPass and
 * kPassOwn, so an offer that shows one of a pair hides the other. The two pass buttons differ in
 * effect: kPass sends a request and stops the clock, kPassOwn does neither.
 */
#include "pavilion/ui/CuCtrlPengGangHuDlg.h"

#include "pavilion/game/CuMJRequest.h"
#include "pavilion/ui/IuMJDialogOwner.h"
#include "pavilion/ui/MjDialogLook.h"

#include "ui/controls/CuButton.h"

namespace {
constexpr int32_t kSide = 56;
// A win whose rule word is exactly this is also claimed as rule 4.
constexpr uint16_t kDoubleClaimRule = 5, kSecondClaimRule = 4;
}

bool CuCtrlPengGangHuDlg::OnInit()
{
    SetFont(7, u"黑体", 34, 600);
    SetBackgroundColors(0);
    SetCallback(this);
    SetTexture(20, u"/btn/BG_pengganghu.dds");
    SetTexture(6, u"/btn/peng.dds");
    SetTexture(7, u"/btn/gang.dds");
    SetTexture(8, u"/btn/hu.dds");
    SetTexture(9, u"/btn/guo.dds");
    SetSize(kWidth, kHeight);
    mjlook::imagePanel(*this, 175, 0, 0, kWidth, kHeight, 20);
    struct Button {
        int32_t id, x, texture;
        bool enabled, visible;
    };
    // The columns are 60 apart. The claims start disabled, while the passes start enabled but
    // hidden, so an offer has to bring out the right one.
    const Button buttons[] = {{kPeng, 3, 6, false, true},      {kKong, 63, 7, false, true},
                              {kOwnKong, 63, 7, false, false}, {kWin, 123, 8, false, true},
                              {kPass, 183, 9, true, false},    {kPassOwn, 183, 9, true, false}};
    for (const Button& b : buttons)
        if (CuButton* c = mjlook::imageButton(*this, b.id, b.x, 3, kSide, kSide, b.texture)) {
            c->SetEnabled(b.enabled);
            c->SetVisible(b.visible);
        }
    return true;
}

CuButton* CuCtrlPengGangHuDlg::button(int32_t id) const { return GetButton(id); }

bool CuCtrlPengGangHuDlg::covers(int32_t x, int32_t y) const
{
    return x >= m_x && x <= m_x + m_width && y >= m_y && y <= m_y + m_height;
}

namespace {
void enable(CuButton* b, bool on)
{
    if (b)
        b->SetEnabled(on);
}
void visible(CuButton* b, bool on)
{
    if (b)
        b->SetVisible(on);
}
}

void CuCtrlPengGangHuDlg::offerPeng()
{
    SetVisible(true);
    enable(button(kPeng), true);
    visible(button(kPeng), true);
    visible(button(kKong), true);
    // The kong stays in view but disabled when only a peng is offered.
    enable(button(kKong), false);
    visible(button(kOwnKong), false);
    // Drops a win left enabled by an earlier offer.
    enable(button(kWin), false);
    mjlook::show(button(kPass), true);
    visible(button(kPassOwn), false);
}

void CuCtrlPengGangHuDlg::offerPengGang()
{
    // offerPeng disables the kong, so it has to run before the kong is turned on.
    offerPeng();
    mjlook::show(button(kKong), true);
}

void CuCtrlPengGangHuDlg::offerHu()
{
    SetVisible(true);
    // Cancels an open peng or kong offer. kOwnKong is not touched, so a win and an own kong can be
    // on offer together, whichever is offered first.
    enable(button(kPeng), false);
    enable(button(kKong), false);
    mjlook::show(button(kWin), true);
    visible(button(kPass), false);
    mjlook::show(button(kPassOwn), true);
}

void CuCtrlPengGangHuDlg::offerOwnKong()
{
    SetVisible(true);
    enable(button(kPeng), false);
    visible(button(kKong), false);
    mjlook::show(button(kOwnKong), true);
    visible(button(kPass), false);
    mjlook::show(button(kPassOwn), true);
}

void CuCtrlPengGangHuDlg::hideButtons()
{
    // The claims are only disabled and keep their visibility; the dialog itself is not hidden
    // here.
    for (int32_t id : {kPeng, kKong, kOwnKong, kWin})
        enable(button(id), false);
    visible(button(kPass), false);
    visible(button(kPassOwn), false);
}

void CuCtrlPengGangHuDlg::OnGUIEvent(uint32_t, int32_t controlId, CuControl*, void*)
{
    // The request may be null: each case then skips the sending but still updates the dialog.
    CuMJRequest* request = m_owner.request();
    switch (controlId) {
    case kPass:
        if (request)
            request->pass();
        SetVisible(false);
        enable(button(kPeng), false);
        enable(button(kKong), false);
        m_owner.stopTurnClock();
        break;
    case kPeng:
        if (request)
            request->pengCard();
        enable(button(kPeng), false);
        SetVisible(false);
        m_owner.stopTurnClock();
        break;
    case kKong:
        if (request)
            request->visibleCardGang();
        enable(button(kKong), false);
        SetVisible(false);
        m_owner.stopTurnClock();
        break;
    case kWin: {
        const uint16_t rule = m_owner.ownWinRule();
        if (request) {
            request->gameSuccess(rule);
            // The test is for equality: rule 5 sends a claim for 5 and then one for 4, while a
            // rule word of 7 sends just one claim.
            if (rule == kDoubleClaimRule)
                request->gameSuccess(kSecondClaimRule);
        }
        enable(button(kWin), false);
        m_owner.hideClaimDialogs();
        m_owner.stopTurnClock();
        break;
    }
    case kPassOwn:
        // The player still has to discard: nothing is sent and the clock runs on.
        SetVisible(false);
        enable(button(kOwnKong), false);
        enable(button(kWin), false);
        break;
    case kOwnKong:
        enable(button(kOwnKong), false);
        // Hidden before ownKong runs, so whatever that call does to the dialogs is not undone
        // here.
        SetVisible(false);
        // The clock stops only when ownKong returns true; otherwise it is left running.
        if (m_owner.ownKong())
            m_owner.stopTurnClock();
        break;
    default:
        break;
    }
}

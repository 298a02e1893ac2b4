/*
 * Fills the kong chooser and turns its buttons into requests. setCandidates rebuilds the candidate
 * list and the table from button to entry, and a click or autoKong then picks an entry and hands
 * it to send. Filling leaves the dialog hidden; nothing here makes it visible again.
 */
#include "pavilion/ui/CuCtrlHidPengGangDlg.h"

#include "pavilion/game/CuMJRequest.h"
#include "pavilion/rules/CgMjTile.h"
#include "pavilion/ui/IuMJDialogOwner.h"
#include "pavilion/ui/MjDialogLook.h"

#include "ui/controls/CuButton.h"

namespace {
constexpr int32_t kSide = 56;
// Buttons are 56 wide with a gap of 4 after the picture at x 3: 3 + 60 = 63, then 123 and 183,
// which ends at 239 and leaves 3 of the width of 242.
constexpr int32_t kButtonX[3] = {63, 123, 183};
}

bool CuCtrlHidPengGangDlg::OnInit()
{
    SetFont(5, u"黑体", 24, 400);
    SetBackgroundColors(mjlook::kBackground);
    SetCallback(this);
    SetTexture(46, u"/btn/BG_HidGang.dds");
    SetTexture(7, u"/btn/gang.dds");
    SetTexture(50, u"/btn/HidGang.dds");
    SetSize(kWidth, kHeight);
    mjlook::imagePanel(*this, 11, 0, 0, kWidth, kHeight, 46);
    mjlook::imagePanel(*this, 12, 3, 3, kSide, kSide, 7, CuRect{kSide, 0, 2 * kSide, kSide});
    // The control ids are the indexes 0 to 2, which OnGUIEvent uses directly to look up m_entryOf.
    for (int32_t i = 0; i < kButtons; ++i) {
        CuButton* b = mjlook::imageButton(*this, i, kButtonX[i], 3, kSide, kSide, 50);
        if (b)
            if (CuDlgElement* face = b->GetElement(0))
                face->SetFont(5, 0xFF000000);
        m_buttons[static_cast<size_t>(i)] = b;
    }
    return true;
}

bool CuCtrlHidPengGangDlg::covers(int32_t x, int32_t y) const
{
    // With m_x 100 and a width of 242, each x from 100 to 342 is inside.
    return x >= m_x && x <= m_x + m_width && y >= m_y && y <= m_y + m_height;
}

bool CuCtrlHidPengGangDlg::setCandidates(bool show, const uint8_t* concealed, uint8_t nc, const uint8_t* added,
                                         uint8_t na)
{
    // Everything is cleared before show is tested, so no candidate of an earlier offer can still
    // be sent.
    SetVisible(false);
    m_candidates.fill(Candidate{});
    m_entryOf.fill(-1);
    for (CuButton* b : m_buttons)
        if (b) {
            b->SetVisible(true);
            b->SetEnabled(false);
            b->SetText(u"");
        }
    if (!show)
        return false;
    // Only three buttons exist: later candidates are not offered.
    int32_t slot = 0;
    // Both calls share slot: two concealed and two added tiles take slots 0 and 1, then 2, and the
    // last added one is dropped. A null list adds nothing.
    auto offer = [&](const uint8_t* tiles, uint8_t n, uint8_t kind) {
        for (uint8_t i = 0; tiles && i < n && slot < kButtons; ++i, ++slot) {
            m_candidates[static_cast<size_t>(slot)] = {tiles[i], kind};
            m_entryOf[static_cast<size_t>(slot)] = static_cast<int8_t>(slot);
            if (CuButton* b = m_buttons[static_cast<size_t>(slot)]) {
                b->SetText(pavilion::CgMjTile::displayName(tiles[i]));
                b->SetEnabled(true);
            }
        }
    };
    offer(concealed, nc, 1);
    offer(added, na, 0);
    return true;
}

void CuCtrlHidPengGangDlg::send(const Candidate& c)
{
    // Without a request nothing is sent, but the claim dialogs are hidden all the same.
    if (CuMJRequest* request = m_owner.request()) {
        if (c.kind == 1)
            request->hiddenGane(c.tile);
        else
            request->visiblePengGang(c.tile);
    }
    m_owner.hideClaimDialogs();
}

bool CuCtrlHidPengGangDlg::autoKong()
{
    const Candidate* only = nullptr;
    int n = 0;
    // Unused entries hold kNone and are not counted; the fourth is always unused, because filling
    // stops at three.
    for (const Candidate& c : m_candidates)
        if (c.tile < kNone) {
            ++n;
            only = &c;
        }
    if (n != 1)
        return false;
    send(*only);
    return true;
}

void CuCtrlHidPengGangDlg::OnGUIEvent(uint32_t, int32_t controlId, CuControl*, void*)
{
    if (controlId < 0 || controlId >= kButtons)
        return;
    const int8_t entry = m_entryOf[static_cast<size_t>(controlId)];
    // A button without a candidate has entry -1 and must not index m_candidates.
    if (entry < 0)
        return;
    send(m_candidates[static_cast<size_t>(entry)]);
}

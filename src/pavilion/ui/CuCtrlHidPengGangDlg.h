#pragma once
// The kong chooser: when the player can declare a concealed kong or add a
// fourth tile to a peng with more than one tile, it lists up to three of
// them, one button each named by the tile, and sends the chosen one.

#include "ui/controls/CuDialog.h"
#include "ui/controls/IuGUIControlsEvent.h"

#include <array>

class CuButton;
class IuMJDialogOwner;

class CuCtrlHidPengGangDlg : public CuDialog, public IuGUIControlsEvent {
public:
    static constexpr int32_t kWidth = 242, kHeight = 64;
    static constexpr int32_t kButtons = 3;
    static constexpr uint8_t kNone = 255;
    // A candidate: its tile and kind (1 concealed kong, 0 added kong).
    struct Candidate {
        uint8_t tile = kNone;
        uint8_t kind = 0;
    };

    explicit CuCtrlHidPengGangDlg(IuMJDialogOwner& owner) : m_owner(owner) {}

    bool OnInit() override;
    void OnGUIEvent(uint32_t event, int32_t controlId, CuControl* control, void* userContext) override;

    // Fills the chooser (hidden) with the concealed, then the added
    // candidates; with show false it only clears. Tells the owner's claim
    // dialog through the returned flag whether an own kong is offered.
    bool setCandidates(bool show, const uint8_t* concealed, uint8_t nc, const uint8_t* added, uint8_t na);
    // Sends the only candidate (true); false when there are none or several.
    bool autoKong();

    bool covers(int32_t x, int32_t y) const;
    const std::array<Candidate, 4>& candidates() const { return m_candidates; }
    CuButton* button(int32_t i) const { return i >= 0 && i < kButtons ? m_buttons[static_cast<size_t>(i)] : nullptr; }

private:
    void send(const Candidate& c);

    IuMJDialogOwner& m_owner;
    std::array<Candidate, 4> m_candidates{};
    // The candidate entry each button sends.
    std::array<int8_t, kButtons> m_entryOf{-1, -1, -1};
    std::array<CuButton*, kButtons> m_buttons{};
};

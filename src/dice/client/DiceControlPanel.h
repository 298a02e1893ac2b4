#pragma once
// The bid panel on the right of the dice table: nine count buttons (2 to 10),
// six face buttons (1 to 6) and the bid button. It offers only bids that
// raise the last one: a higher count with any face, or the same count with a
// higher face (no face above six, so a bid on sixes is raised by count only).

#include <array>
#include <cstdint>

class CuButton;
class CuDialog;
class CuPanel;
class CuStatic;

namespace dice {

class DiceControlPanel {
public:
    static constexpr int32_t kFirstCountId = 11;
    static constexpr int32_t kFirstFaceId = 20;
    static constexpr int32_t kBidId = 2;
    static constexpr uint8_t kNone = 255;

    void init(CuDialog* dialog);
    void layout(int32_t w);
    // Shows or hides the count and face buttons together.
    void setEnabled(bool show);
    // Disables the count buttons of index 0 to n (n from 0 to 8).
    void disableCountsUpTo(int32_t n);
    // (count, face) chosen; each 0 when nothing is chosen.
    uint32_t selectedCount() const { return m_count == kNone ? 0 : m_count + 2u; }
    uint32_t selectedFace() const { return m_face == kNone ? 0 : m_face + 1u; }
    // Whether the selection is a whole bid that raises the last one.
    bool selectionRaises() const;
    void reset();
    void setLastBid(uint32_t count, uint32_t face);
    void selectCount(uint32_t count);
    // A press of one of the panel's buttons (other ids change nothing).
    void OnButton(int32_t controlId);

    CuButton* countButton(uint32_t count) const;
    CuButton* faceButton(uint32_t face) const;
    CuButton* bidButton() const { return m_bid; }
    uint32_t lastCount() const { return m_lastCount; }
    uint32_t lastFace() const { return m_lastFace; }

private:
    void mark(CuButton* button, bool chosen);

    CuDialog* m_dialog = nullptr;
    CuPanel* m_background = nullptr;
    CuPanel* m_chosenFace = nullptr;
    CuStatic* m_countText = nullptr;
    std::array<CuButton*, 9> m_counts{};
    std::array<CuButton*, 6> m_faces{};
    CuButton* m_bid = nullptr;
    uint8_t m_count = kNone, m_face = kNone;
    uint8_t m_lastCount = 0, m_lastFace = 0;
};

}

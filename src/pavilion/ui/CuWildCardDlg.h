#pragma once
// The wildcard panel in the table's top right corner: the hand's two
// wildcard tiles and the prevailing and dealer winds ("东 风 南").

#include "ui/controls/CuDialog.h"

#include <string>

class CuWildCardDlg : public CuDialog {
public:
    static constexpr int32_t kWidth = 91, kHeight = 87;
    static constexpr uint32_t kTileA = 1001, kTileB = 1002;

    bool OnInit() override;
    // Each face from "/cards/LN_MJ_%d.jpg"; a face that cannot be loaded keeps the old one.
    void setWildCards(uint8_t a, uint8_t b);
    void setRoundText(uint16_t windCode);
    // "%s 风 %s": the prevailing wind (bits 2-3), then the dealer's (bits 0-1).
    static std::u16string roundText(uint16_t windCode);

    uint8_t tileA() const { return m_a; }
    uint8_t tileB() const { return m_b; }

private:
    void setFace(uint32_t index, uint8_t tile);

    uint8_t m_a = 255, m_b = 255;
};

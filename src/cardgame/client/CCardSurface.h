#pragma once
// One card on the table: a card value with a textured panel of the table
// dialog, a position and a raised (selected) state. A value type: a copy
// refers to the same panel and keeps the control id.

#include "cardgame/client/CardGameParams.h"

#include <cstdint>

class CuDialog;
class CuPanel;

namespace cardgame {

struct SurfaceCard {
    uint32_t value = 3;
    uint32_t suit = 1;
    friend bool operator==(const SurfaceCard&, const SurfaceCard&) = default;
};

class CCardSurface {
public:
    // Takes the next id of the process-wide counter (300, 301, ...).
    explicit CCardSurface(const CardGameParams* params = &kLordParams);

    static uint32_t takeControlId();

    void setSize(uint32_t width, uint32_t height);
    void setPosition(uint32_t x, uint32_t y);
    // Adds the panel to the dialog.
    void attach(CuDialog* dialog);
    // Removes the panel from its dialog.
    void detach();
    void setTexture(uint32_t textureId);
    void setVisible(bool visible);
    void raise();
    void lower();
    bool isRaised() const { return m_raised; }
    bool hitTest(uint32_t px, uint32_t py) const;
    void showBack();
    CuPanel* getControl() const { return m_control; }

    SurfaceCard card;
    uint32_t x = 40, y = 40;
    uint32_t width = 80, height = 80;
    uint32_t textureId = 102;
    uint32_t controlId = 0;
    CuDialog* owner = nullptr;

private:
    void place();

    const CardGameParams* m_params;
    CuPanel* m_control = nullptr;
    bool m_raised = false;
};

}

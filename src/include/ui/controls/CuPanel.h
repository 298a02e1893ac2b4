#pragma once
// A textured rectangle. It never contains a point and does not blend: only
// SetAlpha changes its look. A panel without a texture rectangle shows its
// whole texture.

#include "ui/controls/CuControl.h"

class CuPanel : public CuControl {
public:
    explicit CuPanel(CuDialog* dialog);

    void Render(float elapsedSeconds) override;
    bool ContainsPoint(CuPoint) override { return false; }
    bool DrawsInsideBox() const override { return true; }
    // A blinking mark redraws its own box only.
    void SetVisible(bool visible) override;
};

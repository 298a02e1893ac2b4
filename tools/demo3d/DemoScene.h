#pragma once
// The demo's 3D view: the card table and four chairs from the base package,
// seen through a camera that zooms with the wheel; reports the model under
// the mouse. Draws only when something changed (a frame requested), so an
// idle window costs nothing but the loop's sleeps.

#include "toolkit/CuCamera.h"
#include "toolkit/CuD3dView.h"
#include "toolkit/CuFrameMoveHandler.h"
#include "toolkit/CuModel3D.h"

#include <functional>
#include <string>
#include <vector>

class DemoScene : public CuD3dView, public CuFrameMoveHandler {
public:
    struct Placed {
        std::string name;
        CuModel3D model;
    };

    DemoScene();

    // Index into models() of the nearest model whose bounding box the ray
    // through client point (x, y) hits; -1 for none.
    int pickAt(int32_t x, int32_t y);
    const std::vector<Placed>& models() const { return m_models; }
    CuCamera& camera() { return m_camera; }
    bool isDirty() { return needsDrawing(); }
    uint32_t framesDrawn() const { return m_framesDrawn; }
    // Called with the name ("" for none) whenever the model under the mouse changes.
    void setHoverListener(std::function<void(const std::string&)> listener) { m_onHover = std::move(listener); }
    const std::string& hovered() const { return m_hovered; }

    void onFrameMove(uint32_t elapsedMs) override;
    bool drawScene() override;
    void OnDeviceCreated() override;
    void OnDeviceReset() override;
    void setRenderStates() override;

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;

private:
    void setupCamera();

    CuCamera m_camera;
    std::vector<Placed> m_models;
    uint32_t m_framesDrawn = 0;
    std::string m_hovered;
    std::function<void(const std::string&)> m_onHover;
};

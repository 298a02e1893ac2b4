#pragma once
// A small 3D view showing an area from above with an outline of what a
// main view's camera sees on the ground: its own camera looking down, the
// mapping of world x and z onto the window, and the outline drawn over the
// scene. A view built on it draws its scene in drawScene() and ends with
// CuD3dMinMapView::drawScene(), which puts the outline on top.
//
// UI thread only.

#include "toolkit/CuCamera.h"
#include "toolkit/CuD3dView.h"

class CuD3dMinMapView : public CuD3dView {
public:
    CuD3dMinMapView();

    // World x from left to right and z from top to bottom across the window.
    void setViewBounds(float left, float top, float right, float bottom);
    // The main camera's ground corners: top-left, top-right, bottom-left,
    // bottom-right (x, z); a changed outline draws again.
    void setFrame(const float (&points)[8]);
    void setFrameOn(bool on) { m_frameOn = on; }
    // Pixel of a ground point, as the outline is drawn.
    void frameToPixel(float x, float z, float& px, float& py) const;
    // The ground point (y = 0) under a client point; false without a device.
    bool floorPointAt(int32_t x, int32_t y, float& worldX, float& worldZ);

    // Lighting, white ambient, depth test, counter-clockwise culling and the projection.
    void setRenderStates() override;
    // The outline, when it is on.
    bool drawScene() override;

protected:
    // Eye, look-at and field of view; this one looks down from 5 units.
    virtual void setupCamera();
    // The projection for the client area; true when set.
    virtual bool setPerspective();
    virtual void drawFrame();
    virtual platform::gfx::Color frameColour() const { return 0xFFFFFFFF; }
    virtual float frameWidth() const { return 1.0f; }
    // Puts the camera at eye and look-at (after setupCamera()).
    void applyCamera() { m_camera.setLookAt(m_eye, m_at); }
    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;

    CuCamera m_camera;
    platform::gfx::Vec3 m_eye{0, 5, -0.2f}, m_at{0, 0, 0};
    float m_fovDegrees = 45.0f;

private:
    float m_frame[8] = {};
    float m_left = -1, m_top = 1, m_right = 1, m_bottom = -1;
    bool m_frameOn = true;
};
